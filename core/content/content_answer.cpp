#include "content/content_answer.hpp"

#include "content/value_types.hpp"

namespace nook {
using namespace schema;

const Schema<ContentAnswer>& contentAnswerSchema() {
  static const Schema<ContentAnswer> schema = [] {
    Schema<LatestRelease> latest = object<LatestRelease>()
                                       .field("version", &LatestRelease::version, types::version())
                                       .field("publishedAt", &LatestRelease::publishedAt, types::timestamp())
                                       .build();
    return object<ContentAnswer>()
        .field("latest", &ContentAnswer::latest, latest)
        .field("manifest", &ContentAnswer::manifest, manifestSchema())
        .build();
  }();
  return schema;
}

}  // namespace nook
