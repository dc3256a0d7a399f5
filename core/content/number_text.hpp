#pragma once
// A number written as the page writes it (the shortest digits that read back the same, in the
// script's own choice between plain and exponent form), for messages the page shows or compares.
#include <string>

namespace nook {

std::string numberText(double value);

}  // namespace nook
