#include "render/scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <set>

#include "base/error.hpp"
#include "nook/shaders.hpp"
#include "render/draw_batches.hpp"
#include "render/layer_texels.hpp"

namespace nook {

using gpu::U;

// ---------------------------------------------------------------------------------------------
// Nodes and GPU objects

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
};

struct Scene::Gpu {
  gpu::Program object, lampDepth, sunDepth, mask, palette, flat, sky, cat;
  std::vector<gpu::Mesh> meshes;  // by batch
  gpu::Mesh dome;
  std::vector<gpu::InstancedMesh> leaves;  // by leaf colour
  gpu::InstancedMesh rain, snow;
  gpu::Mesh screenTriangle;
  std::vector<gpu::Texture> textures;
  gpu::Texture lut;
  gpu::Target gbuffer, idMask, screen;
  gpu::MapTexture sunMap;
  std::array<gpu::MapTexture, 3> lampMaps;
  std::array<bool, 3> lampMapDrawn{};  // the slot's full map is drawn and current
  gpu::MapPass mapPass{"shadow map"};
};

namespace {

std::string programText(std::initializer_list<const char*> parts) {
  std::string text = "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp samplerCube;\n";
  for (const char* p : parts) text += p;
  return text;
}

const Vec3 kSunTarget = {0, -4, 70};  // room frame: the point the sun map is centred on

const double kShareByHour[24] = {0.25, 0.15, 0.12, 0.1, 0.1, 0.15, 0.3, 0.4, 0.3, 0.2, 0.2, 0.2,
                                 0.2,  0.2,  0.2,  0.25, 0.35, 0.5, 0.6, 0.6, 0.6, 0.55, 0.45, 0.35};

double cloudFactor(CloudKind kind) {
  switch (kind) {
    case CloudKind::cumulus: return 0.75;
    case CloudKind::stratus: return 0.95;
    case CloudKind::cirrus: return 0.3;
    case CloudKind::storm: return 1;
  }
  return 1;
}

void scissorTo(const PixelRect& r) { glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0); }

const char* cloudWord(CloudKind kind) {
  switch (kind) {
    case CloudKind::cumulus: return "cumulus";
    case CloudKind::stratus: return "stratus";
    case CloudKind::cirrus: return "cirrus";
    case CloudKind::storm: return "storm";
  }
  return "";
}

// The cube faces in GL's order with the camera orientation that lets a world direction from the
// lamp address the map directly.
struct CubeFace {
  Vec3 dir, up;
};
constexpr CubeFace kCubeFaces[6] = {{{1, 0, 0}, {0, -1, 0}}, {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}},
                                    {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, -1, 0}}, {{0, 0, -1}, {0, -1, 0}}};

bool rayBox(const Vec3& o, const Vec3& d, const Vec3& lo, const Vec3& hi, double& tmin, double& tmax) {
  tmin = -std::numeric_limits<double>::infinity();
  tmax = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    double a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
    if (a > b) std::swap(a, b);
    tmin = std::max(tmin, a);
    tmax = std::min(tmax, b);
    if (tmin > tmax) return false;
  }
  return tmax >= 0;
}

