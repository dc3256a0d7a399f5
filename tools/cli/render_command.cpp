// nook-cli render: one frame of a room drawn headless (EGL on Mesa) by the room view the page
// runs, written as the internal image in PNG, optionally scaled up by a whole factor.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "cli/bundle_dir.hpp"
#include "cli/commands.hpp"
#include "cli/render_support.hpp"
#include "game/room_view.hpp"
#include "base/random.hpp"
#include "render/headless_gl.hpp"

namespace nook::cli {
namespace {

std::vector<double> numbers(const std::string& text, char separator, std::size_t count, const std::string& what) {
  std::vector<double> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, separator)) {
    std::size_t used = 0;
    try {
      out.push_back(std::stod(item, &used));
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != item.size() || item.empty()) throw Error(what + " needs numbers, not " + text);
  }
  if (out.size() != count) throw Error(what + " needs " + std::to_string(count) + " numbers, not " + text);
  return out;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(item);
  return out;
}

}  // namespace

Millis instantOf(const std::string& text) {
  const auto instant = parseTimestamp(text);
  if (!instant) throw Error("--at needs a UTC timestamp such as 2024-06-21T18:30:00Z, not " + text);
  const int ms = instant->fraction.empty() ? 0 : std::stoi((instant->fraction + "00").substr(0, 3));
  return instant->seconds * 1000 + ms;
}

RenderRequest parseRenderArgs(const Args& a) {
  RenderRequest r;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string& flag = a[i];
    if (i + 1 >= a.size()) throw UsageError();
    const std::string& value = a[++i];
    if (flag == "--bundle") r.bundle = value;
    else if (flag == "--room") r.room = value;
    else if (flag == "--at") r.at = instantOf(value);
    else if (flag == "--eye") {
      const auto v = numbers(value, ',', 2, "--eye");
      r.pose.eye = {v[0], v[1]};
    } else if (flag == "--height") r.pose.height = numbers(value, ',', 1, "--height")[0];
    else if (flag == "--yaw") r.pose.yaw = radians(numbers(value, ',', 1, "--yaw")[0]);
    else if (flag == "--pitch") r.pose.pitch = radians(numbers(value, ',', 1, "--pitch")[0]);
    else if (flag == "--size") {
      const auto v = numbers(value, 'x', 2, "--size");
      if (v[0] < 1 || v[1] < 1 || v[0] > kMaxImageWidth || v[1] > 4096 || v[0] != int(v[0]) || v[1] != int(v[1]))
        throw Error("--size needs whole sides from 1 to 2048 wide, not " + value);
      r.size = ImageSize{int(v[0]), int(v[1])};
    } else if (flag == "--lights") r.lights = words(value);
    else if (flag == "--fov") r.fov = numbers(value, ',', 1, "--fov")[0];
    else if (flag == "--scale") {
      const double k = numbers(value, ',', 1, "--scale")[0];
      if (k < 1 || k > 16 || k != int(k)) throw Error("--scale needs a whole factor from 1 to 16, not " + value);
      r.scale = int(k);
    } else if (flag == "--weather") r.weather = value;
    else if (flag == "--season") r.season = value;
    else if (flag == "--seconds") {
      const double t = numbers(value, ',', 1, "--seconds")[0];
      if (!(t >= 0 && t <= 600)) throw Error("--seconds needs a number from 0 to 600, not " + value);
      r.seconds = t;
    } else if (flag == "--cat") {
      const auto colon = value.find(':');
      if (colon == std::string::npos || colon == 0 || colon + 1 == value.size())
        throw Error("--cat needs <place>:<activity>, not " + value);
      r.cat = std::pair{value.substr(0, colon), value.substr(colon + 1)};
    } else if (flag == "--cat-seconds") {
      const double t = numbers(value, ',', 1, "--cat-seconds")[0];
      if (!(t >= 0 && t <= 3600)) throw Error("--cat-seconds needs a number from 0 to 3600, not " + value);
      r.catSeconds = t;
    } else if (flag == "--cat-request") {
      r.catRequest = value;
    } else if (flag == "--cat-until") {
      const auto colon = value.find(':');
      r.catUntil = colon == std::string::npos ? std::pair{value, std::string("{}")}
                                              : std::pair{value.substr(0, colon), value.substr(colon + 1)};
    } else if (flag == "--frames") {
      const double n = numbers(value, ',', 1, "--frames")[0];
      if (n < 1 || n > 64 || n != int(n)) throw Error("--frames needs a whole number from 1 to 64, not " + value);
      r.frames = int(n);
    } else if (flag == "--every") {
      const double t = numbers(value, ',', 1, "--every")[0];
      if (!(t > 0 && t <= 60)) throw Error("--every needs seconds above 0 and at most 60, not " + value);
      r.every = t;
    } else if (flag == "--seat") r.seat = value;
    else if (flag == "--write") {
      const double t = numbers(value, ',', 1, "--write")[0];
      if (!(t >= 0 && t <= 600)) throw Error("--write needs a number of seconds from 0 to 600, not " + value);
      r.write = t;
    } else if (flag == "--walk") {
      const auto v = numbers(value, ',', 2, "--walk");
      r.walk = Vec2{v[0], v[1]};
    } else if (flag == "--out") r.out = value;
    else throw UsageError();
  }
  if (r.bundle.empty() || r.room.empty() || r.out.empty()) throw UsageError();
  return r;
}

