#pragma once
// The shipped cat file for the cat's tests, read once.
#include <fstream>
#include <iterator>
#include <string>

#include "cat/cat_description.hpp"
#include "content/json.hpp"

namespace nook::test {

inline const Json& shippedCatJson() {
  static const Json j = [] {
    std::ifstream in(std::string(NOOK_SOURCE_DIR) + "/content/cat.json");
    return parseJson(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }();
  return j;
}

inline const CatDescription& shippedCat() {
  static const CatDescription d = schema::validate(catDescriptionSchema(), shippedCatJson());
  return d;
}

}  // namespace nook::test
