#pragma once
// The room's textures, drawn by rule. Each is an index map; sizes are in texels, and the comment
// of each says how many room units a texel covers where the room uses it.
#include "pixmap.hpp"

namespace nook::content {

IndexMap floorPlanks(const Colours& c);                        // 128 × 160, one unit a texel
IndexMap ceilingBeams(const Colours& c);                       // 64 × 80, two units a texel
IndexMap deskTop(const Colours& c);                            // 48 × 18, one unit a texel
IndexMap wallpaper(const Colours& c, int width, bool side);   // width × 96, one unit a texel
IndexMap rug(const Colours& c);                               // 56 × 19, fringe at both ends
IndexMap quilt(const Colours& c, int across, int down, int seed, bool hem);
IndexMap bookRow(const Colours& c, int width, int height, int seed);  // two texels a unit
IndexMap meadow(const Colours& c);                            // 60 × 42
IndexMap sunset(const Colours& c);                            // 54 × 36
IndexMap botanical(const Colours& c);                         // 32 × 40
IndexMap clockFace(const Colours& c);                         // 28 × 28, round
IndexMap curtain(const Colours& c);                           // 10 × 64, gathered at a tie-back
IndexMap windowFrame(const Colours& c);                       // 32 × 62, panes see-through
IndexMap panelled(const Colours& c, int width, int height, int across, int down, const char* base,
                  const char* dark, const char* light);
IndexMap drawers(const Colours& c, int width, int height, int count);
IndexMap trunkFront(const Colours& c);                        // 26 × 14
IndexMap wicker(const Colours& c, int around, int down);
IndexMap knitSide(const Colours& c);                          // 64 × 12
IndexMap knitTop(const Colours& c);                           // 16 × 16
IndexMap gingham(const Colours& c);                           // 16 × 16
IndexMap mirrorGlass(const Colours& c);                       // 20 × 38
IndexMap chairSlats(const Colours& c);                        // 12 × 16
IndexMap flipRows(const IndexMap& map);
// The canvas with a frame of `border` texels round it: a dark outer line, then the frame colour
// with a lighter inner edge.
IndexMap framed(const Colours& c, const IndexMap& canvas, int border, const char* frame, const char* light);
IndexMap flipColumns(const IndexMap& map);

}  // namespace nook::content
