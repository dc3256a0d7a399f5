#include "cat/cat_status.hpp"

namespace nook {

CatStatusKeys catStatusKeys(const CatState& s) {
  CatStatusKeys k;
  // A turn has no text of its own and reads as sitting.
  std::string doing = "sit";
  if (s.step) doing = s.step->type == StepType::act ? kActivityNames[int(s.step->activity)] : stepTypeName(s.step->type);
  if (doing == "sitStare")
    k.doing = {"cat.staring." + s.routine, "cat.staring.default"};
  else
    k.doing = {"cat.doing." + doing, "cat.doing.sit"};
  // On the floor the place follows the routine: the basket while sleeping, under the bed while hiding.
  if (s.surface == "floor")
    k.where = {"cat.where." + s.routine, "cat.where.floor"};
  else
    k.where = {"cat.where." + s.surface};
  return k;
}

}  // namespace nook
