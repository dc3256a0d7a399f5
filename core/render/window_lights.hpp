#pragma once
// Which of the houses' and rooms' lit windows are lit at a moment: each window (a texel's green
// value, 1..255) keeps to a period of its own and is lit or dark for one slot of it, lit in the
// share of slots the hour gives. Computed here once a frame so the G-buffer pass only looks the
// answer up and the damage finder can tell whether any window turned.
#include <array>
#include <cstdint>

namespace nook {

// 16 windows to a word, bit i of word w for window 16 w + i: small whole numbers a float holds
// exactly, so the words go to the GPU as one float array and compare exactly.
using WindowLights = std::array<float, 16>;

// `clockMinutes` counts the week's minutes; `share` is the hour's share of lit windows.
WindowLights windowLights(float clockMinutes, float share);

}  // namespace nook
