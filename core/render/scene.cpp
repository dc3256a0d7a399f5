#include "render/scene.hpp"

#include "render/scene_parts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>

#include "base/error.hpp"
#include "nook/shaders.hpp"
#include "render/draw_batches.hpp"
#include "render/layer_texels.hpp"

namespace nook {

using gpu::U;

using namespace scene_parts;

namespace {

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

// The scene's programs; buildGpu takes them in this order.
std::vector<gpu::ProgramSource> programSources() {
  using namespace shaders;
  return {
      {"object", programText({common, object_vertex}), programText({common, lighting, object_fragment})},
      {"lamp depth", programText({world_position_vertex}), programText({common, lamp_depth_fragment})},
      {"sun depth", programText({sun_depth_vertex}), programText({common, sun_depth_fragment})},
      {"palette", programText({palette_vertex}), programText({dither, palette_fragment})},
      {"flat", programText({flat_vertex}), programText({flat_fragment})},
      {"sky", programText({world_position_vertex}), programText({dither, sky_fragment})},
      {"cat", programText({common, cat_vertex}), programText({common, lighting, cat_fragment})},
      {"screen compare", programText({palette_vertex}), programText({screen_compare_fragment})},
  };
}

const char* cloudWord(CloudKind kind) {
  switch (kind) {
    case CloudKind::cumulus: return "cumulus";
    case CloudKind::stratus: return "stratus";
    case CloudKind::cirrus: return "cirrus";
    case CloudKind::storm: return "storm";
  }
  return "";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building

Scene::Scene(ImageSize base, const RoomDescription& room, const Palette& palette,
             const std::map<std::string, Image>& textures, bool offscreen, const WorldDescription* world)
    : programs_(programSources()),
      room_(room),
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
    if (const auto* e = std::get_if<EllipsoidsShape>(&part.shape); e && e->items.size() > 1) {
      node.pieces = e->items.size();
      node.pieceIndices = mesh.indices.size() / node.pieces;
    }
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
  // Each item of an ellipsoid part: the box of its own vertices, swaying as its part does.
  for (auto& node : nodes_) {
    node.firstPiece = partBoxes.size();
    const MeshData& mesh = meshData_[node.mesh];
    const std::size_t vertices = node.pieces ? mesh.vertexCount() / node.pieces : 0;
    for (std::size_t k = 0; k < node.pieces; ++k) {
      ViewCulling::Bounds box = partBoxes[&node - nodes_.data()];
      box.lo = {1e300, 1e300, 1e300}, box.hi = {-1e300, -1e300, -1e300};
      for (std::size_t v = k * vertices; v < (k + 1) * vertices; ++v) {
        const Vec3 p = mesh.position(v);
        for (int i = 0; i < 3; ++i) box.lo[i] = std::min(box.lo[i], p[i]), box.hi[i] = std::max(box.hi[i], p[i]);
      }
      partBoxes.push_back(box);
    }
  }
  partsInView_.assign(partBoxes.size(), {});
  culling_ = ViewCulling(std::move(batchBoxes), std::move(partBoxes), openingsOf(room_));
  partDrawn_.assign(nodes_.size(), 0);
  batchesInView_.assign(batches_.size(), {});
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
  // Made together, so that their compiles overlap where the driver allows: those the scene
  // issued when it was made, or (the context made good after a loss) issued now.
  auto programs = programs_.issued() ? programs_.finish() : gpu::makePrograms(programSources());
  g->object = std::move(programs[0]);
  g->lampDepth = std::move(programs[1]);
  g->sunDepth = std::move(programs[2]);
  g->palette = std::move(programs[3]);
  g->flat = std::move(programs[4]);
  g->sky = std::move(programs[5]);
  g->cat = std::move(programs[6]);
  g->screenCompare = std::move(programs[7]);
  g->screenCompare.use();
  gpu::set(g->screenCompare, U::fresh, 0);
  gpu::set(g->screenCompare, U::kept, 1);
  catMesh_.buildGpu();
  std::vector<std::size_t> starts;
  for (const auto& batch : batches_) {
    std::vector<const MeshData*> parts;
    for (const std::size_t n : batch) parts.push_back(&meshData_[nodes_[n].mesh]);
    g->meshes.emplace_back("batch " + std::to_string(g->meshes.size()), mergeMeshes(parts, &starts));
    for (std::size_t k = 0; k < batch.size(); ++k) setDrawRange(nodes_[batch[k]], starts[k], starts[k + 1]);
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
  g->screen = gpu::Target("screen", w, h, false);  // the palette pass tests no depth
  g->freshScreen = gpu::Target("fresh screen", w, h, false);
  g->screenChanged = gpu::Target("screen changed", 1, 1, false);
  screenDrawn_.reset();
  skyDrawnWith_.reset();
  presentPending_ = true;
  compareReady_ = false;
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

// Where a node's triangles lie in its batch's indices; its items are drawn one by one only while
// they keep their equal shares there (the merge leaves out triangles that cover nothing).
void Scene::setDrawRange(Node& node, std::size_t begin, std::size_t end) {
  node.firstIndex = begin;
  node.indexCount = end - begin;
  if (node.pieces && node.indexCount != node.pieces * node.pieceIndices) node.pieces = 0;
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
  ++lutVersion_;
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
  gpu::setFloats(p, U::windowLights, s.windowLights.data(), int(s.windowLights.size()));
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
  const int hour = int(std::floor(solarHour));
  shared_.windowLights = windowLights(float(std::fmod(double(instantMs) / 60000, 10080)),
                                      float(hour >= 0 && hour < 24 ? kShareByHour[hour] : 0.5));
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
    gpu_->screen.resize(width, height);
    gpu_->freshScreen.resize(width, height);
  }
  setProjection();
}

double Scene::maxPitch() const { return radians(maxPitchOf(room_)); }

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

}  // namespace nook
