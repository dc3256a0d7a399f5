#include "render/gpu.hpp"

#include <cstring>

#include <algorithm>
#include <utility>

#include "base/error.hpp"

namespace nook::gpu {
namespace {

constexpr std::array<const char*, static_cast<int>(U::count)> kNames = {
    "modelMatrix", "viewMatrix", "projectionMatrix", "modelViewMatrix", "uNormalWorld", "cameraPosition",
    "uAmbient", "uWrap", "uBlocked", "uNormalBias", "uLampFar", "uLampEpsilon", "uLamps", "uLampOn", "uLampPower",
    "uLampReach", "uLampShadow0", "uLampShadow1", "uLampShadow2", "uSunPower", "uSunDir", "uSunMatrix", "uSunBias",
    "uSunShadow", "uShadeOn", "uShadeMin", "uShadeMax", "uShadeInto", "uShadeFrom", "uShadeDepth", "uShadeLip",
    "uWind", "uFlutter", "uGust", "uSwayOn", "uSwayBase", "uSwayAmount",
    "uLayer0", "uLayer1", "uLayer2", "uLayerCount", "uDensity",
    "uBlobOn", "uBlobCenter", "uBlobDir", "uBlobSide", "uBlobA", "uBlobB", "uBlobBand",
    "uPlayerOn", "uPlayerCenter", "uPlayerDir", "uPlayerSide", "uPlayerA", "uPlayerB",
    "uLitWindow", "uGlassIndex", "uWindowLights",
    "uLamp", "uIndex", "uColour",
    "uGbuffer", "uLut", "uResolution", "uBases", "uEdge", "uSoft", "uDeep", "uDeepBelow", "uFog", "uFogIndex",
    "uTop", "uHigh", "uMid", "uHaze", "uLow", "uSun", "uMoon", "uStar", "uCloud", "uCloudShade", "uCloudDark",
    "uMoonDir", "uMoonLit", "uStars", "uCover", "uCloudType", "uCloudOffset",
    "uPart", "uEye", "uMouth", "uK", "uFront", "uWhite", "uGrey", "uDark", "uPink", "uLeaf", "uGap", "uMouthColour",
    "uGlow", "uFresh", "uKept", "uRects", "uRectCount"};

}  // namespace

Program::Program(std::string label, const std::string& vertex, const std::string& fragment)
    : Program(std::move(makePrograms({{std::move(label), vertex, fragment}}).front())) {}

Program::Program(std::string label, GLuint linked) : label_(std::move(label)), id_(linked) {
  for (int i = 0; i < static_cast<int>(U::count); ++i) locations_[i] = glGetUniformLocation(id_, kNames[i]);
  // Samplers keep fixed units for the program's life.
  glUseProgram(id_);
  const std::pair<U, int> units[] = {{U::layer0, 0},      {U::layer1, 1},      {U::layer2, 2},
                                     {U::lampShadow0, 3}, {U::lampShadow1, 4}, {U::lampShadow2, 5},
                                     {U::sunShadow, 6},   {U::gbuffer, 0},     {U::lut, 1}};
  for (const auto& [u, unit] : units)
    if ((*this)[u] >= 0) glUniform1i((*this)[u], unit);
}

Program::Program(Program&& o) noexcept
    : uploaded(o.uploaded),
      label_(std::move(o.label_)),
      id_(std::exchange(o.id_, 0)),
      locations_(o.locations_),
      held_(o.held_) {}
Program& Program::operator=(Program&& o) noexcept {
  if (this != &o) {
    if (id_) glDeleteProgram(id_);
    label_ = std::move(o.label_);
    id_ = std::exchange(o.id_, 0);
    locations_ = o.locations_;
    held_ = o.held_;
    uploaded = o.uploaded;
  }
  return *this;
}
Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

bool Program::holds(U u, const float* values, int n) const {
  Held& held = held_[static_cast<int>(u)];
  // Compared as bits, so that a value is held only when it is the very same.
  if (held.count == n && std::memcmp(held.values.data(), values, std::size_t(n) * sizeof(float)) == 0) return true;
  held.count = n;
  std::memcpy(held.values.data(), values, std::size_t(n) * sizeof(float));
  return false;
}

// A uniform the program does not use has no location, and one that holds the value already
// needs no upload; skipping either spares a call that the page's WebGL would make for nothing.
// Floats go up in the vector forms, which the page's WebGL reads from the core's memory: a
// float passed as an argument becomes a number the browser allocates, dozens of them a frame.
void set(const Program& p, U u, float x) {
  if (p[u] >= 0 && !p.holds(u, &x, 1)) glUniform1fv(p[u], 1, &x);
}
void set(const Program& p, U u, int x) {
  if (p[u] >= 0) glUniform1i(p[u], x);
}
void set(const Program& p, U u, const Vec3& v) {
  const float f[3] = {float(v[0]), float(v[1]), float(v[2])};
  if (p[u] >= 0 && !p.holds(u, f, 3)) glUniform3fv(p[u], 1, f);
}
void set(const Program& p, U u, const Mat4& m) {
  if (p[u] < 0) return;
  float f[16];
  for (int i = 0; i < 16; ++i) f[i] = float(m[i]);
  if (!p.holds(u, f, 16)) glUniformMatrix4fv(p[u], 1, GL_FALSE, f);
}
void set(const Program& p, U u, float x, float y) {
  const float f[2] = {x, y};
  if (p[u] >= 0 && !p.holds(u, f, 2)) glUniform2fv(p[u], 1, f);
}
void setMat3(const Program& p, U u, const Mat4& m) {
  if (p[u] < 0) return;
  const float f[9] = {float(m[0]), float(m[1]), float(m[2]), float(m[4]), float(m[5]),
                      float(m[6]), float(m[8]), float(m[9]), float(m[10])};
  if (!p.holds(u, f, 9)) glUniformMatrix3fv(p[u], 1, GL_FALSE, f);
}
void setFloats(const Program& p, U u, const float* values, int count) {
  if (p[u] >= 0 && !p.holds(u, values, count)) glUniform1fv(p[u], count, values);
}
void setVec3s(const Program& p, U u, const float* values, int count) {
  if (p[u] >= 0 && !p.holds(u, values, count * 3)) glUniform3fv(p[u], count, values);
}
void setIvec4s(const Program& p, U u, const int* values, int count) {
  if (p[u] >= 0) glUniform4iv(p[u], count, values);
}

// ---------------------------------------------------------------------------------------------

namespace {
// The one vertex layout into the bound vertex array, from a new buffer.
GLuint uploadVertices(const MeshData& data) {
  GLuint vbo = 0;
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(float)), data.vertices.data(), GL_STATIC_DRAW);
  const GLsizei stride = kVertexFloats * sizeof(float);
  const int sizes[5] = {3, 3, 2, 3, 1};
  int offset = 0;
  for (GLuint slot = 0; slot < 5; ++slot) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, sizes[slot], GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset * sizeof(float))));
    offset += sizes[slot];
  }
  return vbo;
}
// The index buffer of an indexed mesh (into the bound vertex array); the count a draw covers
// either way.
GLsizei uploadIndices(const MeshData& data, GLuint& ibo) {
  if (data.indices.empty()) return GLsizei(data.vertexCount());
  glGenBuffers(1, &ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
               GL_STATIC_DRAW);
  return GLsizei(data.indices.size());
}

}  // namespace