Environment environmentFor(const RoomDescription& room, const std::optional<std::vector<std::string>>& lights) {
  Environment env;
  for (const auto& [id, light] : room.lights) {
    bool on = light.on;
    if (lights) on = std::find(lights->begin(), lights->end(), id) != lights->end();
    env.lights.push(id, on);
  }
  if (lights)
    for (const auto& id : *lights)
      if (!room.lights.contains(id)) throw Error("room has no light " + id);
  return env;
}

void applyWorldChoices(RoomView& view, const LoadedBundle& bundle, const RenderRequest& r) {
  const auto& world = bundle.world;
  if (r.weather) {
    const WeatherPreset* preset = world ? world->weather.presets.find(*r.weather) : nullptr;
    if (!preset) throw Error("the world has no weather preset " + *r.weather);
    view.setWeather(preset->weather);
  }
  if (r.season) {
    const bool known = world && std::any_of(world->seasons.begin(), world->seasons.end(),
                                            [&](const Season& s) { return s.name == *r.season; });
    if (!known) throw Error("the world has no season " + *r.season);
    view.setSeason(*r.season);
  }
}

void startMoving(RoomView& view, const RenderRequest& r) {
  if (r.seat) view.seatAt(*r.seat);
  if (r.write) {
    view.startWriting();
    if (!view.writingActive()) throw Error("nothing to write on here: --write needs --seat at a writing seat");
  }
  if (r.walk) view.walkTo(*r.walk);
}

Image renderFrame(const LoadedBundle& loaded, const RenderRequest& r) {
  auto bundle = std::make_shared<const LoadedBundle>(loaded);
  const RoomDescription* room = bundle->rooms.find(r.room);
  if (!room) throw Error("room " + r.room + " is missing");
  const Millis at = r.at ? *r.at
                         : std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  RoomViewHost host;
  host.now = [at] { return at; };
  // The view makes its cat, which draws its first idle timers from the shared source: seeded
  // first, they are the same every run, and so is every draw the cat takes later, between the
  // leaves' and the drops'.
  sharedRandom().seed(1);
  RoomView view(bundle, r.room, environmentFor(*room, r.lights), host, true);
  if (r.fov) view.setOptics(Optics{*r.fov, 1, 0.1, false});
  if (r.size) view.scene().resize(r.size->width, r.size->height);
  view.setPose(r.pose);
  applyWorldChoices(view, *bundle, r);
  startMoving(view, r);
  // Leaves, drops and clouds run as they would at 60 frames a second, from a seeded source so
  // the same command draws the same picture; seeded again, their draws start the same whatever
  // the view took while it was made.
  const double seconds = std::max(r.seconds, r.write.value_or(0));
  if (seconds > 0) {
    sharedRandom().seed(1);
    const long frames = std::lround(seconds * 60);
    for (long i = 0; i <= frames; ++i) view.frame(double(i) * 1000 / 60);
  }
  if (r.cat) {
    view.resetCat(1);
    view.placeCat(r.cat->first, r.cat->second);
  }
  if (r.catSeconds > 0 || r.frames > 1) view.advance(r.catSeconds);
  if (r.catRequest) view.request(*r.catRequest);
  if (r.catUntil) view.advanceUntil(r.catUntil->first, parseJson(r.catUntil->second), 3600);
  // Commands leave the picture to the next drawing: each read draws first.
  const auto picture = [&] {
    view.draw();
    return view.scene().readScreen();
  };
  if (r.frames == 1) return picture();
  std::vector<Image> sheet;
  for (int i = 0; i < r.frames; ++i) {
    if (i > 0) view.advance(r.every);
    sheet.push_back(picture());
  }
  return contactSheet(sheet, std::min(r.frames, 4));
}

Image scaledUp(const Image& image, int k) {
  if (k == 1) return image;
  Image out;
  out.width = image.width * k;
  out.height = image.height * k;
  out.rgba.resize(std::size_t(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      std::copy_n(&image.rgba[(std::size_t(y / k) * image.width + x / k) * 4], 4,
                  &out.rgba[(std::size_t(y) * out.width + x) * 4]);
  return out;
}

Image contactSheet(const std::vector<Image>& frames, int columns) {
  Image out;
  if (frames.empty()) return out;
  const int w = frames[0].width, h = frames[0].height, rows = (int(frames.size()) + columns - 1) / columns;
  out.width = columns * w + columns - 1;
  out.height = rows * h + rows - 1;
  out.rgba.assign(std::size_t(out.width) * out.height * 4, 0);
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) out.rgba[i + 3] = 255;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const int x0 = int(f % columns) * (w + 1), y0 = int(f / columns) * (h + 1);
    for (int y = 0; y < h; ++y)
      std::copy_n(&frames[f].rgba[std::size_t(y) * w * 4], std::size_t(w) * 4,
                  &out.rgba[(std::size_t(y0 + y) * out.width + x0) * 4]);
  }
  return out;
}

void writePng(const std::filesystem::path& path, const Image& image) {
  if (!stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4))
    throw Error("could not write " + path.string());
}

int renderCommand(const Args& a) {
  try {
    const RenderRequest r = parseRenderArgs(a);
    const LoadedBundle bundle = loadBundleDir(r.bundle);
    HeadlessGl gl;
    const Image image = renderFrame(bundle, r);
    writePng(r.out, scaledUp(image, r.scale));
    std::cout << "wrote " << image.width << "x" << image.height << " of room " << r.room << " to " << r.out.string()
              << '\n';
    return 0;
  } catch (const UsageError&) {
    return kUsage;
  } catch (const BundleFileError& e) {
    std::cout << "in " << e.file() << ":\n" << e.what() << '\n';
  } catch (const std::exception& e) {
    std::cout << e.what() << '\n';
  }
  return 1;
}

}  // namespace nook::cli
