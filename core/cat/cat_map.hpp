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
// The highest foot ground under a paw whose foot point is at (x, z) and which points along
// `heading`: its sole reaches from a little behind the foot point to past its toes and a paw's
// width across, so a paw at the rug's edge or beside the basket's rim stands on it, not in it.
double pawGroundHeight(const CatDescription& d, const std::string& surface, double x, double z, double heading);
// Fails with "cat place <name> is missing".
const CatPlace& placeByName(const CatDescription& d, const std::string& name);

}  // namespace nook
