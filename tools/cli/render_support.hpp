#pragma once
// What the render and bench commands share: the parsed command line and one headless frame.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "content/loaded_bundle.hpp"
#include "game/room_view.hpp"
#include "view/projection.hpp"
#include "world/clock.hpp"

namespace nook::cli {

struct UsageError {};

struct RenderRequest {
  std::filesystem::path bundle;
  std::string room;
  std::optional<Millis> at;
  Pose pose{{0, 10}, 0, 0, 0};
  std::optional<ImageSize> size;
  std::optional<std::vector<std::string>> lights;  // the lights on; none: the room's own
  std::optional<double> fov;
  std::optional<std::string> weather;  // a preset of the world; none: the live weather
  std::optional<std::string> season;   // a season of the world; none: by the date
  double seconds = 0;                  // how long the room runs before the frame is taken
  std::optional<std::string> seat;     // seated there, as the seat looks
  std::optional<double> write;         // seconds of writing at the seat before the frame
  std::optional<Vec2> walk;            // a walk there starts before the room runs
  int scale = 1;
  // The cat placed at a place doing an activity, run for catSeconds from a seeded source; a
  // contact sheet of `frames` pictures `every` seconds apart.
  std::optional<std::pair<std::string, std::string>> cat;
  double catSeconds = 0;
  // Then a routine asked for, and the cat run until a signal of this kind and fields (JSON) comes.
  std::optional<std::string> catRequest;
  std::optional<std::pair<std::string, std::string>> catUntil;
  int frames = 1;
  double every = 0.25;
  std::filesystem::path out;
};

Millis instantOf(const std::string& text);
RenderRequest parseRenderArgs(const Args& args);
Environment environmentFor(const RoomDescription& room, const std::optional<std::vector<std::string>>& lights);
// The request's weather preset and season, checked against the bundle's world.
void applyWorldChoices(RoomView& view, const LoadedBundle& bundle, const RenderRequest& request);
// Sits, starts writing or starts a walk as the request asks.
void startMoving(RoomView& view, const RenderRequest& request);
// Draws one frame; needs a current GL context.
Image renderFrame(const LoadedBundle& bundle, const RenderRequest& request);
Image scaledUp(const Image& image, int factor);
// Pictures of one size side by side, `columns` to a row, a one-pixel black gap between them.
Image contactSheet(const std::vector<Image>& frames, int columns);
void writePng(const std::filesystem::path& path, const Image& image);
// The checked room file with every default filled in; the lights' defaults come from the
// palette.json found beside the file or in a folder above it.
std::string checkedRoom(const std::filesystem::path& file);

}  // namespace nook::cli
