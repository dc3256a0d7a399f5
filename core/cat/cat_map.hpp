#pragma once
// The map queries the cat asks of its description: the height its body rests on, the height its
// feet stand on, and its named places. Heights are content y values (smaller is higher).
#include <string>

#include "cat/cat_description.hpp"

namespace nook {

// Fails with "cat surface <name> is missing" for a surface other than the floor without a height.
double groundHeight(const CatDescription& d, const std::string& surface, double x, double z);
// As groundHeight, except that on the floor the basket's rim carries the feet between its inner
// and outer radius.
double footGroundHeight(const CatDescription& d, const std::string& surface, double x, double z);
// Fails with "cat place <name> is missing".
const CatPlace& placeByName(const CatDescription& d, const std::string& name);

}  // namespace nook
