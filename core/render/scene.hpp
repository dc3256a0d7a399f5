#pragma once
// The scene of one room view: the room's part meshes and materials, the lamps and their cube
// shadow maps, the sun and its map, the G-buffer and the palette pass, and the picking
// questions input and the camera ask. It keeps the lighting uniforms current from the
// environment record, the sky, the season and the weather, and draws one frame when asked.
//
// Files: scene.cpp builds it and keeps its uniforms, environment, clock, wind, view and turning;
// scene_drawing.cpp draws a frame, scene_shadow_maps.cpp the shadow maps, scene_picking.cpp
// answers picking and locate, scene_props.cpp places props; scene_parts.hpp is what they share.
//
// Every GPU object is made from data the scene keeps, so a lost context is made good by
// building them again. Nothing is allocated per frame. The G-buffer keeps its pixels from frame
// to frame: a frame draws it again only around what changed (frame_damage.hpp), or whole when
// the view, the lighting or a shadow map did.
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/math.hpp"
#include "content/palette.hpp"
#include "content/png.hpp"
#include "cat/cat_rig.hpp"
#include "render/cat_mesh.hpp"
#include "render/colour_table.hpp"
#include "render/frame_damage.hpp"
#include "render/geometry.hpp"
#include "render/gl.hpp"
#include "render/gpu.hpp"
#include "render/pending_programs.hpp"
#include "render/particles.hpp"
#include "render/sky_dome.hpp"
#include "render/view_culling.hpp"
#include "render/window_lights.hpp"
#include "room/room_description.hpp"
#include "view/projection.hpp"
#include "world/season.hpp"
#include "world/sky.hpp"
#include "world/weather_record.hpp"
#include "world/world_description.hpp"

namespace nook {

inline constexpr int kLampShadowSize = 512;
inline constexpr int kSunShadowSize = 2048;
inline constexpr double kLampShadowFar = 300;
inline constexpr double kLampNear = 0.5;
inline constexpr double kSunHalf = 120;
inline constexpr double kSunFar = 600;
inline constexpr double kSunDistance = 250;
inline constexpr double kShadowStep = 0.002;
inline constexpr double kRange = 5000;

// The viewer's shadow on the floor (room frame).
struct PlayerShadow {
  Vec2 center{};
  double floor = 0;
  Vec2 dir{1, 0};
  double a = 1, b = 1;
};

struct ScreenPoint {
  double x = 0, y = 0;  // normalised device coordinates, y up
};

// How often the work that is meant to be rare was done since the scene was made.
struct RedrawCounts {
  std::size_t lampMaps = 0, sunMaps = 0, colourTables = 0;
  // Frames whose G-buffer was drawn whole: the first, and those after the view, the lighting or
  // the image changed; every other frame draws only around what moved.
  std::size_t wholeFrames = 0;
};

struct SceneFigures {
  std::size_t meshes = 0;  // the parts' meshes, drawn in fewer batches
  // The G-buffer pass and the palette pass: what the last frame drew, or everything that can
  // be drawn before the first frame.
  std::size_t trianglesPerFrame = 0;
  std::size_t drawsPerFrame = 0;
  // The share of the G-buffer's pixels the last frame drew again.
  double redrawnShare = 1;
  // The share of the screen's pixels the last frame's palette pass drew again (0: nothing changed,
  // and nothing was presented).
  double screenShare = 1;
  // Whether the last frame changed any pixel of the screen (and so was presented).
  bool screenChanged = true;
  // The bytes of the meshes' vertices and indices, kept to pick from and to restore a lost
  // context, and as many again on the GPU.
  std::size_t meshBytes = 0;
  // Triangles of each object, heaviest first; world objects as "world/<id>".
  std::vector<std::pair<std::string, std::size_t>> trianglesByObject;
};

class Scene {
 public:
  // The palette pass draws into a target of the internal size that keeps its pixels between
  // frames; without `offscreen` that target is copied into the context's own drawing buffer (a
  // canvas) in each frame where anything on it changed, and in no other.
  // The world's outside objects, when there is a world, are built under the heading transform.
  Scene(ImageSize base, const RoomDescription& room, const Palette& palette,
        const std::map<std::string, Image>& textures, bool offscreen, const WorldDescription* world = nullptr);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  void setEnv(const Environment& env);
  void setSky(const SkyState& sky);
  void setSeason(const Season* season, const Environment& env);
  void setWeather(const WeatherRecord& weather, const Environment& env);
  void setWind(const Vec3& windRoom, double windClock);
  void tickClock(std::int64_t instantMs, double solarHour);
  // Advances the falling leaves and the rain or snow by dt seconds and drifts the clouds, all
  // with the wind of the last setWind.
  void tickLeaves(double dt);
  // Removes every leaf and drop and sets the clouds' drift back.
  void clearLeaves();
  void setPlayerShadow(const std::optional<PlayerShadow>& shadow);
  // The cat of the next frame and its shadow blob, or none (no cat, or hidden).
  void setCat(const CatModel* model, const ShadowTuning* shadow);
  const CatMesh& catMesh() const { return catMesh_; }
  // Places the camera; returns its position in room coordinates.
  Vec3 setView(const Pose& pose);
  void setOptics(double fov, bool centred);
  void resize(int width, int height);
  ImageSize size() const { return lens_.internal; }
  void render();
  // The next render draws the G-buffer whole, as if nothing of the last frame were kept.
  void redrawWhole() { drawn_.valid = false; }
  // The drawing buffer lost its pixels (a canvas given its size again): the next render copies
  // the screen into it even if nothing changed.
  void drawingBufferCleared() { presentPending_ = true; }
  // Whether a frame that keeps pixels is presented only when its palette pass changed a pixel,
  // which reads one pixel back (and so waits for the frame's drawing); headless hosts always ask.
  void presentChangesOnly(bool on) { compareScreens_ = on || offscreen_; }

