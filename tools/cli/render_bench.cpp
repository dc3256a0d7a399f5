// nook-cli bench frame and check room: figures of the room view's frame, and the room file check.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "cli/bundle_dir.hpp"
#include "cli/render_support.hpp"
#include "game/room_view.hpp"
#include "render/headless_gl.hpp"

namespace nook::cli {
namespace fs = std::filesystem;

std::string checkedRoom(const fs::path& file) {
  fs::path dir = fs::absolute(file).parent_path();
  for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
    const fs::path palette = dir / "palette.json";
    if (!fs::exists(palette)) continue;
    const auto lighting = schema::validate(paletteSchema(), parseJson(readFileBytes(palette))).lighting;
    const auto schema = roomDescriptionSchema(lighting);
    return prettyJson(schema.write(schema::validate(schema, parseJson(readFileBytes(file)))));
  }
  throw Error("no palette.json beside " + file.string() + " or above it for the lights' defaults");
}

// Frame figures for comparison within one run, never a pass or fail: the time to issue a frame's
// step and drawing, the same with the GPU's work finished (llvmpipe draws on the CPU), and the
// triangles per frame.
int benchFrameCommand(const Args& a) {
  try {
    Args rest;
    int frames = 120;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] == "--frames" && i + 1 < a.size()) frames = std::max(1, std::stoi(a[++i]));
      else rest.push_back(a[i]);
    }
    rest.push_back("--out");
    rest.push_back("-");
    const RenderRequest r = parseRenderArgs(rest);
    auto bundle = std::make_shared<const LoadedBundle>(loadBundleDir(r.bundle));
    const RoomDescription* room = bundle->rooms.find(r.room);
    if (!room) throw Error("room " + r.room + " is missing");
    HeadlessGl gl;
    using Clock = std::chrono::steady_clock;
    const Millis at = r.at.value_or(1718994600000);
    RoomViewHost host;
    host.now = [at] { return at; };
    const auto buildStart = Clock::now();
    RoomView view(bundle, r.room, environmentFor(*room, r.lights), host, true);
    if (r.size) view.scene().resize(r.size->width, r.size->height);
    view.setPose(r.pose);
    applyWorldChoices(view, *bundle, r);
    startMoving(view, r);
    view.draw();
    glFinish();
    const double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - buildStart).count();
    std::vector<double> times, cpu;
    double t = 0, redrawn = 0, screened = 0;
    int presented = 0, changed = 0;
    const std::size_t wholeBefore = view.scene().redraws().wholeFrames;
    for (int i = 0; i < frames; ++i) {
      const auto start = Clock::now();
      view.frame(t += 1000.0 / 60);
      cpu.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      glFinish();
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      const auto figures = view.scene().figures();
      redrawn += figures.redrawnShare;
      screened += figures.screenShare;
      presented += figures.screenShare > 0;
      changed += figures.screenChanged;
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    const auto f = view.scene().figures();
    std::printf("bench frame: room %s at %dx%d, %zu meshes, %zu triangles and %zu draws per frame; build and first "
                "frame %.1f ms; over %d frames: step and drawing issued median %.3f ms, with the GPU's work "
                "finished median %.3f ms (min %.3f, max %.3f)\n",
                r.room.c_str(), view.screen().width, view.screen().height, f.meshes, f.trianglesPerFrame,
                f.drawsPerFrame, buildMs, frames, cpu[cpu.size() / 2], times[times.size() / 2], times.front(),
                times.back());
    std::printf("G-buffer: %zu of %d frames drawn whole; %.1f %% of its pixels drawn again per frame on average\n",
                view.scene().redraws().wholeFrames - wholeBefore, frames, 100 * redrawn / frames);
    std::printf("screen: %d of %d frames drew on it, %d changed it (and were presented); %.1f %% of its pixels drawn "
                "again per frame on average\n",
                presented, frames, changed, 100 * screened / frames);
    std::printf("meshes: %.2f MiB of vertices and indices\n", double(f.meshBytes) / (1 << 20));
    std::printf("heaviest objects:");
    for (std::size_t i = 0; i < std::min<std::size_t>(12, f.trianglesByObject.size()); ++i)
      std::printf(" %s %zu%s", f.trianglesByObject[i].first.c_str(), f.trianglesByObject[i].second, i < 11 ? "," : "");
    std::printf("\n");
    return 0;
  } catch (const UsageError&) {
    return kUsage;
  } catch (const std::exception& e) {
    std::cout << e.what() << '\n';
    return 1;
  }
}

}  // namespace nook::cli