// Möller–Trumbore, both faces; the ray parameter of the hit or a negative number.
double rayTriangle(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 e1 = b - a, e2 = c - a;
  const Vec3 p = cross(d, e2);
  const double det = dot(e1, p);
  if (std::fabs(det) < 1e-12) return -1;
  const double inv = 1 / det;
  const Vec3 s = o - a;
  const double u = dot(s, p) * inv;
  if (u < 0 || u > 1) return -1;
  const Vec3 q = cross(s, e1);
  const double v = dot(d, q) * inv;
  if (v < 0 || u + v > 1) return -1;
  return dot(e2, q) * inv;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building

Scene::Scene(ImageSize base, const RoomDescription& room, const Palette& palette,
             const std::map<std::string, Image>& textures, bool offscreen, const WorldDescription* world)
    : room_(room),
      palette_(palette),
      offscreen_(offscreen),
      stage_(palette.defaultTime),
      dome_(palette),
      particles_(leafEmitters(room, world)),
      catMesh_(palette) {
  lens_ = Lens{base, base, room.camera.center, room.camera.fov, false};

  std::size_t slot = 0;
  for (const auto& [id, light] : room.lights) {
    if (slot >= slots_.size()) break;
    slots_[slot] = Slot{toRenderer(light.position), light.power, light.reach, false};
    lightIds_.push_back(id);
    ++slot;
  }

  auto index = [&](const char* name, float fallback) {
    auto i = palette.indexOf(name);
    return i ? float(*i) : fallback;
  };
  shared_.litWindow = index("litWindow", -1);
  shared_.glassIndex = index("glass", 0);
  shared_.deepIndex = index("gap", 0);
  shared_.fogIndex = index("fog", 0);

  if (room.shade) {
    const auto& s = *room.shade;
    Vec3 lo, hi;
    for (int i = 0; i < 3; ++i) lo[i] = std::min(s.min[i], s.max[i]), hi[i] = std::max(s.min[i], s.max[i]);
    Vec3 into{};
    double from = 0;
    switch (s.open) {
      case OpenFace::minusX: into = {1, 0, 0}, from = lo[0], lo[0] -= s.lip; break;
      case OpenFace::plusX: into = {-1, 0, 0}, from = -hi[0], hi[0] += s.lip; break;
      case OpenFace::minusZ: into = {0, 0, 1}, from = lo[2], lo[2] -= s.lip; break;
      case OpenFace::plusZ: into = {0, 0, -1}, from = -hi[2], hi[2] += s.lip; break;
    }
    const Vec3 a = toRenderer(lo), b = toRenderer(hi);
    for (int i = 0; i < 3; ++i) shared_.shadeMin[i] = std::min(a[i], b[i]), shared_.shadeMax[i] = std::max(a[i], b[i]);
    shared_.shadeInto = toRenderer(into);
    shared_.shadeFrom = float(from);
    shared_.shadeOn = 1;
    shared_.shadeDepth = float(s.depth);
    shared_.shadeLip = float(std::max(s.lip, 0.001));
  }

  // Parts, in object and part order; textures shared by colour name or path.
  const Mat4 heading = headingMatrix(room.facing, room.origin);
  for (const auto& object : room.objects) buildNodes(object, false, heading, textures);
  if (world)
    for (const auto& object : world->objects) buildNodes(object, true, heading, textures);
  groupBatches();

  setProjection();
  skySphere_ = buildSkySphere();
  leafQuad_ = buildLeafQuad();
  rainQuad_ = buildDropQuad(Precip::rain);
  snowQuad_ = buildDropQuad(Precip::snow);
  auto flatIndex = [&](const std::string& name) {
    const auto i = name.empty() ? std::nullopt : palette.indexOf(name);
    return i ? float(*i) / 255 : 0.f;
  };
  for (const auto& colour : particles_.leafColours()) leafIndex_.push_back(flatIndex(colour));
  rainIndex_ = flatIndex("rain");
  snowIndex_ = flatIndex("snow");

  setView(Pose{{0, 10}, 0, 0, 0});
  lut_ = buildColourTable(palette_, stage_, {}, 1);
  lutKey_ = LutKey{stage_, false, {}};
  buildGpu();
}

Scene::~Scene() = default;

void Scene::resolveLayers(const Layers& layers, const std::map<std::string, Image>& textures) {
  for (const auto& layer : layers) {
    if (layer.kind == FaceLayer::Kind::texture) {
      auto it = textures.find(layer.name);
      if (it == textures.end()) throw Error("texture " + layer.name + " is missing");
      const std::string key = "texture:" + layer.name;
      if (!textureIndex_.count(key)) {
        textureIndex_[key] = int(textures_.size());
        textures_.push_back({layer.name, it->second.width, it->second.height, it->second.rgba});
      }
    } else {
      auto i = palette_.indexOf(layer.name);
      if (!i) throw Error("colour " + layer.name + " is not in the palette");
      const std::string key = "colour:" + layer.name;
      if (!textureIndex_.count(key)) {
        textureIndex_[key] = int(textures_.size());
        textures_.push_back({layer.name, 1, 1, {std::uint8_t(*i), 0, 0, 255}});
      }
    }
  }
}

// The object's parts as nodes of their own, their faces resolved.
void Scene::buildNodes(const RoomObject& object, bool inWorld, const Mat4& heading,
                       const std::map<std::string, Image>& textures) {
  for (const auto& part : object.parts) {
    resolveLayers(part.face.layers, textures);
    for (const auto& [_, layers] : part.face.variants) resolveLayers(layers, textures);
    Node node;
    node.name = object.id;
    node.mesh = meshData_.size();
    node.part = &part;
    node.castsLamp = part.shadow == ShadowCast::lamp || part.shadow == ShadowCast::both;
    node.castsSun = part.shadow == ShadowCast::sun || part.shadow == ShadowCast::both;
    if (const auto* e = std::get_if<EllipsoidsShape>(&part.shape)) {
      node.foliage = e->foliage;
      // A texture could leave holes to see the far half through; colours cover every pixel.
      auto coloured = [](const Layers& layers) {
        return std::all_of(layers.begin(), layers.end(),
                           [](const FaceLayer& l) { return l.kind != FaceLayer::Kind::texture; });
      };
      node.closed = coloured(part.face.layers);
      for (const auto& [_, layers] : part.face.variants) node.closed = node.closed && coloured(layers);
      if (e->sway) node.swayOn = 1, node.swayBase = float(-e->sway->base), node.swayAmount = float(e->sway->amount);
    }
    meshData_.push_back(buildPart(part));
    const auto& mesh = meshData_.back();
    node.boxMin = {1e300, 1e300, 1e300};
    node.boxMax = {-1e300, -1e300, -1e300};
    for (std::size_t v = 0; v < mesh.vertexCount(); ++v) {
      const Vec3 p = mesh.position(v);
      for (int i = 0; i < 3; ++i) node.boxMin[i] = std::min(node.boxMin[i], p[i]), node.boxMax[i] = std::max(node.boxMax[i], p[i]);
    }
    node.world = inWorld;
    if (inWorld) setNodeTransform(node, heading);
    const auto& layers = part.face.layers;
    node.layerCount = int(layers.size());
    for (int i = 0; i < 3; ++i) node.layers[i] = textureFor(layers[std::min<std::size_t>(i, layers.size() - 1)]);
    nodes_.push_back(std::move(node));
  }
}

int Scene::textureFor(const FaceLayer& layer) {
  return textureIndex_.at((layer.kind == FaceLayer::Kind::texture ? "texture:" : "colour:") + layer.name);
}

// Parts that draw alike and stay where they are share a batch: the same faces, shadows, sway and
// placement (every room part not turned sits at the identity, every world part under the
// heading). Parts that turn, tick or change their faces draw alone. Each part keeps its range
// of the batch's indices, so one object can still be drawn by itself.
void Scene::groupBatches() {
  std::set<std::string> turned;
  for (const auto& [_, sw] : room_.switches)
    if (sw.turn) turned.insert(sw.objects.begin(), sw.objects.end());
  std::vector<BatchItem> items;
  for (const auto& node : nodes_) {
    const auto* box = std::get_if<RoundedShape>(&node.part->shape);
    BatchItem item;
    item.alone = node.prop || !node.part->face.variants.empty() || (box && box->dial) ||
                 (!node.world && turned.count(node.name));
    char settings[160];
    std::snprintf(settings, sizeof settings, "|%d|%d|%d|%d|%d|%d|%d|%d|%d|%a|%a|%a", node.world ? 1 : 0,
                  node.layers[0], node.layers[1], node.layers[2], node.layerCount, node.castsLamp ? 1 : 0,
                  node.castsSun ? 1 : 0, node.foliage ? 1 : 0, node.closed ? 1 : 0, double(node.swayOn),
                  double(node.swayBase), double(node.swayAmount));
    item.key = settings;
    items.push_back(std::move(item));
  }
  batches_ = groupIntoBatches(items);
  for (std::size_t b = 0; b < batches_.size(); ++b)
    for (const std::size_t n : batches_[b]) nodes_[n].batch = b;
  prepareCulling();
}

// The boxes that tell a frame what it may skip, for every batch and part there is.
void Scene::prepareCulling() {
  std::vector<ViewCulling::Bounds> batchBoxes(batches_.size()), partBoxes;
  for (const auto& node : nodes_) {
    partBoxes.push_back(boundsOf(node));
    auto& box = batchBoxes[node.batch];
    const auto& part = partBoxes.back();
    for (int i = 0; i < 3; ++i) box.lo[i] = std::min(box.lo[i], part.lo[i]), box.hi[i] = std::max(box.hi[i], part.hi[i]);
    box.world = part.world;
    box.swayReach = std::max(box.swayReach, part.swayReach);
  }
  batchBoxes_ = batchBoxes;
  culling_ = ViewCulling(std::move(batchBoxes), std::move(partBoxes), openingsOf(room_));
  partDrawn_.assign(nodes_.size(), 1);
  batchesInView_.assign(batches_.size(), {});
  partsInView_.assign(nodes_.size(), {});
}

// A part's box in its model space, and how far its swaying can carry a vertex per unit of wind
// (the object program's bend and flutter at their largest).
ViewCulling::Bounds Scene::boundsOf(const Node& node) const {
  ViewCulling::Bounds box{node.boxMin, node.boxMax, node.world, 0};
  if (node.swayOn > 0.5f) {
    const double height = std::max(std::fabs(node.boxMin[1]), std::fabs(node.boxMax[1])) + std::fabs(node.swayBase);
    box.swayReach = height * std::fabs(node.swayAmount) + 0.11;
  }
  return box;
}

// ---------------------------------------------------------------------------------------------
// GPU objects

void Scene::buildGpu() {
  sunMapDrawnFrom_.clear();
  auto g = std::make_unique<Gpu>();
  using namespace shaders;
  // Made together, so that their compiles overlap where the driver allows.
  auto programs = gpu::makePrograms({
      {"object", programText({common, object_vertex}), programText({common, lighting, object_fragment})},
      {"lamp depth", programText({world_position_vertex}), programText({common, lamp_depth_fragment})},
      {"sun depth", programText({sun_depth_vertex}), programText({common, sun_depth_fragment})},
      {"palette", programText({palette_vertex}), programText({dither, palette_fragment})},
      {"flat", programText({flat_vertex}), programText({flat_fragment})},
      {"sky", programText({world_position_vertex}), programText({dither, sky_fragment})},
      {"cat", programText({common, cat_vertex}), programText({common, lighting, cat_fragment})},
  });
  g->object = std::move(programs[0]);
  g->lampDepth = std::move(programs[1]);
  g->sunDepth = std::move(programs[2]);
  g->palette = std::move(programs[3]);
  g->flat = std::move(programs[4]);
  g->sky = std::move(programs[5]);
  g->cat = std::move(programs[6]);
  catMesh_.buildGpu();
  std::vector<std::size_t> starts;
  for (const auto& batch : batches_) {
    std::vector<const MeshData*> parts;
    for (const std::size_t n : batch) parts.push_back(&meshData_[nodes_[n].mesh]);
    g->meshes.emplace_back("batch " + std::to_string(g->meshes.size()), mergeMeshes(parts, &starts));
    for (std::size_t k = 0; k < batch.size(); ++k)
      nodes_[batch[k]].firstIndex = starts[k], nodes_[batch[k]].indexCount = starts[k + 1] - starts[k];
  }
  g->dome = gpu::Mesh("sky dome", skySphere_);
  for (const auto& colour : particles_.leafColours())
    g->leaves.emplace_back("leaves " + colour, leafQuad_, particles_.leafCapacity());
  g->rain = gpu::InstancedMesh("rain", rainQuad_, precipKind(Precip::rain).count);
  g->snow = gpu::InstancedMesh("snow", snowQuad_, precipKind(Precip::snow).count);
  MeshData triangle;
  for (const auto& [x, y] : {std::pair{-1.f, -1.f}, {3.f, -1.f}, {-1.f, 3.f}})
    triangle.vertices.insert(triangle.vertices.end(), {x, y, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0});
  g->screenTriangle = gpu::Mesh("screen triangle", triangle);
  for (const auto& t : textures_) uploadLayerTexture(*g, t);
  g->lut = gpu::Texture("colour table", int(palette_.bases.size()), 4, lut_.data());
  const auto [w, h] = lens_.internal;
  g->gbuffer = gpu::Target("g-buffer", w, h);
  drawn_.valid = false;  // a new G-buffer holds nothing to keep
  g->idMask = gpu::Target("id mask", w, h);
  if (offscreen_) g->screen = gpu::Target("screen", w, h);
  // A map is made when it can show: the sun's when the sun gives light (drawSunMap), a lamp's
  // when the lamp is on (drawLampMap); until then a one-texel map holds its texture unit.
  g->sunMap = gpu::MapTexture(gpu::MapTexture::Kind::flat, 1);
  for (auto& cube : g->lampMaps) cube = gpu::MapTexture(gpu::MapTexture::Kind::cube, 1);
  // Maps hold "nothing near" until drawn, so an undrawn map shadows nothing.
  glClearColor(1, 1, 1, 1);
  for (auto& cube : g->lampMaps)
    for (int f = 0; f < 6; ++f) g->mapPass.bind(cube, f), glClear(GL_COLOR_BUFFER_BIT);
  g->mapPass.bind(g->sunMap, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  g->mapPass.end();
  // A frame that keeps pixels clears only its rects; a driver may build its way of clearing part
  // of a target when first asked, which is better done now than in the middle of the frames.
  g->gbuffer.bindForDrawing();
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  gpu_ = std::move(g);
  particlesChanged_ = true;
  ++version_;
}

void Scene::uploadLayerTexture(Gpu& g, const TextureSource& t) {
  const LayerTexels texels = layerTexels(t.width, t.height, t.rgba);
  g.textures.emplace_back(t.label, texels.width, texels.height, texels.rgba.data());
}

void Scene::contextLost() {
  // Calls on a lost context do nothing, so releasing the objects now is safe and nothing of
  // the dead context is touched after it is restored.
  gpu_.reset();
  catMesh_.releaseGpu();
}

void Scene::contextRestored() {
  buildGpu();
  lampMapsDrawn_ = false;
  sunMapPending_ = sky_.has_value();
}

void Scene::uploadLut() {
  if (gpu_) gpu_->lut.update(int(palette_.bases.size()), 4, lut_.data());
}

// ---------------------------------------------------------------------------------------------
// Uniforms

void Scene::uploadShared(gpu::Program& p) {
  if (p.uploaded == version_) return;
  p.uploaded = version_;
  const auto& s = shared_;
  gpu::set(p, U::viewMatrix, view_);
  gpu::set(p, U::projectionMatrix, projection_);
  gpu::set(p, U::cameraPosition, cameraPosition_);
  gpu::set(p, U::ambient, s.ambient);
  gpu::set(p, U::wrap, float(palette_.lighting.wrap));
  gpu::set(p, U::blocked, float(palette_.lighting.blocked));
  gpu::set(p, U::normalBias, 0.3f);
  gpu::set(p, U::lampFar, float(kLampShadowFar));
  gpu::set(p, U::lampEpsilon, 0.5f);
  float lamps[9], on[3], power[3], reach[3];
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 3; ++c) lamps[i * 3 + c] = float(slots_[i].position[c]);
    on[i] = slots_[i].on ? 1.f : 0.f;
    power[i] = float(slots_[i].power);
    reach[i] = float(slots_[i].reach);
  }
  gpu::setVec3s(p, U::lamps, lamps, 3);
  gpu::setFloats(p, U::lampOn, on, 3);
  gpu::setFloats(p, U::lampPower, power, 3);
  gpu::setFloats(p, U::lampReach, reach, 3);
  gpu::set(p, U::sunPower, s.sunPower);
  gpu::set(p, U::sunDir, s.sunDir);
  gpu::set(p, U::sunMatrix, s.sunMatrix);
  gpu::set(p, U::sunBias, 0.002f);
  gpu::set(p, U::shadeOn, s.shadeOn);
  gpu::set(p, U::shadeMin, s.shadeMin);
  gpu::set(p, U::shadeMax, s.shadeMax);
  gpu::set(p, U::shadeInto, s.shadeInto);
  gpu::set(p, U::shadeFrom, s.shadeFrom);
  gpu::set(p, U::shadeDepth, s.shadeDepth);
  gpu::set(p, U::shadeLip, s.shadeLip);
  gpu::set(p, U::wind, s.wind);
  gpu::set(p, U::flutter, s.flutter);
  gpu::set(p, U::gust, s.gust);
  gpu::set(p, U::blobOn, s.blobOn ? 1.f : 0.f);
  gpu::set(p, U::blobCenter, s.blobCenter);
  gpu::set(p, U::blobDir, s.blobDir);
  gpu::set(p, U::blobSide, s.blobSide);
  gpu::set(p, U::blobA, s.blobA);
  gpu::set(p, U::blobB, s.blobB);
  gpu::set(p, U::blobBand, s.blobBand);
  gpu::set(p, U::playerOn, s.playerOn ? 1.f : 0.f);
  gpu::set(p, U::playerCenter, s.playerCenter);
  gpu::set(p, U::playerDir, s.playerDir);
  gpu::set(p, U::playerSide, s.playerSide);
  gpu::set(p, U::playerA, s.playerA);
  gpu::set(p, U::playerB, s.playerB);
  gpu::set(p, U::litWindow, s.litWindow);
  gpu::set(p, U::glassIndex, s.glassIndex);
  gpu::set(p, U::windowClock, s.windowClock);
  gpu::set(p, U::windowShare, s.windowShare);
  // The palette pass.
  gpu::set(p, U::resolution, float(lens_.internal.width), float(lens_.internal.height));
  gpu::set(p, U::bases, float(palette_.bases.size()));
  gpu::set(p, U::edge, float(palette_.lighting.edge));
  gpu::set(p, U::soft, s.soft);
  gpu::set(p, U::deep, s.deepIndex);
  gpu::set(p, U::deepBelow, s.deepBelow);
  gpu::set(p, U::fog, s.fog);
  gpu::set(p, U::fogIndex, s.fogIndex);
}