  void turnObjects(const std::vector<std::string>& ids, const Vec3& pivot, const Vec3& axis, double angle);
  // A prop: the object built into a group of its own, hidden, that picking ignores. The object
  // must outlive the scene.
  int addProp(const RoomObject& object);
  // Places a prop's group by a position (room frame) and a yaw about the vertical, or hides it.
  void placeProp(int group, const Vec3& at, double yaw, bool shown);
  void redrawShadows();

  std::optional<std::string> pick(double x, double y) const;
  std::optional<double> hitDistance(double x, double y) const;
  std::optional<double> boxDistance(double x, double y, const Vec3& min, const Vec3& max) const;
  std::optional<Vec2> pointAt(double x, double y) const;
  FrameMeasure frame(const std::vector<Vec3>& points, const Pose& pose) const;
  std::optional<ScreenPoint> locate(const std::string& id);
  double maxPitch() const;  // radians

  // The GPU context went away: nothing is drawn until it is restored.
  void contextLost();
  // Every GPU object is made again; the shadow maps are drawn before the next frame.
  void contextRestored();
  bool drawable() const { return gpu_ != nullptr; }

  // The screen's pixels after the last render, rows from the top (read back for tools and tests).
  Image readScreen() const;
  SceneFigures figures() const;
  const RedrawCounts& redraws() const { return redraws_; }
  DayStage stage() const { return stage_; }
  const Particles& particles() const { return particles_; }
  const SkyDome& skyDome() const { return dome_; }

 private:
  struct Node;
  struct Gpu;
  struct Ray {
    Vec3 origin, dir;
  };
  struct Hit {
    double distance;
    const Node* node;
  };

