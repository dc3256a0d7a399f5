/*
 * Turns shape descriptions into meshes and bounding points. The builders work in the room frame,
 * with y down, and hand each vertex to MeshData::add, which alone converts it to the renderer's
 * frame. Quads, tubes, discs and rounded boxes come out as plain triangle lists, ellipsoids as an
 * indexed mesh. buildPart picks the builder by the shape's type, while partBounds answers in room
 * coordinates without building a mesh. The heading functions carry world positions into the room.
 */
#include "render/geometry.hpp"

#include <cmath>

namespace nook {

// Position and normal take the same axis flip, so callers must pass both in the room frame;
// converting beforehand would flip them twice.
void MeshData::add(const Vec3& p, const Vec3& n, double u, double v, double seed) {
  const Vec3 rp = toRenderer(p), rn = toRenderer(n);
  const float values[kVertexFloats] = {
      float(rp[0]), float(rp[1]), float(rp[2]), float(rn[0]), float(rn[1]), float(rn[2]),
      float(u),     float(v),     0.f,          0.f,          0.f,          float(seed)};
  vertices.insert(vertices.end(), values, values + kVertexFloats);
}

namespace {

// Room-frame turns, each stated by where it sends +x.
Vec3 rollZ(const Vec3& p, double roll) {  // +x -> (cos, sin, 0): a positive roll tips +x down
  const double c = std::cos(roll), s = std::sin(roll);
  return {p[0] * c - p[1] * s, p[0] * s + p[1] * c, p[2]};
}
Vec3 tiltZ(const Vec3& p, double tilt) {  // +x -> (cos, -sin, 0): a positive tilt raises +x
  return rollZ(p, -tilt);
}
Vec3 yawY(const Vec3& p, double yaw) {  // +x -> (cos, 0, sin), +z -> (-sin, 0, cos)
  const double c = std::cos(yaw), s = std::sin(yaw);
  return {p[0] * c - p[2] * s, p[1], p[0] * s + p[2] * c};
}

}  // namespace

// Cuts the unit square around the first hole, given as its near and far corners. The strips before
// and after it in t run the full width, and the side pieces fill only the hole's own height, so
// nothing overlaps. A hole {0.25, 0.5, 0.75, 1} leaves three pieces, because the strip past t = 1
// has no height and is dropped.
std::vector<Vec4> quadPieces(const std::vector<Vec4>& holes) {
  if (holes.empty()) return {{0, 0, 1, 1}};
  const auto [s0, t0, s1, t1] = holes.front();
  std::vector<Vec4> pieces;
  for (const Vec4& p : {Vec4{0, 0, 1, t0}, Vec4{0, t1, 1, 1}, Vec4{0, t0, s0, t1}, Vec4{s1, t0, 1, t1}})
    if (p[2] > p[0] && p[3] > p[1]) pieces.push_back(p);
  return pieces;
}

MeshData buildQuad(const QuadShape& q) {
  MeshData mesh;
  // The order of u and v decides the facing: u along +x and v along +y give a normal along +z.
  // Texture coordinates are those of the full quad, so the picture runs on unbroken around a hole.
  const Vec3 n = normalize(cross(q.u, q.v));
  auto corner = [&](double s, double t) { mesh.add(q.origin + s * q.u + t * q.v, n, s, t); };
  for (const auto& [a, b, c, d] : quadPieces(q.holes)) {
    corner(a, b), corner(c, b), corner(c, d);
    corner(a, b), corner(c, d), corner(a, d);
  }
  return mesh;
}

// The last segment ends at k = kTubeSegments with texture coordinate 1 instead of wrapping to 0,
// which would squeeze the whole picture backwards into it. Normals stay horizontal even when the
// two radii differ, and an inward tube turns only its normals, not its corner order.
MeshData buildTube(const TubeShape& t) {
  MeshData mesh;
  const double rt = t.radius, rb = t.bottomRadius.value_or(t.radius);
  const double sign = t.inward ? -1 : 1;
  auto point = [&](int k, bool top) {
    const double a = double(k) / kTubeSegments * 2 * kPi;
    const double r = top ? rt : rb;
    mesh.add({t.center[0] + std::cos(a) * r, top ? t.top : t.bottom, t.center[1] + std::sin(a) * r},
             Vec3{std::cos(a), 0, std::sin(a)} * sign, double(k) / kTubeSegments, top ? 0 : 1);
  };
  for (int k = 0; k < kTubeSegments; ++k) {
    point(k, true), point(k + 1, true), point(k + 1, false);
    point(k, true), point(k + 1, false), point(k, false);
  }
  return mesh;
}

// The texture is a square laid over the outer circle, so the inner radius only cuts a hole in it:
// with an outer radius of 2, the centre is at 0.5 and the +x edge at 1. The normal points to −y,
// which is up here. An inner radius of 0 makes one triangle of each pair cover nothing.
MeshData buildDisc(const DiscShape& d) {
  MeshData mesh;
  const double ro = d.outer;
  auto point = [&](int k, double r) {
    const double a = double(k) / kTubeSegments * 2 * kPi;
    const double x = d.center[0] + std::cos(a) * r, z = d.center[1] + std::sin(a) * r;
    mesh.add({x, d.y, z}, {0, -1, 0}, (x - d.center[0] + ro) / (2 * ro), (z - d.center[1] + ro) / (2 * ro));
  };
  for (int k = 0; k < kTubeSegments; ++k) {
    point(k, d.inner), point(k + 1, d.inner), point(k + 1, ro);
    point(k, d.inner), point(k + 1, ro), point(k, ro);
  }
  return mesh;
}

// Limited to half the shortest side, so the inner box never gets a negative size: size {4, 1, 2}
// with radius 0.8 rounds by 0.5.
double roundingRadius(const RoundedShape& b) {
  return std::min({b.radius, b.size[0] / 2, b.size[1] / 2, b.size[2] / 2});
}

// A unit box with 9 × 9 cells per face; every grid point is pushed onto the rounded surface:
// sign(p)·(size/2 − r) + r·n, with n the point pulled half a cell toward the centre, normalised.
MeshData buildRounded(const RoundedShape& b) {
  MeshData mesh;
  constexpr int cells = 2 * kRoundSegments + 1;
  const double r = roundingRadius(b);
  const Vec3 inner = {b.size[0] / 2 - r, b.size[1] / 2 - r, b.size[2] / 2 - r};
  // The odd cell count puts the two middle grid lines at ±1/18, and the half-cell pull of 1/18
  // brings both to 0. The middle cell therefore spans the flat part of a face, while the four
  // cells on either side bend around the edges.
  const double half = 0.5 / cells;
  const double roll = b.roll.value_or(0), yaw = b.yaw.value_or(0);
  auto sign = [](double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); };
  auto vertex = [&](const Vec3& p, double u, double v) {
    Vec3 n = normalize({p[0] - sign(p[0]) * half, p[1] - sign(p[1]) * half, p[2] - sign(p[2]) * half});
    Vec3 q = {sign(p[0]) * inner[0] + n[0] * r, sign(p[1]) * inner[1] + n[1] * r, sign(p[2]) * inner[2] + n[2] * r};
    // The turns go roll first, then yaw, about the box's own centre, so the move to the centre
    // must come last. The normal takes the same turns but no move.
    q = yawY(rollZ(q, roll), yaw) + b.center;
    n = yawY(rollZ(n, roll), yaw);
    mesh.add(q, n, u, v);
  };
  // Each face: the axis it faces, its sign, and the two axes across it.
  struct FaceAxes {
    int normal, across, down;
    double side;
  };
  // Both faces of an axis walk their corners in the same order, so the normals, not the winding,
  // tell outside from inside.
  constexpr FaceAxes faces[6] = {{0, 2, 1, 1}, {0, 2, 1, -1}, {1, 0, 2, 1}, {1, 0, 2, -1}, {2, 0, 1, 1}, {2, 0, 1, -1}};
  for (const auto& f : faces) {
    auto at = [&](int i, int j) {
      Vec3 p{};
      p[f.normal] = f.side * 0.5;
      p[f.across] = -0.5 + double(i) / cells;
      p[f.down] = -0.5 + double(j) / cells;
      vertex(p, double(i) / cells, double(j) / cells);
    };
    for (int j = 0; j < cells; ++j)
      for (int i = 0; i < cells; ++i) {
        at(i, j), at(i + 1, j), at(i + 1, j + 1);
        at(i, j), at(i + 1, j + 1), at(i, j + 1);
      }
  }
  return mesh;
}