Mesh::Mesh(std::string label, const MeshData& data) : label_(std::move(label)) {
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  vbo_ = uploadVertices(data);
  indexed_ = !data.indices.empty();
  count_ = uploadIndices(data, ibo_);
  glBindVertexArray(0);
}

Mesh::Mesh(Mesh&& o) noexcept
    : label_(std::move(o.label_)), vao_(std::exchange(o.vao_, 0)), vbo_(std::exchange(o.vbo_, 0)),
      ibo_(std::exchange(o.ibo_, 0)), count_(o.count_), indexed_(o.indexed_) {}
Mesh& Mesh::operator=(Mesh&& o) noexcept {
  if (this != &o) {
    this->~Mesh();
    new (this) Mesh(std::move(o));
  }
  return *this;
}
Mesh::~Mesh() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  vao_ = vbo_ = ibo_ = 0;
}

void Mesh::draw() const {
  if (count_ == 0) return;
  glBindVertexArray(vao_);
  if (indexed_) glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
  else glDrawArrays(GL_TRIANGLES, 0, count_);
}

void Mesh::drawRange(std::size_t first, std::size_t count) const {
  if (count == 0) return;
  glBindVertexArray(vao_);
  if (indexed_)
    glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first * sizeof(std::uint32_t))));
  else glDrawArrays(GL_TRIANGLES, GLint(first), GLsizei(count));
}

