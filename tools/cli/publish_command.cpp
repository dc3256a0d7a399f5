// publish: writes a bundle directory as the static tree a content server serves,
//   <out>/api/content/latest          the answer record: { latest: { version, publishedAt }, manifest }
//   <out>/api/content/files/<sha256>  each file's bytes
// so that any static web server can publish a content update.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "cli/bundle_dir.hpp"
#include "cli/commands.hpp"
#include "cli/sha256.hpp"
#include "content/content_answer.hpp"
#include "content/json.hpp"

namespace nook::cli {
namespace fs = std::filesystem;

namespace {

std::string utcNow() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char out[40];
  std::snprintf(out, sizeof out, "%s.%03dZ", text, static_cast<int>(ms));
  return out;
}

// Written beside the target and renamed over it, so a server never serves half a file.
void writeWhole(const fs::path& path, const void* data, std::size_t size) {
  const fs::path part = path.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw Error(part.string() + ": cannot be written");
  }
  fs::rename(part, path);
}

}  // namespace

int publishCommand(const Args& a) {
  if (a.size() != 2) return kUsage;
  const fs::path bundleDir = a[0], outDir = fs::path(a[1]) / "api" / "content";
  try {
    // A bundle that would not load is refused here rather than by every client that downloads it.
    const Manifest m = loadBundleDir(bundleDir).manifest;
    fs::create_directories(outDir / "files");
    std::set<std::string> written;
    for (const auto& f : m.files) {
      if (!written.insert(f.sha256).second) continue;
      const auto bytes = readFileBytes(bundleDir / f.sha256);
      // Clients refuse a file whose bytes do not match its name; so does publishing.
      if (sha256Hex(bytes) != f.sha256) throw Error(f.path + ": checksum mismatch");
      writeWhole(outDir / "files" / f.sha256, bytes.data(), bytes.size());
    }
    ContentAnswer answer{{m.version, utcNow()}, m};
    const Json record = contentAnswerSchema().write(answer);
    schema::validate(contentAnswerSchema(), record);
    // The answer goes last: until it names the new manifest, every file it needs is already there.
    const auto text = prettyJson(record) + "\n";
    writeWhole(outDir / "latest", text.data(), text.size());
    std::cout << "published " << m.version << ' ' << written.size() << " files to " << a[1] << '\n';
    return 0;
  } catch (const BundleFileError& e) {
    std::cerr << "in " << e.file() << ":\n";
    std::cout << e.what() << '\n';
  } catch (const std::exception& e) {
    std::cout << e.what() << '\n';
  }
  return 1;
}

}  // namespace nook::cli
