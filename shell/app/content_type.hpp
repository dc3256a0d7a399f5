#pragma once
#include <string_view>

namespace nook::shell {

// The content type of an embedded file, by the extension of its name. Bundle files are named by
// digest without an extension and are served as bytes; the page reads them with fetch.
std::string_view contentTypeFor(std::string_view path);

bool isHtmlPath(std::string_view path);

}  // namespace nook::shell