// ---------------------------------------------------------------------------------------------

InstancedMesh::InstancedMesh(std::string label, const MeshData& data, int capacity,
                             std::initializer_list<int> instanceLayout)
    : label_(std::move(label)), capacity_(capacity) {
  for (const int size : instanceLayout) stride_ += size;
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  vbo_ = uploadVertices(data);
  indexed_ = !data.indices.empty();
  count_ = uploadIndices(data, ibo_);
  glGenBuffers(1, &instances_);
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::size_t(std::max(capacity, 1)) * stride_ * sizeof(float)), nullptr,
               GL_DYNAMIC_DRAW);
  GLuint slot = 5;
  int offset = 0;
  for (const int size : instanceLayout) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, GLsizei(stride_ * sizeof(float)),
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset * sizeof(float))));
    glVertexAttribDivisor(slot, 1);
    ++slot;
    offset += size;
  }
  glBindVertexArray(0);
}
InstancedMesh::InstancedMesh(InstancedMesh&& o) noexcept
    : label_(std::move(o.label_)), vao_(std::exchange(o.vao_, 0)), vbo_(std::exchange(o.vbo_, 0)),
      ibo_(std::exchange(o.ibo_, 0)), instances_(std::exchange(o.instances_, 0)), count_(o.count_),
      instanceCount_(o.instanceCount_), capacity_(o.capacity_), stride_(o.stride_), indexed_(o.indexed_) {}
InstancedMesh& InstancedMesh::operator=(InstancedMesh&& o) noexcept {
  if (this != &o) {
    this->~InstancedMesh();
    new (this) InstancedMesh(std::move(o));
  }
  return *this;
}
InstancedMesh::~InstancedMesh() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (instances_) glDeleteBuffers(1, &instances_);
  vao_ = vbo_ = ibo_ = instances_ = 0;
}
void InstancedMesh::update(const float* instances, int count) {
  instanceCount_ = GLsizei(std::clamp(count, 0, capacity_));
  if (instanceCount_ == 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(std::size_t(instanceCount_) * stride_ * sizeof(float)), instances);
}
void InstancedMesh::draw() const {
  if (count_ == 0 || instanceCount_ == 0) return;
  glBindVertexArray(vao_);
  if (indexed_) glDrawElementsInstanced(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr, instanceCount_);
  else glDrawArraysInstanced(GL_TRIANGLES, 0, count_, instanceCount_);
}

// ---------------------------------------------------------------------------------------------

namespace {
void nearest(GLenum target) {
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}
}  // namespace

Texture::Texture(std::string label, int width, int height, const std::uint8_t* rgba) : label_(std::move(label)) {
  glGenTextures(1, &id_);
  update(width, height, rgba);
}
void Texture::update(int width, int height, const std::uint8_t* rgba) {
  glBindTexture(GL_TEXTURE_2D, id_);
  nearest(GL_TEXTURE_2D);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
Texture::Texture(Texture&& o) noexcept : label_(std::move(o.label_)), id_(std::exchange(o.id_, 0)) {}
Texture& Texture::operator=(Texture&& o) noexcept {
  if (this != &o) {
    if (id_) glDeleteTextures(1, &id_);
    label_ = std::move(o.label_);
    id_ = std::exchange(o.id_, 0);
  }
  return *this;
}
Texture::~Texture() {
  if (id_) glDeleteTextures(1, &id_);
}
void Texture::bind(int unit) const {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, id_);
}

// ---------------------------------------------------------------------------------------------

