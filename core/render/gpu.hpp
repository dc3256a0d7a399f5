#pragma once
// Thin owners of GPU objects: programs with their uniform locations resolved at link time,
// meshes in the one vertex layout, textures and render targets. Every object carries a label
// used in failure messages. None of them allocates after it is made.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/math.hpp"
#include "render/geometry.hpp"
#include "render/gl.hpp"

namespace nook::gpu {

// Every uniform any program uses; a program resolves each to its location (−1 when unused).
enum class U : int {
  modelMatrix, viewMatrix, projectionMatrix, modelViewMatrix, normalWorld, cameraPosition,
  ambient, wrap, blocked, normalBias, lampFar, lampEpsilon, lamps, lampOn, lampPower, lampReach,
  lampShadow0, lampShadow1, lampShadow2, sunPower, sunDir, sunMatrix, sunBias, sunShadow,
  shadeOn, shadeMin, shadeMax, shadeInto, shadeFrom, shadeDepth, shadeLip,
  wind, flutter, gust, swayOn, swayBase, swayAmount,
  layer0, layer1, layer2, layerCount, density,
  blobOn, blobCenter, blobDir, blobSide, blobA, blobB, blobBand,
  playerOn, playerCenter, playerDir, playerSide, playerA, playerB,
  litWindow, glassIndex, windowLights,
  lamp, index, colour,
  gbuffer, lut, resolution, bases, edge, soft, deep, deepBelow, fog, fogIndex,
  skyTop, skyHigh, skyMid, skyHaze, skyLow, skySun, skyMoon, skyStar, cloud, cloudShade, cloudDark,
  moonDir, moonLit, stars, cover, cloudType, cloudOffset,
  catPart, catEye, catMouthOpen, catK, catFront, catWhite, catGrey, catDark, catPink, catIris, catPupil, catMouth,
  catGlow,
  fresh, kept, rects, rectCount,
  count
};

// What one program is made from.
struct ProgramSource {
  std::string label, vertex, fragment;
};

class Program;
class PendingPrograms;
// Makes the programs together: every compile and link is issued before any status is asked
// for, so a driver that compiles on threads of its own runs them side by side and a page's
// WebGL waits once rather than after every step. Fails naming the first program, in the order
// given, that did not compile or link; then none is kept. (PendingPrograms issues them
// without waiting, for a caller with other work to do meanwhile.)
std::vector<Program> makePrograms(const std::vector<ProgramSource>& sources);

class Program {
 public:
  Program() = default;
  Program(std::string label, const std::string& vertex, const std::string& fragment);
  Program(Program&& other) noexcept;
  Program& operator=(Program&& other) noexcept;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  void use() const { glUseProgram(id_); }
  bool made() const { return id_ != 0; }
  GLint operator[](U u) const { return locations_[static_cast<int>(u)]; }
  const std::string& label() const { return label_; }
  // Bumped by the owner of shared uniforms: a program uploads them again only when stale.
  std::uint64_t uploaded = 0;
  // Whether uniform `u` already holds these `n` values (at most 16), remembering them when it
  // does not: an upload that would change nothing is then left out, sparing the page's WebGL a
  // call that costs it far more than the comparison.
  bool holds(U u, const float* values, int n) const;

 private:
  friend class PendingPrograms;
  // Takes a linked program and resolves its uniforms.
  Program(std::string label, GLuint linked);
  std::string label_;
  GLuint id_ = 0;
  std::array<GLint, static_cast<int>(U::count)> locations_{};
  struct Held {
    std::array<float, 16> values{};
    int count = 0;  // 0: nothing uploaded yet
  };
  mutable std::array<Held, static_cast<int>(U::count)> held_{};
};

// Uploads of the common uniform types through a program's locations.
void set(const Program& p, U u, float x);
void set(const Program& p, U u, int x);
void set(const Program& p, U u, const Vec3& v);
void set(const Program& p, U u, const Mat4& m);
void setMat3(const Program& p, U u, const Mat4& m);  // the upper-left 3 × 3
void set(const Program& p, U u, float x, float y);
// A uniform array of `count` floats, or of `count` vec3s.
void setFloats(const Program& p, U u, const float* values, int count);
void setVec3s(const Program& p, U u, const float* values, int count);
// A uniform array of `count` ivec4s.
void setIvec4s(const Program& p, U u, const int* values, int count);

class Mesh {
 public:
  Mesh() = default;
  Mesh(std::string label, const MeshData& data);
  Mesh(Mesh&& other) noexcept;
  Mesh& operator=(Mesh&& other) noexcept;
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  ~Mesh();
  void draw() const;
  // `count` indices from index `first` (an indexed mesh), or vertices of a plain list.
  void drawRange(std::size_t first, std::size_t count) const;

