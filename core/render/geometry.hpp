#pragma once
// The shape builders: each room or world part becomes one triangle mesh in the renderer frame
// (the room frame turned half a turn about x). Also the heading transform of world content and
// the part bounds that walking and focus framing use instead of whole meshes.
#include <cstdint>
#include <vector>

#include "base/math.hpp"
#include "room/room_description.hpp"

namespace nook {

inline constexpr int kTubeSegments = 72;
inline constexpr int kRoundSegments = 4;
inline constexpr int kLeafAround = 8;
inline constexpr int kLeafRings = 5;

// The one vertex layout every mesh shares: position 3, normal 3, uv 2, bary 3, seed 1.
inline constexpr int kVertexFloats = 12;

struct MeshData {
  std::vector<float> vertices;       // kVertexFloats per vertex
  std::vector<std::uint32_t> indices;  // empty for a plain triangle list
  std::size_t vertexCount() const { return vertices.size() / kVertexFloats; }
  std::size_t triangleCount() const { return (indices.empty() ? vertexCount() : indices.size()) / 3; }
  Vec3 position(std::size_t vertex) const {
    const float* v = &vertices[vertex * kVertexFloats];
    return {v[0], v[1], v[2]};
  }
  Vec3 normal(std::size_t vertex) const {
    const float* v = &vertices[vertex * kVertexFloats + 3];
    return {v[0], v[1], v[2]};
  }
  float seed(std::size_t vertex) const { return vertices[vertex * kVertexFloats + 11]; }
  void add(const Vec3& roomPosition, const Vec3& roomNormal, double u, double v, double seed = 0);
};

MeshData buildQuad(const QuadShape& quad);
MeshData buildTube(const TubeShape& tube);
MeshData buildDisc(const DiscShape& disc);
MeshData buildRounded(const RoundedShape& box);
MeshData buildEllipsoids(const EllipsoidsShape& ellipsoids);
MeshData buildPart(const Part& part);

// The (s, t) pieces of a quad around its hole, in build order; empty pieces are dropped.
std::vector<Vec4> quadPieces(const std::vector<Vec4>& holes);
// The radius a rounded box is rounded with: at most half its smallest side.
double roundingRadius(const RoundedShape& box);
// |frac(sin((i + 1) · 12.9898) · 43758.5453)|, the fraction keeping the number's sign.
double ellipsoidSeed(std::size_t item);

// World frame -> room frame for a room facing `facing` degrees with its origin at `origin`.
Vec3 worldToRoom(const Vec3& world, double facing, const Vec3& origin);
// The same map written in the renderer frame, for the world group.
Mat4 headingMatrix(double facing, const Vec3& origin);

// The few characteristic points of a part, in the coordinates the part is written in.
std::vector<Vec3> partBounds(const Part& part);

}  // namespace nook
