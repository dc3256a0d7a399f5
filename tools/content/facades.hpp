#pragma once
// House fronts and roofs across the street, four room units a texel. Every front comes as a day
// map and a lit map: on the lit one each window's panes are the lit-window colour and carry the
// window's own id in green, so that each window keeps its own hours.
#include <cstdint>

#include "pixmap.hpp"

namespace nook::content {

struct HouseStyle {
  int width = 45;        // texels
  int floors = 3;
  int floorHeight = 22;  // texels
  int bays = 3;          // windows a floor
  bool gable = false;    // the front rises into a gable (the roof's slopes are its edges)
  int gableHeight = 20;  // texels above the eaves
  int wall = 0;          // 0 plasterA, 1 plasterB, 2 plasterC
  bool shutters = false;
  bool shop = false;     // a wide shop window on the ground floor
  std::uint64_t seed = 1;
};

struct HouseFront {
  IndexMap day, lit;
  int eaves = 0;  // texel row of the eaves, counted from the top
};

// `nextWindow` hands out window ids 1 … 255 and wraps.
HouseFront houseFront(const Colours& c, const HouseStyle& style, int& nextWindow);
// Tiles in rows, a ridge line at the top, chimneys standing above it on see-through ground.
IndexMap roofTiles(const Colours& c, int width, int height, int chimneys, std::uint64_t seed);
IndexMap asphalt(const Colours& c);   // 140 × 52
IndexMap pavement(const Colours& c);  // 560 × 26

}  // namespace nook::content