  void buildGpu();
  void setProjection();
  void uploadLut();
  void updateSun();
  void drawLampMaps();
  void followLamps();
  void drawLampMap(int slot);
  void dropLampMap(int slot);
  void drawSunMap();
  void drawGbufferInto(GLuint framebuffer, int width, int height);
  void findDamage();
  void rememberDrawn();
  bool followsWindowClock(const Node& node);
  void drawParts(const PixelRect& within, bool only);
  void drawBatchInView(std::size_t b, const PixelRect& within, bool only);
  struct InView;
  const InView& batchInView(std::size_t b);
  const InView& partInView(std::size_t n, const Mat4& model);
  bool cullsFarHalves(const Node& node) const;
  void drawSky();
  void drawScreen();
  bool freshScreenDiffers();
  void drawParticles();
  void uploadShared(gpu::Program& program);
  void rebindFaces();
  void groupBatches();
  void prepareCulling();
  ViewCulling::Bounds boundsOf(const Node& node) const;
  Ray rayThrough(double x, double y) const;
  std::optional<Hit> nearestHit(const Ray& ray, bool namedOnly) const;
  int textureFor(const FaceLayer& layer);
  void resolveLayers(const Layers& layers, const std::map<std::string, Image>& textures);
  void buildNodes(const RoomObject& object, bool inWorld, const Mat4& heading,
                  const std::map<std::string, Image>& textures);
  void setNodeTransform(Node& node, const Mat4& transform);
  static void setDrawRange(Node& node, std::size_t begin, std::size_t end);

  // Issued first of all, so that they compile while the rest is built; taken by buildGpu.
  gpu::PendingPrograms programs_;

  // Kept data, from which every GPU object can be made again.
  const RoomDescription& room_;
  const Palette& palette_;
  bool offscreen_;
  std::vector<MeshData> meshData_;
  std::vector<Node> nodes_;
  std::vector<std::vector<std::size_t>> batches_;  // node indices; the first gives the settings
  int propGroups_ = 0;
  ViewCulling culling_;
  std::vector<ViewCulling::Bounds> batchBoxes_;  // model space, as the culling has them
  // By node: the indices of its items that reached into a rect drawn in the last frame, at most.
  std::vector<std::size_t> partDrawn_;
  struct InView {
    std::uint64_t frame = 0;  // the frame it was found for
    bool shows = false;
    std::optional<PixelRect> rect;
  };
  std::vector<InView> batchesInView_, partsInView_;
  std::uint64_t frames_ = 0;  // G-buffer frames drawn
  std::size_t drawsLast_ = 0;     // the parts' draws in the last frame
  bool framed_ = false;           // a frame was drawn
  RedrawCounts redraws_;
  struct TextureSource {
    std::string label;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
  };
  std::vector<TextureSource> textures_;
  static void uploadLayerTexture(Gpu& g, const TextureSource& t);
  std::map<std::string, int> textureIndex_;
  std::vector<std::uint8_t> lut_;
  MeshData skySphere_, leafQuad_, rainQuad_, snowQuad_;
  std::vector<float> leafIndex_;  // by leaf colour: palette index / 255
  float rainIndex_ = 0, snowIndex_ = 0;

  // Lighting slots.
  struct Slot {
    Vec3 position{};  // renderer frame
    double power = 0, reach = 1;
    bool on = false;
    bool operator==(const Slot&) const = default;
  };
  std::array<Slot, 3> slots_{};
  std::vector<std::string> lightIds_;  // by slot

  // State.
  Lens lens_;
  Pose pose_;
  Mat4 view_ = identity(), projection_ = identity();
  double nearReach_ = 1;  // from the camera to the near plane's farthest corner
  Vec3 cameraPosition_{};  // renderer frame
  DayStage stage_;
  bool darkNight_ = false;
  ColourOverrides seasonColours_, weatherColours_;
  double falling_ = 0;
  std::string weatherKey_;
  std::optional<WeatherRecord> weather_;
  Vec3 wind_{};
  std::optional<SkyState> sky_;
  Vec3 keptSunDir_{};
  bool lampMapsDrawn_ = false;
  bool sunMapPending_ = false;
  std::vector<double> sunMapInputs() const;
  std::vector<double> sunMapDrawnFrom_;  // empty until the GPU's sun map holds a drawing
  std::vector<std::string> tokens_;
  struct LutKey {
    DayStage stage;
    bool dark;
    ColourOverrides colours;
    bool operator==(const LutKey&) const = default;
  };
  std::optional<LutKey> lutKey_;
  SkyDome dome_;
  Particles particles_;
  bool particlesChanged_ = true;  // the instances wait to be uploaded

