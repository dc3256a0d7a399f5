// The scene's frame: the G-buffer pass, drawn again only around what changed since the last
// frame, the sky and the particles in it, the palette pass onto the screen, and the figures of
// what a frame drew.
#include "render/scene_parts.hpp"

#include <algorithm>
#include <cmath>

namespace nook {

using gpu::U;
using namespace scene_parts;

namespace {

// Index gaps up to this many are drawn through when runs of parts or items are drawn.
constexpr std::size_t kGapIndices = 3 * 256;

}  // namespace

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
    drawBatchInView(b, *wanted, only);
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
// The wind, the window lights and the blob are left out; they move parts of it only.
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
  const bool ticking = d.shared.windowLights != shared_.windowLights;  // a window turned on or off
  bool outside = ticking;  // the houses' lit windows
  const auto& clip = culling_.worldClip();
  // What lies wholly outside the room, such as a tree beyond the window, shows only through the
  // openings.
  const auto addSeen = [&](const std::optional<PixelRect>& rect, const auto& beyond) {
    if (rect && clip && beyond()) damage_.add(intersection(*rect, *clip));
    else damage_.add(rect);
  };
  // What belongs to the world outside shows only through the openings, wherever its rect lies;
  // one that cannot be bounded takes them all.
  const auto addWorld = [&](const std::optional<PixelRect>& rect) {
    if (rect && clip) damage_.add(intersection(*rect, *clip));
    else outside = true;
  };
  for (std::size_t n = 0; n < nodes_.size() && !damage_.whole(); ++n) {
    const Node& node = nodes_[n];
    const DrawnNode& was = d.nodes[n];
    const bool changed = was.model != node.model || was.visible != node.visible || was.layers != node.layers ||
                         was.layerCount != node.layerCount || was.density != node.density;
    const bool moves = (swaying && node.swayOn > 0.5f) || (ticking && !node.world && followsWindowClock(node));
    if (!changed && !moves) continue;
    if (node.world) {
      if (changed && was.visible) addWorld(culling_.partRect(n, was.model, wind));
      if (node.visible) addWorld(culling_.partRect(n, node.model, wind));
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
    for (const Aabb* box : {&d.worldLeaves, &particles_.worldExtent()})
      if (!box->empty()) addWorld(culling_.boxRect(box->lo, box->hi));
    outside = outside || d.drops || particles_.dropsFall();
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
  d.worldLeaves = particles_.worldExtent();
  d.drops = particles_.dropsFall();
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
// some show through the window), and with `only` that reach into `within`; of an ellipsoid part
// only the items that reach into `within`, the rect the scissor holds (a tree seen through the
// window's corner); one draw when they all are. What is left out lies wholly outside the view or
// the scissor, so the pixels are those of drawing everything.
void Scene::drawBatchInView(std::size_t b, const PixelRect& within, bool only) {
  const auto& batch = batches_[b];
  const Mat4& model = nodes_[batch.front()].model;
  std::size_t first = 0, count = 0;
  bool all = true;
  // A short gap is drawn through: a draw costs more than the few triangles it would leave out.
  const auto add = [&](std::size_t start, std::size_t n) {
    if (count && start <= first + count + kGapIndices) {
      count = start + n - first;
      return;
    }
    if (count) gpu_->meshes[b].drawRange(first, count), ++drawsLast_;
    first = start, count = n;
  };
  const auto reaches = [&](const InView& seen) {
    return seen.shows && (!seen.rect || overlaps(*seen.rect, within));
  };
  for (const std::size_t n : batch) {
    const Node& part = nodes_[n];
    if (batch.size() > 1) {
      const InView& seen = partInView(n, model);
      if (!(only ? reaches(seen) : seen.shows)) {
        all = false;
        continue;
      }
    }
    std::size_t drawn = part.indexCount;
    // A part that lies within the rect has every item there: no item need be asked. (Its rect
    // is cut to the image, so one that reaches the image's edge may hold items beyond it.)
    const auto contained = [&] {
      const InView& seen = partInView(n, model);
      const auto [w, h] = lens_.internal;
      return seen.rect && !seen.rect->empty() && seen.rect->x0 > 0 && seen.rect->y0 > 0 && seen.rect->x1 < w &&
             seen.rect->y1 < h && seen.rect->x0 >= within.x0 && seen.rect->y0 >= within.y0 &&
             seen.rect->x1 <= within.x1 && seen.rect->y1 <= within.y1;
    };
    if (part.pieces && !contained()) {
      drawn = 0;
      for (std::size_t k = 0; k < part.pieces; ++k) {
        if (!reaches(partInView(part.firstPiece + k, model))) {
          all = false;
          continue;
        }
        add(part.firstIndex + k * part.pieceIndices, part.pieceIndices);
        drawn += part.pieceIndices;
      }
    } else {
      add(part.firstIndex, part.indexCount);
    }
    partDrawn_[n] = std::max(partDrawn_[n], drawn);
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
  // The room is closed but for its openings, so the sky shows only within their rect, as the
  // world does: nothing to draw while they are off screen.
  const auto& clip = culling_.worldClip();
  skyDrawn_ = !clip || !clip->empty();
  // A sky that did not change keeps its pixels, but for those of the rects drawn again.
  skyChanged_ = damage_.whole() || !skyDrawnWith_ || !(*skyDrawnWith_ == u);
  skyDrawnWith_ = u;
  if (!skyDrawn_ || (!skyChanged_ && damage_.none())) return;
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
  const PixelRect image{0, 0, lens_.internal.width, lens_.internal.height};
  const PixelRect shown = clip ? *clip : image;
  glEnable(GL_SCISSOR_TEST);
  if (skyChanged_) {
    scissorTo(shown);
    gpu_->dome.draw();
  } else {
    for (const PixelRect& rect : damage_.rects()) {
      const PixelRect r = intersection(rect, shown);
      if (r.empty()) continue;
      scissorTo(r);
      gpu_->dome.draw();
    }
  }
  glDisable(GL_SCISSOR_TEST);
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
  drawScreen();
  glBindVertexArray(0);
}

// The palette pass into the screen target, only where its pixels can change: a pixel of it
// follows from its G-buffer texel and the pass's settings alone. A frame that changed nothing
// presents nothing: the drawing buffer is left untouched and the browser shows what it had. With
// presentChangesOnly a frame that keeps pixels draws its rects aside first and asks the GPU
// whether any pixel came out different (a cat breathing moves its outline only now and then).
void Scene::drawScreen() {
  auto& g = *gpu_;
  const auto [w, h] = lens_.internal;
  const Shared& s = shared_;
  const ScreenInputs inputs{lens_.internal, s.soft, s.deepIndex, s.deepBelow, s.fog, s.fogIndex, lutVersion_};
  screenDamage_.begin(lens_.internal);
  if (!screenDrawn_ || *screenDrawn_ != inputs || damage_.whole()) {
    screenDamage_.wholeImage();
  } else {
    for (const PixelRect& rect : damage_.rects()) screenDamage_.add(rect);
    if (skyChanged_) screenDamage_.add(culling_.worldClip());
    screenDamage_.settle();
  }
  screenDrawn_ = inputs;
  screenChanged_ = false;
  if (!screenDamage_.none()) {
    const bool whole = screenDamage_.whole();
    const bool aside = !whole && compareScreens_;
    (aside ? g.freshScreen : g.screen).bindForDrawing();
    glDisable(GL_DEPTH_TEST);
    auto& p = g.palette;
    p.use();
    uploadShared(p);
    g.gbuffer.bindColour(0);
    g.lut.bind(1);
    if (whole) {
      g.screenTriangle.draw();
    } else {
      glEnable(GL_SCISSOR_TEST);
      for (const PixelRect& rect : screenDamage_.rects()) {
        scissorTo(rect);
        g.screenTriangle.draw();
      }
      glDisable(GL_SCISSOR_TEST);
    }
    screenChanged_ = !aside || freshScreenDiffers();
    // A driver may build its way of comparing when first asked; that belongs to the first
    // frame, which draws whole and builds everything else, not to one in the middle of the rest.
    if (compareScreens_ && !compareReady_) freshScreenDiffers(), compareReady_ = true;
    if (aside && screenChanged_) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, g.freshScreen.framebuffer());
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.screen.framebuffer());
      for (const PixelRect& r : screenDamage_.rects())
        glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
  }
  if (offscreen_ || (!screenChanged_ && !presentPending_)) return;
  presentPending_ = false;
  // The drawing buffer may hold nothing of the last frame (a browser swaps or clears it once
  // shown), so it takes the whole screen.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.screen.framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Whether the rects of the fresh screen differ from the kept one: one pixel read back, which
// waits for the frame's drawing, as the browser's copy of the drawing buffer would.
bool Scene::freshScreenDiffers() {
  auto& g = *gpu_;
  const auto rects = screenDamage_.rects();
  std::array<int, 4 * (FrameDamage::kMaxRects + 1)> bounds{};
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const PixelRect& r = rects[i];
    std::copy_n(std::array<int, 4>{r.x0, r.y0, r.x1, r.y1}.data(), 4, &bounds[i * 4]);
  }
  g.screenChanged.bindForDrawing();
  auto& p = g.screenCompare;
  p.use();
  gpu::setIvec4s(p, U::rects, bounds.data(), int(rects.size()));
  gpu::set(p, U::rectCount, int(rects.size()));
  g.freshScreen.bindColour(0);
  g.screen.bindColour(1);
  g.screenTriangle.draw();
  std::uint8_t pixel[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  return pixel[0] != 0;
}

Image Scene::readScreen() const {
  Image image;
  if (!gpu_) return image;
  const auto [w, h] = lens_.internal;
  image.width = w;
  image.height = h;
  image.rgba.resize(std::size_t(w) * h * 4);
  std::vector<std::uint8_t> rows(image.rgba.size());
  glBindFramebuffer(GL_FRAMEBUFFER, gpu_->screen.framebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  for (int y = 0; y < h; ++y)
    std::copy_n(&rows[std::size_t(h - 1 - y) * w * 4], std::size_t(w) * 4, &image.rgba[std::size_t(y) * w * 4]);
  return image;
}

SceneFigures Scene::figures() const {
  SceneFigures f;
  f.meshes = nodes_.size();
  for (const auto& mesh : meshData_) f.meshBytes += (mesh.vertices.size() + mesh.indices.size()) * 4;
  std::map<std::string, std::size_t> byObject;
  for (const auto& node : nodes_) {
    const std::size_t drawn = framed_ ? partDrawn_[&node - nodes_.data()] : node.indexCount;
    if (!node.visible || drawn == 0) continue;
    const std::size_t n = drawn / 3;  // as drawn: without the triangles that cover nothing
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
  if (framed_) f.redrawnShare = damage_.share(), f.screenShare = screenDamage_.share(), f.screenChanged = screenChanged_;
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

}  // namespace nook
