// Loading a bundle from an in-memory byte source: step order, failures and texture decoding.
#include "content/bundle_loader.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace nook {
namespace {

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string shippedText(const std::string& name) {
  std::ifstream in(std::string(NOOK_SOURCE_DIR) + "/content/" + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes pngOf(int w, int h, const std::vector<std::uint8_t>& rgba) {
  Bytes out;
  stbi_write_png_to_func([](void* ctx, void* data, int size) {
    auto* bytes = static_cast<Bytes*>(ctx);
    bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  }, &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

// The least a room file holds: one object of one part.
constexpr const char* kSmallRoom = R"({"id":"small","name":"Small","facing":180,"camera":{"fov":77,"center":[80,56]},
  "lights":{},"objects":[{"id":"box","parts":[{"shape":"disc","center":[0,0],"y":44,"inner":0,"outer":10,
  "face":{"layers":[{"color":"plaster"}]}}]}]})";

// A small bundle: files by path, with made-up digests derived from the path.
struct Fixture {
  std::map<std::string, Bytes> files;
  std::map<std::string, FileKind> kinds;
  std::string entry = "game.json";

  void add(const std::string& path, Bytes bytes, FileKind kind = FileKind::json) {
    files[path] = std::move(bytes);
    kinds[path] = kind;
  }
  static std::string digestOf(const std::string& path) {
    std::string d = std::to_string(std::hash<std::string>{}(path));
    return std::string(64 - d.size(), '0') + d;
  }
  Manifest manifest() const {
    Manifest m{1, "1.0.2", "1970-01-01T00:00:00.000Z", entry, {}};
    for (const auto& [path, bytes] : files) m.files.push_back({path, kinds.at(path), digestOf(path), (std::int64_t)bytes.size()});
    return m;
  }
  // Loads, recording which paths each step asked for.
  LoadedBundle load(std::vector<std::vector<std::string>>* steps = nullptr) const {
    BundleLoader loader(manifest());
    while (!loader.done()) {
      std::vector<std::string> asked;
      for (std::size_t i = 0; i < loader.pending().size(); ++i) {
        const auto& path = loader.pending()[i].path;
        EXPECT_EQ(loader.pending()[i].sha256, digestOf(path));
        asked.push_back(path);
        loader.provide(i, files.at(path));
      }
      if (steps) steps->push_back(asked);
      loader.advance();
    }
    return loader.take();
  }
};

Fixture fullFixture() {
  Fixture f;
  f.add("game.json", bytesOf(R"({"format":1,"title":"Nook","resolution":{"width":160,"height":144},
    "palette":"palette.json","cat":"cat.json","world":"world.json","startRoom":"nook",
    "rooms":{"nook":"rooms/nook.json","attic":"rooms/attic.json"},
    "locales":{"en-US":"locales/en-us.json","de-DE":"locales/de-de.json"}})"));
  f.add("palette.json", bytesOf(shippedText("palette.json")));
  f.add("cat.json", bytesOf(shippedText("cat.json")));
  for (const char* p : {"world.json", "locales/en-us.json", "locales/de-de.json"}) f.add(p, bytesOf("{}"));
  for (const char* p : {"rooms/nook.json", "rooms/attic.json"}) f.add(p, bytesOf(kSmallRoom));
  f.add("world.json", bytesOf(shippedText("world.json")));
  f.add("textures/t000.png", pngOf(2, 1, {200, 100, 50, 0, 1, 2, 3, 255}), FileKind::texture);
  f.add("textures/t001.png", pngOf(1, 1, {9, 9, 9, 128}), FileKind::texture);
  f.add("music.ogg", bytesOf("not decoded"), FileKind::audio);
  return f;
}

TEST(BundleLoader, StepsRunInOrderAndEachAsksForItsFiles) {
  std::vector<std::vector<std::string>> steps;
  const auto bundle = fullFixture().load(&steps);
  const std::vector<std::vector<std::string>> want = {
      {"game.json"}, {"palette.json"}, {"cat.json"}, {"world.json"},
      {"locales/en-us.json", "locales/de-de.json"}, {"rooms/nook.json", "rooms/attic.json"},
      {"textures/t000.png", "textures/t001.png"}};
  EXPECT_EQ(steps, want);
  EXPECT_EQ(bundle.game.title, "Nook");
  EXPECT_EQ(bundle.palette.bases.size(), 87u);
  EXPECT_TRUE(bundle.cat && bundle.world);
  EXPECT_EQ(bundle.messages.size(), 2u);
  EXPECT_TRUE(bundle.rooms.contains("attic"));
}

// Fetched all at once in this order, the early steps' descriptions do not wait behind textures.
TEST(BundleLoader, TheReadingOrderPutsTheEntryAndDescriptionsBeforeTexturesAndTheRest) {
  Fixture f;
  f.add("music.ogg", bytesOf("not decoded"), FileKind::audio);
  f.add("textures/t000.png", pngOf(1, 1, {9, 9, 9, 128}), FileKind::texture);
  f.add("palette.json", bytesOf("{}"));
  f.add("world.json", bytesOf("{}"));
  f.add("game.json", bytesOf("{}"));
  std::vector<std::string> paths;
  for (const auto& r : BundleLoader(f.manifest()).readingOrder()) {
    EXPECT_EQ(r.sha256, f.digestOf(r.path));
    paths.push_back(r.path);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"game.json", "palette.json", "world.json", "textures/t000.png", "music.ogg"}));
}

TEST(BundleLoader, TexturesKeepTheirStoredValues) {
  const auto bundle = fullFixture().load();
  const auto& t = bundle.textures.at("textures/t000.png");
  EXPECT_EQ(t.width, 2);
  EXPECT_EQ(t.height, 1);
  // A transparent pixel keeps its colour channels: nothing is premultiplied.
  EXPECT_EQ(t.rgba, (std::vector<std::uint8_t>{200, 100, 50, 0, 1, 2, 3, 255}));
  EXPECT_EQ(bundle.textures.at("textures/t001.png").rgba, (std::vector<std::uint8_t>{9, 9, 9, 128}));
}

TEST(BundleLoader, OptionalDescriptionsAreSkipped) {
  Fixture f;
  f.add("game.json", bytesOf(R"({"format":1,"title":"Nook","resolution":{"width":160,"height":144},
    "palette":"palette.json","startRoom":"nook","rooms":{}})"));
  f.add("palette.json", bytesOf(shippedText("palette.json")));
  std::vector<std::vector<std::string>> steps;
  const auto bundle = f.load(&steps);
  EXPECT_EQ(steps.size(), 2u);
  EXPECT_FALSE(bundle.cat || bundle.world);
  EXPECT_TRUE(bundle.messages.empty());
}

std::pair<std::string, std::string> failureOf(const Fixture& f) {
  try {
    f.load();
  } catch (const BundleFileError& e) {
    return {e.file(), e.what()};
  }
  return {"", "no failure"};
}

TEST(BundleLoader, FailuresNameTheFileAndStopLoading) {
  {
    auto f = fullFixture();
    f.files.erase("world.json");
    f.kinds.erase("world.json");
    EXPECT_EQ(failureOf(f), std::make_pair(std::string("world.json"), std::string("world.json is not on this device")));
  }
  {
    auto f = fullFixture();
    f.files["palette.json"] = bytesOf(R"({"bases":[]})");
    const auto [file, message] = failureOf(f);
    EXPECT_EQ(file, "palette.json");
    EXPECT_EQ(Json::parse(message)[0]["path"], Json::parse(R"(["bases"])"));
  }
  {
    auto f = fullFixture();
    f.files["world.json"] = bytesOf(R"({"weather":{"initial":"sunny","presets":{}}})");
    const auto [file, message] = failureOf(f);
    EXPECT_EQ(file, "world.json");
    EXPECT_NE(message.find("the initial weather must be one of the presets"), std::string::npos);
  }
  {
    auto f = fullFixture();
    f.files["rooms/attic.json"] = bytesOf("{\"a\":");
    EXPECT_EQ(failureOf(f).first, "rooms/attic.json");
  }
  {
    auto f = fullFixture();
    f.files["textures/t001.png"] = bytesOf("not a png");
    const auto [file, message] = failureOf(f);
    EXPECT_EQ(file, "textures/t001.png");
    EXPECT_NE(message.find("image could not be decoded"), std::string::npos);
  }
  {
    auto f = fullFixture();
    f.files["cat.json"] = Bytes{'"', 0xc3, 0x28, '"'};  // not UTF-8
    EXPECT_EQ(failureOf(f).first, "cat.json");
  }
}

TEST(BundleLoader, AFailedLoaderHoldsNothing) {
  auto f = fullFixture();
  f.files["palette.json"] = bytesOf("[]");
  BundleLoader loader(f.manifest());
  loader.provide(0, f.files.at("game.json"));
  loader.advance();
  loader.provide(0, f.files.at("palette.json"));
  EXPECT_THROW(loader.advance(), BundleFileError);
  EXPECT_TRUE(loader.done());
  EXPECT_TRUE(loader.pending().empty());
  EXPECT_THROW(loader.take(), Error);
}

TEST(BundleLoader, AdvancingWithoutEveryFileIsAnError) {
  BundleLoader loader(fullFixture().manifest());
  EXPECT_THROW(loader.advance(), Error);
  EXPECT_THROW(loader.provide(1, {}), Error);
}

}  // namespace
}  // namespace nook