  // The shared uniform set, renderer frame; `version_` tells programs when to upload again.
  struct Shared {
    float ambient = 0, sunPower = 0, deepBelow = 0.7f, fog = 0, soft = 1;
    WindowLights windowLights = ::nook::windowLights(0, 0.5f);
    Vec3 sunDir{0, 1, 0};
    Mat4 sunMatrix = identity();
    Vec3 wind{}, flutter{};
    float gust = 0;
    bool playerOn = false;
    Vec3 playerCenter{}, playerDir{1, 0, 0}, playerSide{0, 0, 1};
    float playerA = 1, playerB = 1;
    bool blobOn = false;
    Vec3 blobCenter{}, blobDir{1, 0, 0}, blobSide{0, 0, 1};
    float blobA = 1, blobB = 1, blobBand = 1;
    // Fixed at creation.
    float shadeOn = 0, shadeFrom = 0, shadeDepth = 1, shadeLip = 1;
    Vec3 shadeMin{}, shadeMax{}, shadeInto{};
    float litWindow = -1, glassIndex = 0, deepIndex = 0, fogIndex = 0;
  } shared_;
  std::uint64_t version_ = 1;
  void setDials(std::time_t seconds);
  std::optional<std::time_t> dialSecond_;  // the second the clock hands show

  // What the last G-buffer frame was drawn from, so that the next draws again only what changed.
  struct DrawnNode {
    Mat4 model = identity();
    std::array<int, 3> layers{};
    int layerCount = 0;
    float density = 0;
    bool visible = false;
  };
  struct Drawn {
    bool valid = false;
    ImageSize size{};
    Mat4 view = identity(), projection = identity();
    Shared shared;
    std::array<Slot, 3> slots{};
    std::size_t maps = 0;
    std::vector<DrawnNode> nodes;
    Aabb cat, leaves;
    Aabb worldLeaves;
    bool drops = false;
  } drawn_;
  std::size_t mapsDrawn_ = 0;          // shadow maps drawn since the scene was made
  std::vector<char> windowTexture_;    // by texture: holds lit windows that follow the clock
  FrameDamage damage_;
  bool catDrawn_ = false;  // the last frame drew the cat
  bool skyDrawn_ = false;  // the last frame drew the sky dome
  bool skyChanged_ = true;  // the last frame drew the sky anew over all of it
  std::optional<SkyUniforms> skyDrawnWith_;

  // What the screen's palette pass was last drawn from: a pixel of it changes only where the
  // G-buffer or the sky was drawn again, or everywhere when these change.
  struct ScreenInputs {
    ImageSize size{};
    float soft = 0, deepIndex = 0, deepBelow = 0, fog = 0, fogIndex = 0;
    std::uint64_t lut = 0;
    bool operator==(const ScreenInputs&) const = default;
  };
  std::optional<ScreenInputs> screenDrawn_;
  std::uint64_t lutVersion_ = 0;  // colour tables uploaded
  FrameDamage screenDamage_;
  bool presentPending_ = true;  // the drawing buffer needs the screen even if nothing changed
  bool screenChanged_ = false;  // the last frame changed a pixel of the screen
  bool compareScreens_ = offscreen_;  // set by presentChangesOnly
  bool compareReady_ = false;  // the driver has made its way of comparing screens

  CatMesh catMesh_;
  std::unique_ptr<Gpu> gpu_;
};

}  // namespace nook