double ellipsoidSeed(std::size_t item) {
  // Depends on the index alone, so a rebuilt mesh keeps its seeds. Adding 1 keeps the first item
  // off sin(0), and fabs is needed because fmod keeps the sign of the sine; the result is at least
  // 0 and below 1.
  return std::fabs(std::fmod(std::sin(double(item + 1) * 12.9898) * 43758.5453, 1.0));
}

// UV spheres of 8 segments around and 5 rings, merged into one indexed mesh in item order.
MeshData buildEllipsoids(const EllipsoidsShape& e) {
  MeshData mesh;
  for (std::size_t i = 0; i < e.items.size(); ++i) {
    const auto& item = e.items[i];
    // Must be read before this item's vertices are added, as its indices count from here.
    const auto base = static_cast<std::uint32_t>(mesh.vertexCount());
    const double seed = ellipsoidSeed(i);
    const double tilt = item.tilt.value_or(0), yaw = item.yaw.value_or(0);
    const Vec3 inv = {1 / item.radii[0], 1 / item.radii[1], 1 / item.radii[2]};
    for (int iy = 0; iy <= kLeafRings; ++iy) {
      const double v = double(iy) / kLeafRings;
      // Each pole has a vertex per column, and half a column's shift (0.0625 of 8) centres its
      // texture coordinate over the one triangle that uses it. The far pole shifts back, as its
      // triangles take the column's right-hand vertex.
      const double uOffset = iy == 0 ? 0.5 / kLeafAround : (iy == kLeafRings ? -0.5 / kLeafAround : 0);
      for (int ix = 0; ix <= kLeafAround; ++ix) {
        const double u = double(ix) / kLeafAround;
        const double phi = u * 2 * kPi, theta = v * kPi;
        const Vec3 unit = {-std::cos(phi) * std::sin(theta), std::cos(theta), std::sin(phi) * std::sin(theta)};
        const Vec3 scaled = {unit[0] * item.radii[0], unit[1] * item.radii[1], unit[2] * item.radii[2]};
        // Normals of a scaled sphere scale by the inverse radii.
        const Vec3 n = normalize({unit[0] * inv[0], unit[1] * inv[1], unit[2] * inv[2]});
        mesh.add(yawY(tiltZ(scaled, tilt), yaw) + item.center, yawY(tiltZ(n, tilt), yaw), u + uOffset, 1 - v, seed);
      }
    }
    auto at = [&](int iy, int ix) { return base + static_cast<std::uint32_t>(iy * (kLeafAround + 1) + ix); };
    for (int iy = 0; iy < kLeafRings; ++iy)
      for (int ix = 0; ix < kLeafAround; ++ix) {
        const auto a = at(iy, ix + 1), b = at(iy, ix), c = at(iy + 1, ix), d = at(iy + 1, ix + 1);
        // At a pole one triangle of the cell has two corners in the same place and is skipped,
        // which leaves 64 triangles per ellipsoid instead of 80.
        if (iy != 0) mesh.indices.insert(mesh.indices.end(), {a, b, d});
        if (iy != kLeafRings - 1) mesh.indices.insert(mesh.indices.end(), {b, c, d});
      }
  }
  return mesh;
}

