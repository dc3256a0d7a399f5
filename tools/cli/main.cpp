// nook-cli: the developer's tool for content. Each command prints its result and exits 0, or
// prints the failure and exits 1; a misused command line exits 2.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "cli/bundle_dir.hpp"
#include "cli/bundle_writer.hpp"
#include "content/game_description.hpp"
#include "content/json.hpp"
#include "content/manifest.hpp"
#include "content/palette.hpp"
#include "content/schema.hpp"

namespace fs = std::filesystem;
using namespace nook;

namespace {

using Args = std::vector<std::string>;

int usage() {
  std::cerr << "usage:\n"
               "  nook-cli validate <bundle-dir>\n"
               "  nook-cli check <manifest|game|palette> <file>\n"
               "  nook-cli bundle <content-dir> <out-dir>\n"
               "  nook-cli bench load <bundle-dir> [runs]\n";
  return 2;
}

template <class T>
std::string checkedRecord(const schema::Schema<T>& schema, const fs::path& file) {
  return prettyJson(schema.write(schema::validate(schema, parseJson(cli::readFileBytes(file)))));
}

int validateCommand(const Args& a) {
  if (a.size() != 1) return usage();
  try {
    const auto bundle = cli::loadBundleDir(a[0]);
    std::cout << "ok " << bundle.manifest.version << ' ' << bundle.manifest.files.size() << " files\n";
    return 0;
  } catch (const BundleFileError& e) {
    std::cerr << "in " << e.file() << ":\n";
    std::cout << e.what() << '\n';
  } catch (const Error& e) {
    std::cout << e.what() << '\n';
  }
  return 1;
}

int checkCommand(const Args& a) {
  if (a.size() != 2) return usage();
  static const std::map<std::string, std::function<std::string(const fs::path&)>> kinds = {
      {"manifest", [](const fs::path& f) { return checkedRecord(manifestSchema(), f); }},
      {"game", [](const fs::path& f) { return checkedRecord(gameDescriptionSchema(), f); }},
      {"palette", [](const fs::path& f) { return checkedRecord(paletteSchema(), f); }},
  };
  const auto kind = kinds.find(a[0]);
  if (kind == kinds.end()) return usage();
  try {
    std::cout << kind->second(a[1]) << '\n';
    return 0;
  } catch (const Error& e) {
    std::cout << e.what() << '\n';
    return 1;
  }
}

int bundleCommand(const Args& a) {
  if (a.size() != 2) return usage();
  try {
    const auto m = cli::writeBundle(a[0], a[1]);
    std::cout << "wrote " << m.version << ' ' << m.files.size() << " files to " << a[1] << '\n';
    return 0;
  } catch (const std::exception& e) {
    std::cout << e.what() << '\n';
    return 1;
  }
}

// Loading figures for comparison within one run, never a pass or fail.
int benchCommand(const Args& a) {
  if (a.size() < 2 || a[0] != "load") return usage();
  const int runs = a.size() > 2 ? std::stoi(a[2]) : 20;
  try {
    using Clock = std::chrono::steady_clock;
    const auto readStart = Clock::now();
    const auto manifest = cli::readBundleManifest(a[1]);
    std::map<std::string, Bytes> files;
    for (const auto& f : manifest.files) files.emplace(f.sha256, cli::readFileBytes(fs::path(a[1]) / f.sha256));
    const double readMs = std::chrono::duration<double, std::milli>(Clock::now() - readStart).count();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
      const auto start = Clock::now();
      auto bundle = loadBundle(manifest, [&](const FileRequest& f) { return files.at(f.sha256); });
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  const Args args(argv + 2, argv + argc);
  if (command == "validate") return validateCommand(args);
  if (command == "check") return checkCommand(args);
  if (command == "bundle") return bundleCommand(args);
  if (command == "bench") return benchCommand(args);
  return usage();
}