// ---------------------------------------------------------------------------------------------
// Environment, sky, season, weather

void Scene::setEnv(const Environment& env) {
  bool anyOn = false;
  for (const auto& id : lightIds_)
    if (const bool* on = env.lights.find(id); on && *on) anyOn = true;
  darkNight_ = env.time == DayStage::night && !anyOn;

  ColourOverrides colours = seasonColours_;
  for (const auto& [name, hex] : weatherColours_) colours[name] = hex;
  LutKey key{env.time, darkNight_, colours};
  if (!lutKey_ || !(*lutKey_ == key)) {
    lut_ = buildColourTable(palette_, env.time, colours, darkNight_ ? 0.65 : 1);
    ++redraws_.colourTables;
    lutKey_ = std::move(key);
    uploadLut();
  }
  shared_.deepBelow = darkNight_ ? 0.1f : 0.7f;
  const double cover = weather_ ? weather_->cover : 0;
  shared_.ambient = float((darkNight_ ? 0.2 : palette_.time(env.time).ambient) * (1 - 0.25 * cover));
  for (std::size_t i = 0; i < lightIds_.size(); ++i) {
    const bool* on = env.lights.find(lightIds_[i]);
    slots_[i].on = on && *on;
  }
  stage_ = env.time;
  tokens_ = environmentTokens(room_, env);
  rebindFaces();
  ++version_;
  // The first lamp maps wait for the first picture (render), which draws them for the lamps on
  // by then; later switches follow at once.
  if (lampMapsDrawn_) followLamps();
  updateSun();
}

