#include "render/particles.hpp"

#include <algorithm>
#include <cmath>

namespace nook {

namespace {

constexpr double kLeafSpeed = 30;  // fall speed at the reference size 2, units per second
constexpr double kLeafDrift = 0.6;
constexpr double kLeafSway = 8;
constexpr double kLeafSwayRate = 0.15;  // radians per unit fallen

constexpr PrecipKind kRain{420, 265, 0.25, 0, 1.2, 6};
constexpr PrecipKind kSnow{360, 32, 0.7, 14, 1.8, 1.8};
constexpr PrecipKind kNone{0, 0, 0, 0, 0, 0};

int groupOf(Precip kind) { return kind == Precip::snow ? 1 : 0; }

void store(float* out, const Mat4& m) {
  for (int i = 0; i < 16; ++i) out[i] = float(m[i]);
}

MeshData quad(double width, double height) {
  MeshData mesh;
  const double w = width / 2, h = height / 2;
  const double corners[6][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, -h}, {w, h}, {-w, h}};
  for (const auto& [x, y] : corners) {
    const float v[kVertexFloats] = {float(x), float(y), 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    mesh.vertices.insert(mesh.vertices.end(), v, v + kVertexFloats);
  }
  return mesh;
}

}  // namespace

const PrecipKind& precipKind(Precip kind) {
  switch (kind) {
    case Precip::rain: return kRain;
    case Precip::snow: return kSnow;
    case Precip::none: break;
  }
  return kNone;
}

std::vector<LeafEmitter> leafEmitters(const RoomDescription& room, const WorldDescription* world) {
  std::vector<LeafEmitter> out;
  auto add = [&](const Part& part, bool inWorld) {
    const auto* shape = std::get_if<EllipsoidsShape>(&part.shape);
    if (!shape || !shape->foliage || shape->items.empty()) return;
    LeafEmitter e;
    if (!part.face.layers.empty() && part.face.layers[0].kind == FaceLayer::Kind::colour)
      e.colour = part.face.layers[0].name;
    std::vector<Vec3> centres;
    double radii = 0;
    for (const auto& item : shape->items) {
      centres.push_back(inWorld ? worldToRoom(item.center, room.facing, room.origin) : item.center);
      radii += item.radii[0];
    }
    for (const auto& c : centres) e.center = e.center + c * (1.0 / double(centres.size()));
    double far = 0;
    for (const auto& c : centres) far = std::max(far, std::hypot(c[0] - e.center[0], c[2] - e.center[2]));
    e.radius = 0.7 * far;
    e.size = 2 * radii / double(shape->items.size());
    e.world = inWorld;
    out.push_back(std::move(e));
  };
  for (const auto& object : room.objects)
    for (const auto& part : object.parts) add(part, false);
  if (world)
    for (const auto& object : world->objects)
      for (const auto& part : object.parts) add(part, true);
  return out;
}

Particles::Particles(std::vector<LeafEmitter> emitters) : emitters_(std::move(emitters)) {
  leafCapacity_ = std::max(1, int(emitters_.size()) * kLeavesPerEmitter);
  for (const auto& e : emitters_) {
    auto it = std::find(colours_.begin(), colours_.end(), e.colour);
    if (it == colours_.end()) it = colours_.insert(colours_.end(), e.colour);
    emitterColour_.push_back(std::size_t(it - colours_.begin()));
  }
  groups_.resize(colours_.size());
  for (auto& g : groups_) g.matrices.resize(std::size_t(leafCapacity_) * 16);
  leaves_.reserve(std::size_t(leafCapacity_));
  drops_.reserve(std::size_t(std::max(kRain.count, kSnow.count)));
  dropGroups_[0].matrices.resize(std::size_t(kRain.count) * 16);
  dropGroups_[1].matrices.resize(std::size_t(kSnow.count) * 16);
}

Leaf Particles::newLeaf(std::size_t emitter, RandomSource& random) const {
  const LeafEmitter& e = emitters_[emitter];
  Leaf leaf;
  leaf.emitter = emitter;
  const double a = random.next() * 2 * kPi;
  const double d = e.radius * std::sqrt(random.next());
  const double y = e.center[1] + (random.next() - 0.5) * e.radius;
  leaf.position = {e.center[0] + std::cos(a) * d, y, e.center[2] + std::sin(a) * d};
  leaf.phase = random.next() * 2 * kPi;
  leaf.spin = (random.next() - 0.5) * 6;
  leaf.turn = random.next() * 2 * kPi;
  return leaf;
}

Drop Particles::newDrop(Precip kind, bool anywhere, RandomSource& random) {
  Drop drop;
  drop.kind = kind;
  const double x = kPrecipLeft + random.next() * (kPrecipRight - kPrecipLeft);
  const double y = anywhere ? kPrecipTop + random.next() * (kPrecipBottom - kPrecipTop) : kPrecipTop;
  const double z = kPrecipNear + random.next() * (kPrecipFar - kPrecipNear);
  drop.position = {x, y, z};
  drop.phase = random.next() * 2 * kPi;
  return drop;
}

void Particles::step(double dt, const Vec3& w, double falling, Precip kind, double intensity, RandomSource& random) {
  // Leaves: the emitters take turns while the count grows; the newest go first when it shrinks.
  // A leaf added to fill the count starts at a random point of its fall: born together at the
  // tree, the leaves would fall and start again in lockstep, a sheet of them every few seconds.
  // That point is one draw more than a new leaf otherwise takes, from the source the cat and the
  // drops share, so filling the count moves what a seeded run's cat draws afterwards.
  const std::size_t n = emitters_.size();
  const auto target = std::size_t(std::lround(double(n) * kLeavesPerEmitter * std::clamp(falling, 0.0, 1.0)));
  while (leaves_.size() < target) {
    Leaf leaf = newLeaf(leaves_.size() % n, random);
    leaf.dropped = random.next() * emitters_[leaf.emitter].drop;
    leaf.position[1] += leaf.dropped;
    leaves_.push_back(leaf);
  }
  leaves_.resize(target);
  for (auto& leaf : leaves_) {
    const LeafEmitter& e = emitters_[leaf.emitter];
    const double o = e.size / 2;
    const double s = kLeafSpeed * o * dt;
    const double c = std::sin(leaf.dropped * kLeafSwayRate + leaf.phase) * kLeafSway * o;
    leaf.position = leaf.position + Vec3{(w[0] * kLeafDrift * o + c * std::cos(leaf.phase)) * dt, s,
                                         (w[2] * kLeafDrift * o + c * std::sin(leaf.phase)) * dt};
    leaf.dropped += s;
    leaf.turn += leaf.spin * dt;
    if (leaf.dropped > e.drop) leaf = newLeaf(leaf.emitter, random);
  }

  // Drops of another kind go at once; new ones may start anywhere in the box's height, renewed
  // ones start at its top.
  const PrecipKind& k = precipKind(kind);
  const auto wanted =
      kind == Precip::none ? std::size_t(0) : std::size_t(std::lround(k.count * std::clamp(intensity, 0.0, 1.0)));
  for (std::size_t i = drops_.size(); i-- > 0;)
    if (drops_[i].kind != kind) drops_.erase(drops_.begin() + std::ptrdiff_t(i));
  while (drops_.size() < wanted) drops_.push_back(newDrop(kind, true, random));
  drops_.resize(wanted);
  for (auto& drop : drops_) {
    Vec3& p = drop.position;
    const double u = std::sin(p[1] * 0.05 + drop.phase) * k.sway;
    p = p + Vec3{(w[0] * k.drift + u) * dt, k.fall * dt, w[2] * k.drift * dt};
    if (p[1] > kPrecipBottom || p[0] < kPrecipLeft - kPrecipMargin || p[0] > kPrecipRight + kPrecipMargin ||
        p[2] < kPrecipNear - kPrecipMargin || p[2] > kPrecipFar + kPrecipMargin)
      drop = newDrop(kind, false, random);
  }
  writeInstances(w);
}

void Particles::writeInstances(const Vec3& w) {
  for (auto& g : groups_) g.count = 0;
  indoor_ = {};
  world_ = {};
  dropsFall_ = false;
  for (const auto& leaf : leaves_) {
    Group& g = groups_[emitterColour_[leaf.emitter]];
    const double size = emitters_[leaf.emitter].size;
    (emitters_[leaf.emitter].world ? world_ : indoor_).add(toRenderer(leaf.position), size);
    const Mat4 m = translation(toRenderer(leaf.position)) * rotation({1, 0, 0}, leaf.turn) *
                   rotation({0, 1, 0}, leaf.phase + leaf.turn * 0.5) * rotation({0, 0, 1}, leaf.turn * 0.3) *
                   scaling({size, size, size});
    store(&g.matrices[std::size_t(g.count++) * 16], m);
  }
  for (auto& g : dropGroups_) g.count = 0;
  // The streak leans along the drop's motion across the view at yaw 0.
  const Mat4 lean = rotation({0, 0, 1}, std::atan2(w[0] * kRain.drift, kRain.fall));
  for (const auto& drop : drops_) {
    if (drop.kind == Precip::none) continue;
    dropsFall_ = true;
    Group& g = dropGroups_[groupOf(drop.kind)];
    Mat4 m = translation(toRenderer(drop.position));
    if (drop.kind == Precip::rain) m = m * lean;
    store(&g.matrices[std::size_t(g.count++) * 16], m);
  }
}

void Particles::clear() {
  leaves_.clear();
  drops_.clear();
  indoor_ = {};
  world_ = {};
  dropsFall_ = false;
  for (auto& g : groups_) g.count = 0;
  for (auto& g : dropGroups_) g.count = 0;
}

const float* Particles::dropInstances(Precip kind) const { return dropGroups_[groupOf(kind)].matrices.data(); }

int Particles::dropCount(Precip kind) const { return kind == Precip::none ? 0 : dropGroups_[groupOf(kind)].count; }

MeshData buildLeafQuad() { return quad(1, 0.7); }

MeshData buildDropQuad(Precip kind) {
  const PrecipKind& k = precipKind(kind);
  return quad(k.width, k.height);
}

}  // namespace nook
