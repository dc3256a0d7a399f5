#pragma once
// The cat's status line as locale keys: what it is doing and where, each a list of candidates of
// which the first the locale has is used (the page's message library picks and formats them).
#include <string>
#include <vector>

#include "cat/cat_state.hpp"

namespace nook {

struct CatStatusKeys {
  std::vector<std::string> doing, where;
};
CatStatusKeys catStatusKeys(const CatState& s);

}  // namespace nook