 private:
  std::string label_;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLsizei count_ = 0;
  bool indexed_ = false;
};

// A small mesh drawn once per instance, each instance placed by its own matrix (the attribute
// `instanceMatrix`) and, with a longer layout, given values of its own in the attribute slots
// after it. The instance buffer is sized once, at its greatest count; per frame only its
// contents change.
class InstancedMesh {
 public:
  InstancedMesh() = default;
  // `instanceLayout`: floats per attribute slot from slot 5 on; the first four are the matrix.
  InstancedMesh(std::string label, const MeshData& data, int capacity,
                std::initializer_list<int> instanceLayout = {4, 4, 4, 4});
  InstancedMesh(InstancedMesh&& other) noexcept;
  InstancedMesh& operator=(InstancedMesh&& other) noexcept;
  InstancedMesh(const InstancedMesh&) = delete;
  InstancedMesh& operator=(const InstancedMesh&) = delete;
  ~InstancedMesh();
  // The instances' floats one after another in the layout's order (the matrix column-major);
  // at most the capacity.
  void update(const float* instances, int count);
  void draw() const;
  int capacity() const { return capacity_; }

 private:
  std::string label_;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, instances_ = 0;
  GLsizei count_ = 0, instanceCount_ = 0;
  int capacity_ = 0, stride_ = 0;
  bool indexed_ = false;
};

class Texture {
 public:
  Texture() = default;
  // RGBA 8-bit, nearest, no mipmaps; rows as given, the first at v = 0.
  Texture(std::string label, int width, int height, const std::uint8_t* rgba);
  Texture(Texture&& other) noexcept;
  Texture& operator=(Texture&& other) noexcept;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();
  void update(int width, int height, const std::uint8_t* rgba);
  void bind(int unit) const;
  GLuint id() const { return id_; }

 private:
  std::string label_;
  GLuint id_ = 0;
};

// An RGBA 8-bit colour texture, with a depth buffer unless `depth` is false, to draw into.
class Target {
 public:
  Target() = default;
  Target(std::string label, int width, int height, bool depth = true);
  Target(Target&& other) noexcept;
  Target& operator=(Target&& other) noexcept;
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  ~Target();
  void resize(int width, int height);
  void bindForDrawing() const;
  void bindColour(int unit) const;
  int width() const { return width_; }
  int height() const { return height_; }
  GLuint framebuffer() const { return fbo_; }

 private:
  void release();
  std::string label_;
  GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  bool withDepth_ = true;
};

// A square map of two 8-bit channels (a packed depth), flat or a cube of six faces, drawn now and then and sampled every
// frame. It holds colour only: its z-test needs depth just while it is drawn (MapPass).
class MapTexture {
 public:
  enum class Kind { flat, cube };
  MapTexture() = default;
  MapTexture(Kind kind, int size);
  MapTexture(MapTexture&& other) noexcept;
  MapTexture& operator=(MapTexture&& other) noexcept;
  MapTexture(const MapTexture&) = delete;
  MapTexture& operator=(const MapTexture&) = delete;
  ~MapTexture();
  void bindColour(int unit) const;
  int size() const { return size_; }

 private:
  friend class MapPass;
  Kind kind_ = Kind::flat;
  GLuint id_ = 0;
  int size_ = 0;
};

// Draws into maps through one framebuffer with a depth buffer that exists only during the pass:
// the maps are redrawn rarely, so holding their depth between passes (as large as the largest
// map) would keep memory that nothing reads.
class MapPass {
 public:
  explicit MapPass(std::string label) : label_(std::move(label)) {}
  MapPass(MapPass&& other) noexcept;
  MapPass& operator=(MapPass&& other) noexcept;
  MapPass(const MapPass&) = delete;
  MapPass& operator=(const MapPass&) = delete;
  ~MapPass();
  // Binds a face of the map (0 for a flat map) for drawing, with depth of the map's size.
  void bind(const MapTexture& map, int face);
  // Unbinds the framebuffer's attachments and frees the depth buffer.
  void end();

 private:
  void release();
  std::string label_;
  GLuint fbo_ = 0, depth_ = 0;
  int depthSize_ = 0;
};

}  // namespace nook::gpu
