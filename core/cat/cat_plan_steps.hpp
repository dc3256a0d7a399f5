#pragma once
// The walking, turning and jumping steps of the cat's plan, carried out on its state, and the
// landing that ends a jump.
#include "cat/cat_description.hpp"
#include "cat/cat_state.hpp"

namespace nook {

// One tick of a walk, face, spin or jump step; `stepT` and `prevType` are read from the state.
StepResult runMotionStep(const CatDescription& d, CatState& s, PlanStep& step, double dt);

// Moves the cat to where the jump ends and shifts its body back by as much, so nothing moves on
// screen; the feet are planted where the last key put them.
void landCat(CatState& s, const LastJump& jump);

}  // namespace nook