void Scene::rebindFaces() {
  for (auto& node : nodes_) {
    if (node.part->face.variants.empty()) continue;
    const Layers& layers = chooseLayers(node.part->face, tokens_);
    node.layerCount = int(layers.size());
    for (int i = 0; i < 3; ++i) node.layers[i] = textureFor(layers[std::min<std::size_t>(i, layers.size() - 1)]);
  }
}

void Scene::updateSun() {
  if (!sky_) return;
  const Vec3 d = normalize(sky_->sun.dir);
  const double fade = clamp01((sky_->sun.altitude + 1) / 6);
  const double dimming = weather_ ? weather_->cover * cloudFactor(weather_->clouds) : 0;
  shared_.sunDir = toRenderer(d);
  shared_.sunPower = float(palette_.time(stage_).sun.power * fade * (1 - dimming));
  keptSunDir_ = d;
  ++version_;
  // Drawn with the next picture, so that settings applied one after another draw it once; asked
  // for only when it would come out different now, so that a door that starts to swing after
  // this is left to the redraw when it stops.
  if (gpu_ && sunMapInputs() != sunMapDrawnFrom_) sunMapPending_ = true;
}

void Scene::setSky(const SkyState& sky) {
  const bool first = !sky_;
  sky_ = sky;
  if (first || distance(normalize(sky.sun.dir), keptSunDir_) > kShadowStep) updateSun();
}

void Scene::setSeason(const Season* season, const Environment& env) {
  seasonColours_.clear();
  if (season)
    for (const auto& [name, hex] : season->colors) seasonColours_[name] = hex;
  falling_ = season ? season->falling : 0;
  const float density = float(season ? season->density : 1);
  for (auto& node : nodes_)
    if (node.foliage && node.density != density) {
      node.density = density;
      // Thinned leaves let the sun through: the sun map follows them.
      sunMapPending_ = sky_.has_value();
    }
  setEnv(env);
}

void Scene::setWeather(const WeatherRecord& w, const Environment& env) {
  shared_.fog = float(w.fog);
  weather_ = w;
  ++version_;
  const double snow = std::round(w.snowCover * 10) / 10;
  const bool raining = w.precip == Precip::rain;
  char key[96];
  std::snprintf(key, sizeof key, "%g:%d:%g:%s", snow, raining ? 1 : 0, std::round(w.cover * 20), cloudWord(w.clouds));
  if (weatherKey_ == key) return;
  weatherKey_ = key;
  weatherColours_.clear();
  auto base = [&](const char* name) -> const BaseColour* {
    auto i = palette_.indexOf(name);
    return i ? &palette_.bases[*i] : nullptr;
  };
  if (raining)
    for (const char* name : {"pave", "asphalt"})
      if (const auto* b = base(name)) weatherColours_[name] = mixHex(b->hex, "#2e2c34", 0.3);
  if (snow > 0)
    for (const char* name : {"roof", "roofEdge", "pave", "asphalt"})
      if (const auto* b = base(name)) weatherColours_[name] = mixHex(b->hex, "#f6f8ff", snow);
  setEnv(env);
}

// ---------------------------------------------------------------------------------------------
// Clock, wind, the viewer's shadow

void Scene::setWind(const Vec3& windRoom, double t) {
  wind_ = windRoom;
  shared_.wind = toRenderer(windRoom);
  const double tau = 2 * kPi;
  shared_.flutter = {std::fmod(7 * t, tau), std::fmod(5.3 * t, tau), std::fmod(6.1 * t, tau)};
  shared_.gust = float(std::fmod(1.3 * t, tau));
  ++version_;
}

void Scene::tickClock(std::int64_t instantMs, double solarHour) {
  // The hands move once a second: the local time (a call out to the page's clock in the browser)
  // is read and the dials set only when the whole second changes.
  const std::time_t seconds = static_cast<std::time_t>(std::floor(double(instantMs) / 1000));
  if (!dialSecond_ || *dialSecond_ != seconds) setDials(seconds);
  shared_.windowClock = float(std::fmod(double(instantMs) / 60000, 10080));
  const int hour = int(std::floor(solarHour));
  shared_.windowShare = float(hour >= 0 && hour < 24 ? kShareByHour[hour] : 0.5);
  ++version_;
}

void Scene::setDials(std::time_t seconds) {
  dialSecond_ = seconds;
  std::tm local{};
  localtime_r(&seconds, &local);
  const double H = local.tm_hour, M = local.tm_min, S = local.tm_sec;
  for (auto& node : nodes_) {
    const auto* box = std::get_if<RoundedShape>(&node.part->shape);
    if (node.world || !box || !box->dial) continue;
    double f = 0;
    switch (box->dial->hand) {
      case DialHand::second: f = S / 60; break;
      case DialHand::minute: f = (M + S / 60) / 60; break;
      case DialHand::hour: f = (std::fmod(H, 12) + M / 60) / 12; break;
    }
    const Vec3 pivot = toRenderer(box->dial->pivot);
    setNodeTransform(node, translation(pivot) * rotation(toRenderer(box->dial->axis), -f * 2 * kPi) * translation(-pivot));
  }
}

// The blob is strongest with the cat on its ground and gone once it has risen most of `fade`.
void Scene::setCat(const CatModel* model, const ShadowTuning* shadow) {
  catMesh_.update(model);
  auto& s = shared_;
  const Shared before = s;
  s.blobOn = false;
  if (model && shadow) {
    const double lift = std::max(0.0, model->ground - model->shadow.center[1]);
    const double presence = 1 - std::min(1.0, lift / shadow->fade);
    s.soft = float(shadow->soft);
    if (presence >= 0.15) {
      s.blobOn = true;
      s.blobCenter = toRenderer({model->shadow.center[0], model->ground, model->shadow.center[2]});
      s.blobDir = toRenderer(model->shadow.dir);
      s.blobSide = toRenderer(model->shadow.side);
      s.blobA = float(shadow->length * (0.6 + 0.4 * presence));
      s.blobB = float(shadow->width * (0.6 + 0.4 * presence));
      s.blobBand = float(shadow->band);
    }
  }
  if (s.blobOn != before.blobOn || s.soft != before.soft || s.blobCenter != before.blobCenter ||
      s.blobDir != before.blobDir || s.blobSide != before.blobSide || s.blobA != before.blobA || s.blobB != before.blobB ||
      s.blobBand != before.blobBand)
    ++version_;
}