Target::Target(std::string label, int width, int height, bool depth) : label_(std::move(label)), withDepth_(depth) {
  resize(width, height);
}
void Target::release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colour_) glDeleteTextures(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = colour_ = depth_ = 0;
}
void Target::resize(int width, int height) {
  release();
  width_ = width;
  height_ = height;
  glGenTextures(1, &colour_);
  glBindTexture(GL_TEXTURE_2D, colour_);
  nearest(GL_TEXTURE_2D);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  if (withDepth_) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  }
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
  if (withDepth_) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw Error("the " + label_ + " target is not complete");
}
Target::Target(Target&& o) noexcept
    : label_(std::move(o.label_)), fbo_(std::exchange(o.fbo_, 0)), colour_(std::exchange(o.colour_, 0)),
      depth_(std::exchange(o.depth_, 0)), width_(o.width_), height_(o.height_), withDepth_(o.withDepth_) {}
Target& Target::operator=(Target&& o) noexcept {
  if (this != &o) {
    release();
    label_ = std::move(o.label_);
    fbo_ = std::exchange(o.fbo_, 0);
    colour_ = std::exchange(o.colour_, 0);
    depth_ = std::exchange(o.depth_, 0);
    width_ = o.width_;
    height_ = o.height_;
    withDepth_ = o.withDepth_;
  }
  return *this;
}
Target::~Target() { release(); }
void Target::bindForDrawing() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
}
void Target::bindColour(int unit) const {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, colour_);
}

// ---------------------------------------------------------------------------------------------

MapTexture::MapTexture(Kind kind, int size) : kind_(kind), size_(size) {
  const GLenum target = kind == Kind::cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  glGenTextures(1, &id_);
  glBindTexture(target, id_);
  nearest(target);
  if (kind == Kind::cube) {
    glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    for (int f = 0; f < 6; ++f)
      glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RG8, size, size, 0, GL_RG, GL_UNSIGNED_BYTE, nullptr);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, size, size, 0, GL_RG, GL_UNSIGNED_BYTE, nullptr);
  }
}
MapTexture::MapTexture(MapTexture&& o) noexcept
    : kind_(o.kind_), id_(std::exchange(o.id_, 0)), size_(o.size_) {}
MapTexture& MapTexture::operator=(MapTexture&& o) noexcept {
  if (this != &o) {
    if (id_) glDeleteTextures(1, &id_);
    kind_ = o.kind_;
    id_ = std::exchange(o.id_, 0);
    size_ = o.size_;
  }
  return *this;
}
MapTexture::~MapTexture() {
  if (id_) glDeleteTextures(1, &id_);
}
void MapTexture::bindColour(int unit) const {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(kind_ == Kind::cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, id_);
}

// ---------------------------------------------------------------------------------------------

MapPass::MapPass(MapPass&& o) noexcept
    : label_(std::move(o.label_)), fbo_(std::exchange(o.fbo_, 0)), depth_(std::exchange(o.depth_, 0)),
      depthSize_(std::exchange(o.depthSize_, 0)) {}
MapPass& MapPass::operator=(MapPass&& o) noexcept {
  if (this != &o) {
    release();
    label_ = std::move(o.label_);
    fbo_ = std::exchange(o.fbo_, 0);
    depth_ = std::exchange(o.depth_, 0);
    depthSize_ = std::exchange(o.depthSize_, 0);
  }
  return *this;
}
MapPass::~MapPass() { release(); }
void MapPass::release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = depth_ = 0;
  depthSize_ = 0;
}
void MapPass::bind(const MapTexture& map, int face) {
  if (!fbo_) glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (depthSize_ != map.size_) {
    if (!depth_) glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, map.size_, map.size_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    depthSize_ = map.size_;
  }
  const GLenum target = map.kind_ == MapTexture::Kind::cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, map.id_, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw Error("the " + label_ + " target is not complete");
  glViewport(0, 0, map.size_, map.size_);
}
void MapPass::end() {
  if (!fbo_) return;
  // Detached before deletion: a renderbuffer still attached to a framebuffer keeps its storage.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  depth_ = 0;
  depthSize_ = 0;
}

}  // namespace nook::gpu