// Any type not named here goes to buildDisc, so a new shape needs a branch of its own.
MeshData buildPart(const Part& part) {
  return std::visit(
      [](const auto& s) -> MeshData {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, QuadShape>) return buildQuad(s);
        else if constexpr (std::is_same_v<T, TubeShape>) return buildTube(s);
        else if constexpr (std::is_same_v<T, RoundedShape>) return buildRounded(s);
        else if constexpr (std::is_same_v<T, EllipsoidsShape>) return buildEllipsoids(s);
        else return buildDisc(s);
      },
      part.shape);
}

// Facing is in degrees. At 180 the axes stay as they are and only the origin is taken off; at 0
// both x and z change sign.
Vec3 worldToRoom(const Vec3& w, double facing, const Vec3& origin) {
  const double f = radians(facing), c = std::cos(f), s = std::sin(f);
  const Vec3 d = w - origin;
  return {-d[0] * c + d[2] * s, d[1], -d[0] * s - d[2] * c};
}

Mat4 headingMatrix(double facing, const Vec3& origin) {
  // The map is affine: its columns are the images of the unit axes less the image of zero,
  // each conjugated by the (x, −y, −z) flip.
  const Vec3 o = toRenderer(worldToRoom(origin, facing, origin));
  auto column = [&](const Vec3& renderAxis) {
    return toRenderer(worldToRoom(toRenderer(renderAxis) + origin, facing, origin)) - o;
  };
  const Vec3 x = column({1, 0, 0}), y = column({0, 1, 0}), z = column({0, 0, 1});
  // The translation is where the world's zero lands: facing 180 with the origin at {5, 0, 0} gives
  // −5 along x.
  const Vec3 t = toRenderer(worldToRoom({0, 0, 0}, facing, origin));
  return {x[0], x[1], x[2], 0, y[0], y[1], y[2], 0, z[0], z[1], z[2], 0, t[0], t[1], t[2], 1};
}

