// The content commands: validate, check, bundle and bench load.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>

#include "cli/bundle_dir.hpp"
#include "cli/bundle_writer.hpp"
#include "cli/commands.hpp"
#include "cli/render_support.hpp"
#include "cat/cat_description.hpp"
#include "content/content_answer.hpp"
#include "content/game_description.hpp"
#include "content/json.hpp"
#include "content/locale.hpp"
#include "content/manifest.hpp"
#include "content/palette.hpp"
#include "content/schema.hpp"
#include "world/world_description.hpp"

namespace nook::cli {
namespace fs = std::filesystem;

namespace {

// Takes a file through JSON to a typed value and back. The text returned is written from the
// validated value, not copied from the file, so it shows what the schema understood. A failure at
// any step leaves as an exception for the caller to print.
template <class T>
std::string checkedRecord(const schema::Schema<T>& schema, const fs::path& file) {
  return prettyJson(schema.write(schema::validate(schema, parseJson(cli::readFileBytes(file)))));
}

}  // namespace

int validateCommand(const Args& a) {
  if (a.size() != 1) return kUsage;
  try {
    const auto bundle = loadBundleDir(a[0]);
    std::cout << "ok " << bundle.manifest.version << ' ' << bundle.manifest.files.size() << " files\n";
    // Success returns from inside the try; both handlers fall through to the shared failure status
    // at the end.
    return 0;
  } catch (const BundleFileError& e) {
    // The file goes to stderr and the message to stdout, so captured stdout holds the message
    // alone. Handlers are tried in order, so the one that can name the file stands first.
    std::cerr << "in " << e.file() << ":\n";
    std::cout << e.what() << '\n';
  } catch (const Error& e) {
    std::cout << e.what() << '\n';
  }
  return 1;
}

int checkCommand(const Args& a) {
  if (a.size() != 2) return kUsage;
  // Built on the first call and kept. Every entry has the same shape, a path in and printable text
  // out, which lets schemas of different types share one table.
  static const std::map<std::string, std::function<std::string(const fs::path&)>> kinds = {
      {"manifest", [](const fs::path& f) { return checkedRecord(manifestSchema(), f); }},
      {"game", [](const fs::path& f) { return checkedRecord(gameDescriptionSchema(), f); }},
      {"palette", [](const fs::path& f) { return checkedRecord(paletteSchema(), f); }},
      {"locale", [](const fs::path& f) { return checkedRecord(localeSchema(), f); }},
      {"answer", [](const fs::path& f) { return checkedRecord(contentAnswerSchema(), f); }},
      {"world", [](const fs::path& f) { return checkedRecord(worldDescriptionSchema(), f); }},
      {"cat", [](const fs::path& f) { return checkedRecord(catDescriptionSchema(), f); }},
      {"room", [](const fs::path& f) { return checkedRoom(f); }},
  };
  const auto kind = kinds.find(a[0]);
  // An unknown kind counts as misuse and is reported before the file is touched.
  if (kind == kinds.end()) return kUsage;
  try {
    std::cout << kind->second(a[1]) << '\n';
    return 0;
  } catch (const Error& e) {
    std::cout << e.what() << '\n';
    return 1;
  }
}

int bundleCommand(const Args& a) {
  if (a.size() != 2) return kUsage;
  try {
    const auto m = writeBundle(a[0], a[1]);
    std::cout << "wrote " << m.version << ' ' << m.files.size() << " files to " << a[1] << '\n';
    return 0;
  } catch (const std::exception& e) {
    std::cout << e.what() << '\n';
    return 1;
  }
}

// Loading figures for comparison within one run, never a pass or fail.
int benchCommand(const Args& a) {
  // The selecting word is dropped before passing on: bench cat dir arrives as {cat, dir}, and
  // benchCatCommand gets {dir}. These commands do their own argument checks, so the tests for load
  // come after them.
  if (!a.empty() && a[0] == "frame") return benchFrameCommand(Args(a.begin() + 1, a.end()));
  if (!a.empty() && a[0] == "world") return benchWorldCommand(Args(a.begin() + 1, a.end()));
  if (!a.empty() && a[0] == "cat") return benchCatCommand(Args(a.begin() + 1, a.end()));
  if (!a.empty() && a[0] == "json") return benchJsonCommand(Args(a.begin() + 1, a.end()));
  if (a.size() < 2 || a[0] != "load") return kUsage;
  const int runs = a.size() > 2 ? std::stoi(a[2]) : 20;
  try {
    using Clock = std::chrono::steady_clock;
    const auto readStart = Clock::now();
    const auto manifest = readBundleManifest(a[1]);
    std::map<std::string, Bytes> files;
    // All bytes are held in memory so that the timed runs below do no disk reads. Files sharing a
    // digest are stored once, since emplace keeps the first entry.
    for (const auto& f : manifest.files) files.emplace(f.sha256, readFileBytes(fs::path(a[1]) / f.sha256));
    // This figure also includes parsing and validating the manifest, not just reading.
    const double readMs = std::chrono::duration<double, std::milli>(Clock::now() - readStart).count();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
      const auto start = Clock::now();
      // The callback returns a copy of the stored bytes, so every run starts from the same input
      // and the copying is part of its time. The bundle is destroyed after the clock is read, so
      // its teardown is not.
      auto bundle = loadBundle(manifest, [&](const FileRequest& f) { return files.at(f.sha256); });
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    // Sorting puts the minimum first, the maximum last and the median in the middle; with the
    // default 20 runs the median shown is times[10], the upper of the two middle values.
    std::sort(times.begin(), times.end());
    std::printf("bench load: %zu files, read from disk %.2f ms; load and validate over %d runs: median %.3f ms, "
                "min %.3f ms, max %.3f ms\n",
                manifest.files.size(), readMs, runs, times[times.size() / 2], times.front(), times.back());
    return 0;
  } catch (const std::exception& e) {
    std::cout << e.what() << '\n';
    return 1;
  }
}

}  // namespace nook::cli
