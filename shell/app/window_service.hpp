#pragma once
// The window system's own commands: `window` (queries, full screen, closing) and `app` (name,
// version, exit). Which of them a page may call is the permission table's business.
#include <string>

#include "app/channel.hpp"

namespace nook::shell {

Service windowService();
Service appService(std::string name, std::string version);

}  // namespace nook::shell
