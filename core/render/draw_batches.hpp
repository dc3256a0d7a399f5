#pragma once
// Draw batches: parts that are drawn with the same settings and never move on their own share
// one mesh, so a frame issues a draw per batch rather than per part. Meshes are indexed with
// repeated vertices folded, which spares the vertex stage the copies a triangle list carries.
#include <cstddef>
#include <string>
#include <vector>

#include "render/geometry.hpp"

namespace nook {

struct BatchItem {
  std::string key;     // items with equal keys draw alike
  bool alone = false;  // moves, turns or changes its face: always a batch of its own
};

// Items grouped into batches in the order each batch first appears; every batch lists its
// items in their order.
std::vector<std::vector<std::size_t>> groupIntoBatches(const std::vector<BatchItem>& items);

// One indexed mesh holding the triangles of `parts` in order, vertices that are equal in every
// float kept once; triangles with two corners at one place, which cover nothing, are dropped.
// `starts`, when given, receives where each part's indices begin, and the total last.
MeshData mergeMeshes(const std::vector<const MeshData*>& parts, std::vector<std::size_t>* starts = nullptr);

}  // namespace nook