void Scene::setPlayerShadow(const std::optional<PlayerShadow>& v) {
  shared_.playerOn = v.has_value();
  if (v) {
    shared_.playerCenter = toRenderer({v->center[0], v->floor, v->center[1]});
    shared_.playerDir = toRenderer({v->dir[0], 0, v->dir[1]});
    shared_.playerSide = toRenderer({-v->dir[1], 0, v->dir[0]});
    shared_.playerA = float(v->a);
    shared_.playerB = float(v->b);
  }
  ++version_;
}

// ---------------------------------------------------------------------------------------------
// Leaves and precipitation

void Scene::tickLeaves(double dt) {
  const Precip kind = weather_ ? weather_->precip : Precip::none;
  const double intensity = weather_ ? weather_->intensity : 0;
  particles_.step(dt, wind_, falling_, kind, intensity, sharedRandom());
  dome_.drift(wind_, dt);
  particlesChanged_ = true;
}

void Scene::clearLeaves() {
  particles_.clear();
  dome_.still();
  particlesChanged_ = true;
}

// ---------------------------------------------------------------------------------------------
// View and size

Vec3 Scene::setView(const Pose& pose) {
  pose_ = pose;
  const Mat4 world = cameraTransform(pose);
  view_ = inverse(world);
  cameraPosition_ = {world[12], world[13], world[14]};
  ++version_;
  return cameraRoomPosition(pose);
}

void Scene::setOptics(double fov, bool centred) {
  lens_.fov = fov;
  lens_.centred = centred;
  setProjection();
}

// The near plane's farthest corner from the camera comes with the projection.
void Scene::setProjection() {
  projection_ = projectionOf(lens_);
  const Mat4 back = inverse(projection_);
  nearReach_ = 0;
  for (const double x : {-1.0, 1.0})
    for (const double y : {-1.0, 1.0}) {
      const Vec4 v = transformVec4(back, {x, y, -1, 1});
      nearReach_ = std::max(nearReach_, length(Vec3{v[0], v[1], v[2]}) / std::fabs(v[3]));
    }
  ++version_;
}

void Scene::resize(int width, int height) {
  if (width < 1 || height < 1) throw Error("an image needs at least one pixel each way");
  if (lens_.internal == ImageSize{width, height}) return;
  lens_.internal = {width, height};
  if (gpu_) {
    gpu_->gbuffer.resize(width, height);
    gpu_->idMask.resize(width, height);
    if (offscreen_) gpu_->screen.resize(width, height);
  }
  setProjection();
}

double Scene::maxPitch() const { return radians(maxPitchOf(room_)); }

// ---------------------------------------------------------------------------------------------
// Drawing

void Scene::drawGbufferInto(GLuint framebuffer, int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 1, 1);
  glClearDepthf(1);
  culling_.begin(projection_ * view_, {width, height}, length(shared_.wind));
  ++frames_;
  findDamage();
  framed_ = true;
  drawsLast_ = 0;
  std::fill(partDrawn_.begin(), partDrawn_.end(), 0);
  catDrawn_ = false;
  // The scissor is on in every frame, the image's own rect in a whole one, so that a frame that
  // keeps pixels sets the same state as a whole one and the driver makes nothing new for it.
  glEnable(GL_SCISSOR_TEST);
  const PixelRect image{0, 0, width, height};
  if (damage_.whole()) ++redraws_.wholeFrames;
  for (const PixelRect& rect : damage_.whole() ? std::span<const PixelRect>(&image, 1) : damage_.rects()) {
    // Each rect is cleared and drawn again from everything that can reach into it, in the order
    // of a whole frame, so its pixels come out as a whole frame's would.
    scissorTo(rect);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawParts(rect, !damage_.whole());
  }
  glDisable(GL_SCISSOR_TEST);
  // Over every pixel still at the far depth, the kept ones too: those are sky, and the sky moves.
  drawSky();
  rememberDrawn();
}

// The parts, the cat and the particles into `within`, the rect the scissor is set to; with
// `only`, what cannot reach into it is left out.
void Scene::drawParts(const PixelRect& within, bool only) {
  auto& g = *gpu_;
  auto& p = g.object;
  p.use();
  uploadShared(p);
  for (int i = 0; i < 3; ++i) g.lampMaps[i].bindColour(3 + i);
  g.sunMap.bindColour(6);
  // Neighbouring batches mostly share their placement, settings and some textures: only what
  // changes is set.
  const Node* last = nullptr;
  int bound[3] = {-1, -1, -1};
  const auto& clip = culling_.worldClip();
  const PixelRect* scissor = &within;  // what the scissor is set to
  bool culling = false;
  // The part builders' ellipsoids wind counter-clockwise seen from outside.
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  const PixelRect worldRect = clip ? intersection(within, *clip) : within;
  for (std::size_t b = 0; b < batches_.size(); ++b) {
    const Node& node = nodes_[batches_[b].front()];
    if (!node.visible) continue;
    const InView& seen = batchInView(b);
    if (!seen.shows || (only && seen.rect && !overlaps(*seen.rect, within))) continue;
    // World batches are clipped to the openings, and to the rect being drawn.
    const PixelRect* wanted = node.world ? &worldRect : &within;
    if (wanted->empty()) continue;
    if (wanted != scissor) {
      scissorTo(*wanted);
      scissor = wanted;
    }
    if (!last || node.model != last->model) {
      gpu::set(p, U::modelMatrix, node.model);
      gpu::setMat3(p, U::normalWorld, node.normal);
    }
    if (!last || node.density != last->density) gpu::set(p, U::density, node.density);
    if (!last || node.swayOn != last->swayOn) gpu::set(p, U::swayOn, node.swayOn);
    if (!last || node.swayBase != last->swayBase) gpu::set(p, U::swayBase, node.swayBase);
    if (!last || node.swayAmount != last->swayAmount) gpu::set(p, U::swayAmount, node.swayAmount);
    if (!last || node.layerCount != last->layerCount) gpu::set(p, U::layerCount, float(node.layerCount));
    // The program reads only the first `layerCount` layers, so the units after them may keep
    // the layer they hold; but a layer they must hold, since the driver may make a variant of
    // the program for whatever kind of texture is bound to each unit it samples.
    for (int i = 0; i < 3; ++i)
      if (bound[i] < 0 || (i < node.layerCount && bound[i] != node.layers[i])) g.textures[bound[i] = node.layers[i]].bind(i);
    last = &node;
    const bool cull = cullsFarHalves(node);
    if (cull != culling) {
      culling = cull;
      if (cull) glEnable(GL_CULL_FACE);
      else glDisable(GL_CULL_FACE);
    }
    drawBatchInView(b, only ? &within : nullptr);
  }
  if (culling) glDisable(GL_CULL_FACE);
  if (scissor != &within) scissorTo(within);
  if (catMesh_.shown() > 0) {
    const auto rect = only ? culling_.boxRect(catMesh_.extent().lo, catMesh_.extent().hi) : std::nullopt;
    if (!rect || overlaps(*rect, within)) {
      g.cat.use();
      uploadShared(g.cat);
      catMesh_.draw(g.cat, cameraPosition_, nearReach_, focalLength(lens_.base.width, lens_.fov));
      catDrawn_ = true;
    }
  }
  drawParticles();
}

// ---------------------------------------------------------------------------------------------
// What a frame draws again

