// The scene's shadow maps: a cube per lamp that is on and a map of the sun while it gives light,
// each held only while it can show and drawn again only when what casts into it changed.
#include "render/scene_parts.hpp"

#include <algorithm>
#include <cmath>

namespace nook {

using gpu::U;
using namespace scene_parts;

namespace {

// The cube faces in GL's order with the camera orientation that lets a world direction from the
// lamp address the map directly.
struct CubeFace {
  Vec3 dir, up;
};
constexpr CubeFace kCubeFaces[6] = {{{1, 0, 0}, {0, -1, 0}}, {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}},
                                    {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, -1, 0}}, {{0, 0, -1}, {0, -1, 0}}};

const Vec3 kSunTarget = {0, -4, 70};  // room frame: the point the sun map is centred on

}  // namespace

void Scene::drawLampMaps() {
  if (!gpu_) return;
  lampMapsDrawn_ = true;
  ++redraws_.lampMaps;
  for (int i = 0; i < 3; ++i) {
    if (slots_[i].on) drawLampMap(i);
    else dropLampMap(i);
  }
  gpu_->mapPass.end();
}

// The lighting never samples the map of a lamp that is off, so only lit lamps hold one: a lamp
// switched on has its map drawn now, one switched off gives its map up.
void Scene::followLamps() {
  if (!gpu_) return;
  bool drew = false;
  for (int i = 0; i < 3; ++i) {
    if (slots_[i].on && !gpu_->lampMapDrawn[i]) drawLampMap(i), drew = true;
    else if (!slots_[i].on && gpu_->lampMapDrawn[i]) dropLampMap(i);
  }
  if (drew) gpu_->mapPass.end();
}

void Scene::dropLampMap(int i) {
  auto& g = *gpu_;
  g.lampMapDrawn[i] = false;
  if (g.lampMaps[i].size() != 1) g.lampMaps[i] = gpu::MapTexture(gpu::MapTexture::Kind::cube, 1);
}

void Scene::drawLampMap(int i) {
  auto& g = *gpu_;
  if (g.lampMaps[i].size() != kLampShadowSize)
    g.lampMaps[i] = gpu::MapTexture(gpu::MapTexture::Kind::cube, kLampShadowSize);
  g.lampMapDrawn[i] = true;
  ++mapsDrawn_;
  auto& p = g.lampDepth;
  p.use();
  p.uploaded = 0;  // its view and projection are its own
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  const Mat4 projection = frustum(-kLampNear, kLampNear, -kLampNear, kLampNear, kLampNear, kLampShadowFar);
  gpu::set(p, U::projectionMatrix, projection);
  gpu::set(p, U::lampFar, float(kLampShadowFar));
  const Vec3 at = slots_[i].position;
  gpu::set(p, U::lamp, at);
  for (int f = 0; f < 6; ++f) {
    g.mapPass.bind(g.lampMaps[i], f);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Mat4 view = inverse(lookAtTransform(at, at + kCubeFaces[f].dir, kCubeFaces[f].up));
    gpu::set(p, U::viewMatrix, view);
    const Mat4 faceView = projection * view;
    for (std::size_t b = 0; b < batches_.size(); ++b) {
      const Node& node = nodes_[batches_[b].front()];
      if (!node.visible || !node.castsLamp) continue;
      // A face sees a sixth of the room: a caster wholly beyond one of its planes draws nothing.
      if (outsideView(faceView * node.model, batchBoxes_[b].lo, batchBoxes_[b].hi)) continue;
      gpu::set(p, U::modelMatrix, node.model);
      g.meshes[b].draw();
    }
  }
}

// What the sun map is drawn from: the sun's direction, and the placement, visibility and leaf
// density of every batch that casts sun shadows.
std::vector<double> Scene::sunMapInputs() const {
  std::vector<double> inputs(keptSunDir_.begin(), keptSunDir_.end());
  inputs.push_back(shared_.sunPower > 0 ? 1 : 0);
  for (const auto& batch : batches_) {
    const Node& node = nodes_[batch.front()];
    if (!node.castsSun) continue;
    inputs.push_back(node.visible ? 1 : 0);
    inputs.push_back(node.density);
    inputs.insert(inputs.end(), node.model.begin(), node.model.end());
  }
  return inputs;
}

// Asked for when the sun moves on, the leaves thin, a door stops or the context comes back; drawn
// only when what it is drawn from differs from the map it holds, which also spares the frame
// after it a whole G-buffer.
void Scene::drawSunMap() {
  sunMapPending_ = false;
  if (!gpu_ || !sky_) return;
  std::vector<double> inputs = sunMapInputs();
  if (inputs == sunMapDrawnFrom_) return;
  sunMapDrawnFrom_ = std::move(inputs);
  auto& g = *gpu_;
  // The lighting reads the map only while the sun gives light: a sun below the horizon or
  // behind full cloud holds none (one white texel, which shadows nothing).
  if (shared_.sunPower <= 0) {
    if (g.sunMap.size() != 1) {
      g.sunMap = gpu::MapTexture(gpu::MapTexture::Kind::flat, 1);
      g.mapPass.bind(g.sunMap, 0);
      glClearColor(1, 1, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      g.mapPass.end();
    }
    return;
  }
  if (g.sunMap.size() != kSunShadowSize) g.sunMap = gpu::MapTexture(gpu::MapTexture::Kind::flat, kSunShadowSize);
  ++redraws_.sunMaps;
  ++mapsDrawn_;
  const Vec3 d = toRenderer(keptSunDir_);
  const Vec3 target = toRenderer(kSunTarget);
  const Mat4 world = lookAtTransform(target + d * kSunDistance, target, {0, 1, 0});
  const Mat4 view = inverse(world);
  const Mat4 projection = orthographic(-kSunHalf, kSunHalf, -kSunHalf, kSunHalf, 1, kSunFar);
  shared_.sunMatrix = projection * view;
  ++version_;
  auto& p = g.sunDepth;
  p.use();
  p.uploaded = 0;
  g.mapPass.bind(g.sunMap, 0);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gpu::set(p, U::projectionMatrix, projection);
  for (std::size_t b = 0; b < batches_.size(); ++b) {
    const Node& node = nodes_[batches_[b].front()];
    if (!node.visible || !node.castsSun) continue;
    if (outsideView(shared_.sunMatrix * node.model, batchBoxes_[b].lo, batchBoxes_[b].hi)) continue;
    gpu::set(p, U::modelViewMatrix, view * node.model);
    gpu::set(p, U::density, node.density);
    g.meshes[b].draw();
  }
  g.mapPass.end();
}

void Scene::redrawShadows() {
  drawLampMaps();
  if (sky_) drawSunMap();
}

}  // namespace nook
