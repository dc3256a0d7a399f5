#pragma once
// The content server's answer to content/latest: what it publishes now, and that bundle's manifest.
#include <string>

#include "content/manifest.hpp"
#include "content/schema.hpp"

namespace nook {

struct LatestRelease {
  std::string version;
  std::string publishedAt;
};

struct ContentAnswer {
  LatestRelease latest;  // checked, though only the manifest is used
  Manifest manifest;
};

const schema::Schema<ContentAnswer>& contentAnswerSchema();

}  // namespace nook
