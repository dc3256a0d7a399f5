#pragma once
// The plain window shown when the game cannot start at all: a short message and a Close button,
// in place of a process that ends before any window.
#include <string>

namespace nook::shell {

// Shows the message that the graphics driver is missing and returns when the user closes it.
// Needs GTK initialised.
void showMissingGraphicsMessage(const std::string& productName);

}  // namespace nook::shell