namespace {

// What the G-buffer's lighting reads alike on every pixel: a change redraws the whole image.
// The wind, the window clock and the blob are left out; they move parts of it only.
bool sameLighting(const auto& a, const auto& b) {
  return a.ambient == b.ambient && a.sunPower == b.sunPower && a.sunDir == b.sunDir && a.sunMatrix == b.sunMatrix &&
         a.playerOn == b.playerOn && a.playerCenter == b.playerCenter && a.playerDir == b.playerDir &&
         a.playerSide == b.playerSide && a.playerA == b.playerA && a.playerB == b.playerB && a.shadeOn == b.shadeOn &&
         a.shadeFrom == b.shadeFrom && a.shadeDepth == b.shadeDepth && a.shadeLip == b.shadeLip &&
         a.shadeMin == b.shadeMin && a.shadeMax == b.shadeMax && a.shadeInto == b.shadeInto &&
         a.litWindow == b.litWindow && a.glassIndex == b.glassIndex;
}

bool sameBlob(const auto& a, const auto& b) {
  return a.blobOn == b.blobOn && (!a.blobOn || (a.blobCenter == b.blobCenter && a.blobDir == b.blobDir &&
                                                a.blobSide == b.blobSide && a.blobA == b.blobA && a.blobB == b.blobB &&
                                                a.blobBand == b.blobBand));
}

// The points the blob darkens: within its band of height and its ellipse across.
Aabb blobExtent(const auto& s) {
  Aabb box;
  const double r = std::max(s.blobA, s.blobB);
  box.add(s.blobCenter - Vec3{r, double(s.blobBand), r});
  box.add(s.blobCenter + Vec3{r, double(s.blobBand), r});
  return box;
}

}  // namespace

bool Scene::followsWindowClock(const Node& node) {
  if (shared_.litWindow < 0) return false;
  for (std::size_t t = windowTexture_.size(); t < textures_.size(); ++t) {
    const auto& rgba = textures_[t].rgba;
    bool lit = false;
    for (std::size_t i = 0; i + 3 < rgba.size() && !lit; i += 4) lit = rgba[i] == shared_.litWindow && rgba[i + 1] > 0;
    windowTexture_.push_back(lit);
  }
  for (int i = 0; i < node.layerCount && i < 3; ++i)
    if (windowTexture_[std::size_t(node.layers[i])]) return true;
  return false;
}

// Compares this frame's inputs with the last drawn frame's. The whole image is drawn again when
// what every pixel reads changed (the view, the lighting, a shadow map, the image) or when a
// change cannot be bounded on screen; otherwise the rects around the parts that moved, turned,
// swayed or ticked, the cat and its blob, the room's falling leaves and, for whatever changed
// outside, the openings.
void Scene::findDamage() {
  damage_.begin(lens_.internal);
  const Drawn& d = drawn_;
  if (!d.valid || d.size != lens_.internal || d.view != view_ || d.projection != projection_ ||
      !sameLighting(d.shared, shared_) || d.slots != slots_ || d.maps != mapsDrawn_ || d.nodes.size() != nodes_.size()) {
    damage_.wholeImage();
    return;
  }
  const double wind = std::max(length(d.shared.wind), length(shared_.wind));
  const bool swaying = wind > 0 && (d.shared.wind != shared_.wind || d.shared.flutter != shared_.flutter ||
                                    d.shared.gust != shared_.gust);
  const bool ticking = d.shared.windowClock != shared_.windowClock || d.shared.windowShare != shared_.windowShare;
  bool outside = ticking;  // the houses' lit windows
  const auto& clip = culling_.worldClip();
  // What lies wholly outside the room, such as a tree beyond the window, shows only through the
  // openings.
  const auto addSeen = [&](const std::optional<PixelRect>& rect, const auto& beyond) {
    if (rect && clip && beyond()) damage_.add(intersection(*rect, *clip));
    else damage_.add(rect);
  };
  for (std::size_t n = 0; n < nodes_.size() && !damage_.whole(); ++n) {
    const Node& node = nodes_[n];
    const DrawnNode& was = d.nodes[n];
    const bool changed = was.model != node.model || was.visible != node.visible || was.layers != node.layers ||
                         was.layerCount != node.layerCount || was.density != node.density;
    const bool moves = (swaying && node.swayOn > 0.5f) || (ticking && !node.world && followsWindowClock(node));
    if (!changed && !moves) continue;
    if (node.world) {
      outside = true;
      continue;
    }
    const auto add = [&](const Mat4& model) {
      addSeen(culling_.partRect(n, model, wind), [&] { return culling_.partOutside(n, model, wind, cameraPosition_); });
    };
    if (changed && was.visible) add(was.model);
    if (node.visible) add(node.model);
  }
  const auto addBox = [&](const Aabb& box) {
    if (box.empty()) return;
    addSeen(culling_.boxRect(box.lo, box.hi),
            [&] { return culling_.beyondOpenings(box.lo, box.hi, identity(), cameraPosition_); });
  };
  addBox(d.cat);
  addBox(catMesh_.extent());
  if (!sameBlob(d.shared, shared_))
    for (const Shared* s : std::array<const Shared*, 2>{&d.shared, &shared_})
      if (s->blobOn) addBox(blobExtent(*s));
  if (particlesChanged_) {
    addBox(d.leaves);
    addBox(particles_.indoorExtent());
    outside = outside || d.outdoors || particles_.outdoors();
  }
  // The world outside shows only through the openings.
  if (outside) damage_.add(clip);
  damage_.settle();
}

void Scene::rememberDrawn() {
  Drawn& d = drawn_;
  d.valid = true;
  d.size = lens_.internal;
  d.view = view_;
  d.projection = projection_;
  d.shared = shared_;
  d.slots = slots_;
  d.maps = mapsDrawn_;
  d.nodes.resize(nodes_.size());
  for (std::size_t n = 0; n < nodes_.size(); ++n) {
    const Node& node = nodes_[n];
    d.nodes[n] = {node.model, node.layers, node.layerCount, node.density, node.visible};
  }
  d.cat = catMesh_.extent();
  d.leaves = particles_.indoorExtent();
  d.outdoors = particles_.outdoors();
}

// Whether a batch of closed parts can be drawn without the halves that face away: not when the
// camera's near plane may reach into its box (the inside would show), grown by how far the wind
// can carry its vertices.
bool Scene::cullsFarHalves(const Node& node) const {
  if (!node.closed) return false;
  const auto& box = batchBoxes_[node.batch];
  const Vec3 eye = transformPoint(node.inverseModel, cameraPosition_);
  const double margin = nearReach_ + box.swayReach * length(shared_.wind) + 1;
  for (int i = 0; i < 3; ++i)
    if (eye[i] < box.lo[i] - margin || eye[i] > box.hi[i] + margin) return true;
  return false;
}

// Whether a batch or part can show this frame and the pixels it can cover, found once a frame
// however many rects ask.
const Scene::InView& Scene::batchInView(std::size_t b) {
  InView& v = batchesInView_[b];
  if (v.frame != frames_) {
    const Mat4& model = nodes_[batches_[b].front()].model;
    v = {frames_, culling_.draws(b, model), culling_.batchRect(b, model, length(shared_.wind))};
  }
  return v;
}

const Scene::InView& Scene::partInView(std::size_t n, const Mat4& model) {
  InView& v = partsInView_[n];
  if (v.frame != frames_) v = {frames_, culling_.drawsPart(n, model), culling_.partRect(n, model, length(shared_.wind))};
  return v;
}

// A batch in view draws the runs of its parts that are in view too (a street of trees where only
// some show through the window), and that reach into `within` when it is given; one draw when
// they all are.
void Scene::drawBatchInView(std::size_t b, const PixelRect* within) {
  const auto& batch = batches_[b];
  const Mat4& model = nodes_[batch.front()].model;
  std::size_t first = 0, count = 0;
  bool all = true;
  for (const std::size_t n : batch) {
    const Node& part = nodes_[n];
    bool shown = true;
    if (batch.size() > 1) {
      const InView& seen = partInView(n, model);
      shown = seen.shows && (!within || !seen.rect || overlaps(*seen.rect, *within));
    }
    if (!shown) {
      all = false;
      continue;
    }
    partDrawn_[n] = 1;
    if (count && part.firstIndex == first + count) {
      count += part.indexCount;
      continue;
    }
    if (count) gpu_->meshes[b].drawRange(first, count), ++drawsLast_;
    first = part.firstIndex, count = part.indexCount;
  }
  if (all) gpu_->meshes[b].draw(), ++drawsLast_;
  else if (count) gpu_->meshes[b].drawRange(first, count), ++drawsLast_;
}

