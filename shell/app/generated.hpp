#pragma once
// Defined by sources generated at build time (tools/embed, tools/icons) and linked only into
// the executables, so the unit tests never carry the web files.
#include <span>

#include "app/app_description.hpp"

namespace nook::shell {

std::span<const Icon> windowIcons();

}  // namespace nook::shell
