#pragma once
// What the scene's source files share: the nodes the parts are drawn from, the GPU objects made
// from the scene's data, and a few helpers. Only the scene's own files include it.
#include <array>
#include <string>
#include <vector>

#include "render/gpu.hpp"
#include "render/scene.hpp"

namespace nook {

struct Scene::Node {
  std::string name;  // the object id
  std::size_t mesh = 0;
  const Part* part = nullptr;
  Mat4 model = identity(), normal = identity(), inverseModel = identity();
  bool castsLamp = true, castsSun = true, visible = true;
  bool world = false;  // in the world group: not picked, not turned, not ticked
  bool prop = false;   // in a prop group: placed from outside, not picked, never a shadow caster
  int group = -1;      // the prop group
  std::array<int, 3> layers{};
  int layerCount = 1;
  float density = 1;
  bool foliage = false;
  bool closed = false;  // ellipsoids: closed and convex, so their far halves never show
  float swayOn = 0, swayBase = 0, swayAmount = 0;
  Vec3 boxMin{}, boxMax{};  // model space
  std::size_t batch = 0, firstIndex = 0, indexCount = 0;  // where its triangles are drawn from
  // An ellipsoid part's items, each `pieceIndices` of its indices in item order: drawn only
  // where they reach into what is being drawn. Their boxes follow the parts' in the culling's
  // and the cache's part lists, from `firstPiece` on.
  std::size_t pieces = 0, pieceIndices = 0, firstPiece = 0;
};

struct Scene::Gpu {
  gpu::Program object, lampDepth, sunDepth, mask, palette, flat, sky, cat, screenCompare;
  std::vector<gpu::Mesh> meshes;  // by batch
  gpu::Mesh dome;
  std::vector<gpu::InstancedMesh> leaves;  // by leaf colour
  gpu::InstancedMesh rain, snow;
  gpu::Mesh screenTriangle;
  std::vector<gpu::Texture> textures;
  gpu::Texture lut;
  gpu::Target gbuffer, idMask, screen;
  // The palette pass of a frame that keeps pixels, and whether it changed the screen (1 × 1).
  gpu::Target freshScreen, screenChanged;
  gpu::MapTexture sunMap;
  std::array<gpu::MapTexture, 3> lampMaps;
  std::array<bool, 3> lampMapDrawn{};  // the slot's full map is drawn and current
  gpu::MapPass mapPass{"shadow map"};
};

namespace scene_parts {

inline std::string programText(std::initializer_list<const char*> parts) {
  std::string text = "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp samplerCube;\n";
  for (const char* p : parts) text += p;
  return text;
}

inline void scissorTo(const PixelRect& r) { glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0); }

}  // namespace scene_parts
}  // namespace nook