// Behind everything: the dome writes no depth and shows only where nothing nearer was drawn.
// Drawn last against the depth of the rest, it gives the picture of drawing it first with
// everything over it (nothing stands beyond its radius), while its program runs only on the
// pixels that show sky: through the window, a small share of the frame.
void Scene::drawSky() {
  auto& p = gpu_->sky;
  if (sky_) dome_.update(&*sky_, palette_.time(stage_).stars, cameraPosition_, weather_ ? &*weather_ : nullptr);
  else dome_.update(nullptr, false, cameraPosition_, nullptr);
  const SkyUniforms& u = dome_.uniforms();
  glDepthMask(GL_FALSE);
  p.use();
  uploadShared(p);
  gpu::set(p, U::modelMatrix, translation(u.position));
  gpu::set(p, U::skyTop, u.top);
  gpu::set(p, U::skyHigh, u.high);
  gpu::set(p, U::skyMid, u.mid);
  gpu::set(p, U::skyHaze, u.haze);
  gpu::set(p, U::skyLow, u.low);
  gpu::set(p, U::skySun, u.sun);
  gpu::set(p, U::skyMoon, u.moon);
  gpu::set(p, U::skyStar, u.star);
  gpu::set(p, U::cloud, u.cloud);
  gpu::set(p, U::cloudShade, u.cloudShade);
  gpu::set(p, U::cloudDark, u.cloudDark);
  gpu::set(p, U::sunDir, u.sunDir);
  gpu::set(p, U::moonDir, u.moonDir);
  gpu::set(p, U::moonLit, u.moonLit);
  gpu::set(p, U::stars, u.stars);
  gpu::set(p, U::cover, u.cover);
  gpu::set(p, U::cloudType, u.cloudType);
  gpu::set(p, U::cloudOffset, float(u.cloudOffset[0]), float(u.cloudOffset[1]));
  // The room is closed but for its openings, so the sky shows only within their rect, as the
  // world does: nothing to draw while they are off screen.
  const auto& clip = culling_.worldClip();
  skyDrawn_ = !clip || !clip->empty();
  if (!clip) {
    gpu_->dome.draw();
  } else if (skyDrawn_) {
    glEnable(GL_SCISSOR_TEST);
    scissorTo(*clip);
    gpu_->dome.draw();
    glDisable(GL_SCISSOR_TEST);
  }
  glDepthMask(GL_TRUE);
}

void Scene::drawParticles() {
  auto& g = *gpu_;
  if (particlesChanged_) {
    particlesChanged_ = false;
    for (std::size_t i = 0; i < g.leaves.size(); ++i)
      g.leaves[i].update(particles_.leafInstances(i), particles_.leafCount(i));
    g.rain.update(particles_.dropInstances(Precip::rain), particles_.dropCount(Precip::rain));
    g.snow.update(particles_.dropInstances(Precip::snow), particles_.dropCount(Precip::snow));
  }
  auto& p = g.flat;
  p.use();
  uploadShared(p);
  gpu::set(p, U::modelMatrix, identity());
  for (std::size_t i = 0; i < g.leaves.size(); ++i) {
    if (particles_.leafCount(i) == 0) continue;
    gpu::set(p, U::index, leafIndex_[i]);
    g.leaves[i].draw();
  }
  if (particles_.dropCount(Precip::rain) > 0) {
    gpu::set(p, U::index, rainIndex_);
    g.rain.draw();
  }
  if (particles_.dropCount(Precip::snow) > 0) {
    gpu::set(p, U::index, snowIndex_);
    g.snow.draw();
  }
}

void Scene::render() {
  if (!gpu_) return;
  if (!lampMapsDrawn_ && lutKey_) drawLampMaps();
  if (sunMapPending_) drawSunMap();
  auto& g = *gpu_;
  const auto [w, h] = lens_.internal;
  drawGbufferInto(g.gbuffer.framebuffer(), w, h);

  glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? g.screen.framebuffer() : 0);
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  auto& p = g.palette;
  p.use();
  uploadShared(p);
  g.gbuffer.bindColour(0);
  g.lut.bind(1);
  g.screenTriangle.draw();
  glBindVertexArray(0);
}

Image Scene::readScreen() const {
  Image image;
  if (!gpu_) return image;
  const auto [w, h] = lens_.internal;
  image.width = w;
  image.height = h;
  image.rgba.resize(std::size_t(w) * h * 4);
  std::vector<std::uint8_t> rows(image.rgba.size());
  glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? gpu_->screen.framebuffer() : 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  for (int y = 0; y < h; ++y)
    std::copy_n(&rows[std::size_t(h - 1 - y) * w * 4], std::size_t(w) * 4, &image.rgba[std::size_t(y) * w * 4]);
  return image;
}