// Gives points whose surrounding box stands for the part, and their number differs by shape: some
// list corners, others just two opposite ones.
std::vector<Vec3> partBounds(const Part& part) {
  return std::visit(
      [](const auto& s) -> std::vector<Vec3> {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, QuadShape>) {
          return {s.origin, s.origin + s.u, s.origin + s.v, s.origin + s.u + s.v};
        } else if constexpr (std::is_same_v<T, RoundedShape>) {
          const double yaw = s.yaw.value_or(0), c = std::cos(yaw), sn = std::sin(yaw);
          std::vector<Vec3> points;
          for (const auto& [sx, sz] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
            const double a = sx * s.size[0] / 2, b = sz * s.size[2] / 2;
            for (int sy : {-1, 1})
              points.push_back({s.center[0] + a * c - b * sn, s.center[1] + sy * s.size[1] / 2, s.center[2] + a * sn + b * c});
          }
          return points;
        } else if constexpr (std::is_same_v<T, EllipsoidsShape>) {
          std::vector<Vec3> points;
          for (const auto& item : s.items) {
            // The largest radius is used along every axis, so no tilt or yaw can carry the
            // ellipsoid outside: radii {3, 1, 2} reach 3 each way.
            const double m = std::max({item.radii[0], item.radii[1], item.radii[2]});
            points.push_back(item.center - Vec3{m, m, m});
            points.push_back(item.center + Vec3{m, m, m});
          }
          return points;
        } else if constexpr (std::is_same_v<T, TubeShape>) {
          // The wider end sets the reach, so a tapered tube fits whichever end is larger.
          const double r = std::max(s.radius, s.bottomRadius.value_or(s.radius));
          return {{s.center[0] - r, s.top, s.center[1] - r}, {s.center[0] + r, s.bottom, s.center[1] + r}};
        } else {
          return {{s.center[0] - s.outer, s.y, s.center[1] - s.outer}, {s.center[0] + s.outer, s.y, s.center[1] + s.outer}};
        }
      },
      part.shape);
}

}  // namespace nook
