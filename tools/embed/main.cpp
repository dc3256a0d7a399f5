// nook-embed: compresses every file of the built site with Brotli into one blob and writes the
// C++ table that the shell links in. Each file is compressed on its own so that a request
// decompresses only its entry.
//
//   nook-embed <web-dir> <out-dir>   writes <out-dir>/embedded_files.{bin,cpp}
//
// The site's download/ folder is left out. Outputs are replaced only when their bytes change,
// so an unchanged site relinks nothing.
#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDownloads = "download/";

struct Entry {
  std::string path;  // "/game/index.html"
  fs::path source;
  std::string compressed;
  std::uint64_t rawSize = 0;
  std::string error;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeIfChanged(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  if (fs::exists(path, ec) && readFile(path) == bytes) return;
  fs::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
  }
  fs::rename(temporary, path);
}

BrotliEncoderMode modeFor(const std::string& path) {
  for (const char* ext : {".html", ".js", ".mjs", ".css", ".json", ".svg", ".txt", ".xml"}) {
    if (path.ends_with(ext)) return BROTLI_MODE_TEXT;
  }
  for (const char* ext : {".woff2", ".woff", ".ttf", ".otf"}) {
    if (path.ends_with(ext)) return BROTLI_MODE_FONT;
  }
  return BROTLI_MODE_GENERIC;
}

void compress(Entry& entry) {
  std::string raw = readFile(entry.source);
  entry.rawSize = raw.size();
  std::size_t size = BrotliEncoderMaxCompressedSize(raw.size());
  if (size == 0) size = raw.size() + 1024;
  entry.compressed.resize(size);
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, modeFor(entry.path),
                             raw.size(), reinterpret_cast<const std::uint8_t*>(raw.data()), &size,
                             reinterpret_cast<std::uint8_t*>(entry.compressed.data()))) {
    entry.error = "brotli could not compress " + entry.source.string();
  }
  entry.compressed.resize(size);
}

std::string cppString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: nook-embed <web-dir> <out-dir>\n");
    return 2;
  }
  const fs::path web = argv[1], out = argv[2];
  try {
    if (!fs::is_directory(web)) {
      throw std::runtime_error(web.string() + " is not a directory: build the page first (tools/build.sh)");
    }
    std::vector<Entry> entries;
    for (const auto& file : fs::recursive_directory_iterator(web)) {
      if (!file.is_regular_file()) continue;
      std::string relative = fs::relative(file.path(), web).generic_string();
      // The site's downloads are the packages made from the executable; it does not carry them.
      if (relative.starts_with(kDownloads)) continue;
      for (char c : relative) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') {
          throw std::runtime_error("file name not servable as a path: " + relative);
        }
      }
      entries.push_back({"/" + relative, file.path(), {}, 0, {}});
    }
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.path < b.path; });
    if (entries.empty()) throw std::runtime_error(web.string() + " holds no files");

    // Maximum quality is slow on the large files; spread them over the cores.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    unsigned count = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 16));
    for (unsigned i = 0; i < count; ++i) {
      workers.emplace_back([&] {
        for (std::size_t at; (at = next++) < entries.size();) {
          try {
            compress(entries[at]);
          } catch (const std::exception& e) {
            entries[at].error = e.what();
          }
        }
      });
    }
    for (auto& worker : workers) worker.join();
    for (const Entry& e : entries) {
      if (!e.error.empty()) throw std::runtime_error(e.error);
    }

    std::string blob;
    std::ostringstream table;
    std::uint64_t raw = 0;
    for (const Entry& e : entries) {
      table << "    {" << cppString(e.path) << ", " << blob.size() << "u, " << e.compressed.size()
            << "u, " << e.rawSize << "u},\n";
      blob += e.compressed;
      raw += e.rawSize;
    }

    fs::create_directories(out);
    const fs::path blobPath = fs::absolute(out / "embedded_files.bin");
    std::ostringstream cpp;
    cpp << "// Generated by nook-embed from " << web.generic_string() << "; do not edit.\n"
        << "// " << entries.size() << " files, " << raw << " bytes, " << blob.size()
        << " compressed, blob digest " << std::hex << fnv1a(blob) << std::dec << ".\n"
        << "#include \"app/file_table.hpp\"\n\n"
        << "#if defined(__APPLE__)\n#define NOOK_BLOB_SECTION \".const_data\"\n"
        << "#define NOOK_BLOB_SYMBOL \"_nook_embedded_blob\"\n#else\n"
        << "#define NOOK_BLOB_SECTION \".section .rodata\"\n"
        << "#define NOOK_BLOB_SYMBOL \"nook_embedded_blob\"\n#endif\n"
        << "__asm__(NOOK_BLOB_SECTION \"\\n.balign 16\\n.globl \" NOOK_BLOB_SYMBOL \"\\n\" "
           "NOOK_BLOB_SYMBOL \":\\n.incbin \" "
        << cppString(cppString(blobPath.string())).substr(0) << " \"\\n.byte 0\\n.previous\\n\");\n"
        << "extern \"C\" const unsigned char nook_embedded_blob[];\n\n"
        << "namespace nook::shell {\nnamespace {\nconstexpr EmbeddedEntry kEntries[] = {\n"
        << table.str() << "};\n}  // namespace\n\n"
        << "const FileTable& FileTable::embedded() {\n"
        << "  static const FileTable table(kEntries, nook_embedded_blob);\n  return table;\n}\n\n"
        << "}  // namespace nook::shell\n";

    writeIfChanged(blobPath, blob);
    writeIfChanged(out / "embedded_files.cpp", cpp.str());
    std::printf("nook-embed: %zu files, %llu bytes, %zu compressed\n", entries.size(),
                static_cast<unsigned long long>(raw), blob.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nook-embed: %s\n", e.what());
    return 1;
  }
  return 0;
}