SceneFigures Scene::figures() const {
  SceneFigures f;
  f.meshes = nodes_.size();
  std::map<std::string, std::size_t> byObject;
  for (const auto& node : nodes_) {
    if (!node.visible || (framed_ && !partDrawn_[&node - nodes_.data()])) continue;
    const std::size_t n = node.indexCount / 3;  // as drawn: without the triangles that cover nothing
    f.trianglesPerFrame += n;
    byObject[(node.world ? "world/" : "") + node.name] += n;
  }
  f.drawsPerFrame += framed_ ? drawsLast_ : std::count_if(batches_.begin(), batches_.end(), [&](const auto& batch) {
    return nodes_[batch.front()].visible;
  });
  // The cat: one draw for the ellipsoids, one for the ears.
  if (framed_ ? catDrawn_ : catMesh_.shown() > 0) {
    byObject["cat"] += catMesh_.triangles();
    f.trianglesPerFrame += catMesh_.triangles();
    f.drawsPerFrame += catMesh_.draws();
  }
  if (framed_) f.redrawnShare = damage_.share();
  f.trianglesByObject.assign(byObject.begin(), byObject.end());
  std::stable_sort(f.trianglesByObject.begin(), f.trianglesByObject.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  // The sky dome when it can show, the particles that are drawn, the palette pass.
  if (!framed_ || skyDrawn_) f.trianglesPerFrame += skySphere_.triangleCount(), ++f.drawsPerFrame;
  f.trianglesPerFrame += 1;
  ++f.drawsPerFrame;
  for (std::size_t i = 0; i < particles_.leafColours().size(); ++i)
    if (const int n = particles_.leafCount(i)) f.trianglesPerFrame += 2 * std::size_t(n), ++f.drawsPerFrame;
  for (Precip kind : {Precip::rain, Precip::snow})
    if (const int n = particles_.dropCount(kind)) f.trianglesPerFrame += 2 * std::size_t(n), ++f.drawsPerFrame;
  return f;
}

// ---------------------------------------------------------------------------------------------
// Shadow maps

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

// ---------------------------------------------------------------------------------------------
// Turning

void Scene::setNodeTransform(Node& node, const Mat4& transform) {
  node.model = transform;
  node.normal = normalMatrix(transform);
  node.inverseModel = inverse(transform);
}

void Scene::turnObjects(const std::vector<std::string>& ids, const Vec3& pivot, const Vec3& axis, double angle) {
  const Vec3 p = toRenderer(pivot);
  const Mat4 m = translation(p) * rotation(toRenderer(axis), angle) * translation(-p);
  for (auto& node : nodes_)
    if (!node.world && !node.prop && std::find(ids.begin(), ids.end(), node.name) != ids.end()) setNodeTransform(node, m);
}

// ---------------------------------------------------------------------------------------------
// Picking and locate

Scene::Ray Scene::rayThrough(double x, double y) const {
  const Mat4 unproject = inverse(projection_ * view_);
  const Vec3 nearPoint = projectPoint(unproject, {x, y, -1});
  const Vec3 farPoint = projectPoint(unproject, {x, y, 1});
  return {cameraPosition_, normalize(farPoint - nearPoint)};
}

std::optional<Scene::Hit> Scene::nearestHit(const Ray& ray, bool namedOnly) const {
  std::optional<Hit> best;
  for (const auto& node : nodes_) {
    if (!node.visible || node.world || node.prop || (namedOnly && node.name.empty())) continue;
    const Vec3 o = transformPoint(node.inverseModel, ray.origin);
    const Vec3 d = transformDirection(node.inverseModel, ray.dir);
    double t0, t1;
    if (!rayBox(o, d, node.boxMin, node.boxMax, t0, t1)) continue;
    if (best && t0 > best->distance) continue;
    const auto& mesh = meshData_[node.mesh];
    const std::size_t n = mesh.indices.empty() ? mesh.vertexCount() : mesh.indices.size();
    for (std::size_t i = 0; i + 2 < n; i += 3) {
      auto at = [&](std::size_t k) { return mesh.position(mesh.indices.empty() ? k : mesh.indices[k]); };
      const double t = rayTriangle(o, d, at(i), at(i + 1), at(i + 2));
      if (t > 0 && (!best || t < best->distance)) best = Hit{t, &node};
    }
  }
  return best;
}

std::optional<std::string> Scene::pick(double x, double y) const {
  auto hit = nearestHit(rayThrough(x, y), true);
  if (!hit) return std::nullopt;
  return hit->node->name;
}

std::optional<double> Scene::hitDistance(double x, double y) const {
  auto hit = nearestHit(rayThrough(x, y), true);
  if (!hit) return std::nullopt;
  return hit->distance;
}

std::optional<double> Scene::boxDistance(double x, double y, const Vec3& min, const Vec3& max) const {
  const Ray ray = rayThrough(x, y);
  const Vec3 a = toRenderer(min), b = toRenderer(max);
  Vec3 lo, hi;
  for (int i = 0; i < 3; ++i) lo[i] = std::min(a[i], b[i]), hi[i] = std::max(a[i], b[i]);
  double t0, t1;
  if (!rayBox(ray.origin, ray.dir, lo, hi, t0, t1)) return std::nullopt;
  return t0 >= 0 ? t0 : t1;
}

std::optional<Vec2> Scene::pointAt(double x, double y) const {
  const Ray ray = rayThrough(x, y);
  auto hit = nearestHit(ray, false);
  if (!hit || hit->distance >= 4000) return std::nullopt;
  const Vec3 room = toRenderer(ray.origin + ray.dir * hit->distance);
  return Vec2{room[0], room[2]};
}

FrameMeasure Scene::frame(const std::vector<Vec3>& points, const Pose& pose) const {
  return measureFrame(projection_, points, pose);
}

std::optional<ScreenPoint> Scene::locate(const std::string& id) {
  if (!gpu_) return std::nullopt;
  auto& g = *gpu_;
  const int w = lens_.internal.width, h = lens_.internal.height;
  g.idMask.bindForDrawing();
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Made when first asked for: no frame needs it, so start-up does not wait for its compiling.
  if (!g.mask.made())
    g.mask = gpu::Program("id mask", programText({shaders::world_position_vertex}), programText({shaders::mask_fragment}));
  auto& p = g.mask;
  p.use();
  p.uploaded = 0;
  gpu::set(p, U::viewMatrix, view_);
  gpu::set(p, U::projectionMatrix, projection_);
  for (const auto& node : nodes_) {
    if (!node.visible || node.name.empty()) continue;
    gpu::set(p, U::modelMatrix, node.model);
    gpu::set(p, U::colour, node.name == id ? Vec3{1, 1, 1} : Vec3{0, 0, 0});
    g.meshes[node.batch].drawRange(node.firstIndex, node.indexCount);
  }
  std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // white[r][c] with r counted from the top.
  std::vector<std::uint8_t> white(std::size_t(w) * h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) white[std::size_t(r) * w + c] = pixels[(std::size_t(h - 1 - r) * w + c) * 4] > 127;
  // Runs of white on each side, then the depth of each pixel is the shortest of its four runs.
  std::vector<int> left(white.size()), right(white.size()), up(white.size()), down(white.size());
  auto at = [&](int r, int c) { return std::size_t(r) * w + c; };
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) left[at(r, c)] = c > 0 && white[at(r, c - 1)] ? left[at(r, c - 1)] + 1 : 0;
    for (int c = w - 1; c >= 0; --c) right[at(r, c)] = c < w - 1 && white[at(r, c + 1)] ? right[at(r, c + 1)] + 1 : 0;
  }
  for (int c = 0; c < w; ++c) {
    for (int r = 0; r < h; ++r) up[at(r, c)] = r > 0 && white[at(r - 1, c)] ? up[at(r - 1, c)] + 1 : 0;
    for (int r = h - 1; r >= 0; --r) down[at(r, c)] = r < h - 1 && white[at(r + 1, c)] ? down[at(r + 1, c)] + 1 : 0;
  }
  int bestDepth = -1, bestR = 0, bestC = 0;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      if (!white[at(r, c)]) continue;
      const int d = std::min({left[at(r, c)], right[at(r, c)], up[at(r, c)], down[at(r, c)]});
      if (d > bestDepth) bestDepth = d, bestR = r, bestC = c;
    }
  if (bestDepth < 0) return std::nullopt;
  return ScreenPoint{(bestC + 0.5) / w * 2 - 1, 1 - (bestR + 0.5) / h * 2};
}

// ---------------------------------------------------------------------------------------------
// Props

int Scene::addProp(const RoomObject& object) {
  const std::size_t first = nodes_.size(), firstTexture = textures_.size();
  buildNodes(object, false, identity(), {});
  const int group = propGroups_++;
  for (std::size_t n = first; n < nodes_.size(); ++n) {
    Node& node = nodes_[n];
    node.prop = true;
    node.group = group;
    node.visible = false;
    node.castsLamp = node.castsSun = false;
    node.batch = batches_.size();
    batches_.push_back({n});
  }
  if (gpu_) {
    for (std::size_t t = firstTexture; t < textures_.size(); ++t) uploadLayerTexture(*gpu_, textures_[t]);
    for (std::size_t n = first; n < nodes_.size(); ++n) {
      std::vector<std::size_t> starts;
      gpu_->meshes.emplace_back("prop " + object.id, mergeMeshes({&meshData_[nodes_[n].mesh]}, &starts));
      nodes_[n].firstIndex = starts[0], nodes_[n].indexCount = starts[1] - starts[0];
    }
  }
  prepareCulling();
  return group;
}

void Scene::placeProp(int group, const Vec3& at, double yaw, bool shown) {
  const Mat4 m = translation(toRenderer(at)) * rotation({0, 1, 0}, yaw);
  for (auto& node : nodes_)
    if (node.prop && node.group == group) {
      node.visible = shown;
      if (shown && node.model != m) setNodeTransform(node, m);
    }
}

}  // namespace nook
