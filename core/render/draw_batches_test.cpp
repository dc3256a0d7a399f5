// Grouping parts into draw batches and merging their meshes.
#include "render/draw_batches.hpp"

#include <gtest/gtest.h>

#include <array>

namespace nook {
namespace {

using Batches = std::vector<std::vector<std::size_t>>;

TEST(DrawBatches, EqualKeysShareABatchInFirstAppearanceOrderAndLoneItemsStayApart) {
  const Batches batches = groupIntoBatches({{"wood", false}, {"cloth", false}, {"wood", false}, {"wood", true},
                                            {"cloth", false}, {"wood", false}});
  EXPECT_EQ(batches, (Batches{{0, 2, 5}, {1, 4}, {3}}));
  EXPECT_TRUE(groupIntoBatches({}).empty());
}

// The triangles of a mesh as the floats of their corners, in draw order.
std::vector<std::vector<float>> cornersOf(const MeshData& mesh) {
  std::vector<std::vector<float>> corners;
  const std::size_t n = mesh.indices.empty() ? mesh.vertexCount() : mesh.indices.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t v = mesh.indices.empty() ? i : mesh.indices[i];
    corners.emplace_back(mesh.vertices.begin() + std::ptrdiff_t(v * kVertexFloats),
                         mesh.vertices.begin() + std::ptrdiff_t((v + 1) * kVertexFloats));
  }
  return corners;
}

TEST(DrawBatches, MergedMeshDrawsTheSameTrianglesInOrderWithRepeatedVerticesFolded) {
  // A plain list of two triangles sharing an edge, then an indexed quad, then the list again.
  MeshData list;
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}})
    list.add({x, y, 0}, {0, 0, -1}, x, y);
  MeshData indexed;
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{2, 0}, {3, 0}, {3, 1}, {2, 1}})
    indexed.add({x, y, 0}, {0, 0, -1}, x, y, 0.5);
  indexed.indices = {0, 1, 2, 0, 2, 3};

  std::vector<std::size_t> starts;
  const MeshData merged = mergeMeshes({&list, &indexed, &list}, &starts);
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 6, 12, 18}));
  auto expected = cornersOf(list);
  for (const auto& c : cornersOf(indexed)) expected.push_back(c);
  for (const auto& c : cornersOf(list)) expected.push_back(c);
  EXPECT_EQ(cornersOf(merged), expected);
  EXPECT_EQ(merged.vertexCount(), 8u);  // four corners of each square
  EXPECT_EQ(merged.triangleCount(), 6u);
}

TEST(DrawBatches, TrianglesWithTwoCornersAtOnePlaceAreLeftOut) {
  // The middle triangle's first two corners share a place though their normals differ.
  MeshData mesh;
  for (const auto& [x, y, nz] : std::vector<std::array<double, 3>>{
           {0, 0, -1}, {1, 0, -1}, {1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {0, 1, -1}, {0, 0, -1}, {1, 1, -1}, {0, 1, -1}})
    mesh.add({x, y, 0}, {0, 0, nz}, x, y);
  MeshData empty;
  std::vector<std::size_t> starts;
  const MeshData merged = mergeMeshes({&mesh, &empty}, &starts);
  EXPECT_EQ(merged.triangleCount(), 2u);
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 6, 6}));
}

TEST(DrawBatches, VerticesDifferingInAnyFloatStayApart) {
  // One triangle three times: with a seed of its own, with a -0 texture coordinate, and as it
  // was; only the last folds into the first.
  MeshData mesh;
  auto triangle = [&](double seed, double v0) {
    mesh.add({0, 0, 0}, {0, 0, -1}, 0, v0, seed);
    mesh.add({1, 0, 0}, {0, 0, -1}, 1, 0, seed);
    mesh.add({0, 1, 0}, {0, 0, -1}, 0, 1, seed);
  };
  triangle(0.25, 0), triangle(0.5, 0), triangle(0.25, -0.0), triangle(0.25, 0);
  const MeshData merged = mergeMeshes({&mesh});
  EXPECT_EQ(merged.vertexCount(), 7u);  // the -0 triangle shares two corners with the first
  EXPECT_EQ(merged.triangleCount(), 4u);
}

}  // namespace
}  // namespace nook
