/*
 * Turns the content directory into a checked room, world and texture list, then lays these over
 * the hand-written files and brings an output directory into line with the result. generate comes
 * first, since its result is what bundleTree and writeBundleTree work from. The room and world
 * builders share one Library, which gathers their textures as they run. Schema, palette and
 * texture checks all finish before generate returns, so a failed check throws before anything is
 * written.
 */
#include "generate.hpp"

#include <fstream>
#include <set>
#include <sstream>

#include "base/error.hpp"
#include "content/palette.hpp"
#include "content/schema.hpp"
#include "library.hpp"
#include "render/geometry.hpp"
#include "room/room_description.hpp"
#include "world/world_description.hpp"

namespace nook::content {
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(path.string() + " cannot be read");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Json readJson(const fs::path& path) {
  const auto bytes = readBytes(path);
  try {
    return parseJson(bytes);
  } catch (const Error& e) {
    // The parser sees only bytes, so the path is added here to tell which file failed.
    throw Error(path.string() + ": " + e.what());
  }
}

template <class T>
T validated(const schema::Schema<T>& schema, const Json& value, const std::string& what) {
  try {
    return schema::validate(schema, value);
  } catch (const Error& e) {
    throw Error(what + " does not pass its schema: " + e.what());
  }
}

// Every layer of every part names a colour of the palette or one of the generated textures.
void checkLayers(const std::vector<RoomObject>& objects, const Palette& palette, const std::set<std::string>& textures,
                 const std::string& where) {
  auto check = [&](const Layers& layers, const std::string& id) {
    for (const auto& layer : layers) {
      if (layer.kind == FaceLayer::Kind::colour && !palette.indexOf(layer.name))
        throw Error(where + " " + id + ": colour " + layer.name + " is not in the palette");
      if (layer.kind == FaceLayer::Kind::texture && !textures.contains(layer.name))
        throw Error(where + " " + id + ": texture " + layer.name + " is missing");
    }
  };
  for (const auto& object : objects)
    for (const auto& part : object.parts) {
      check(part.face.layers, object.id);
      for (const auto& [_, layers] : part.face.variants) check(layers, object.id);
    }
}

std::string text(const Json& value) { return value.dump() + "\n"; }

}  // namespace

Generated generate(const fs::path& contentDir) {
  const Palette palette = validated(paletteSchema(), readJson(contentDir / "palette.json"), "palette.json");
  std::map<std::string, std::uint8_t> byName;
  // A colour's index is its position in palette.bases, held in a byte; reordering the palette
  // changes the indices in the generated maps.
  for (std::size_t i = 0; i < palette.bases.size(); ++i) byName[palette.bases[i].name] = std::uint8_t(i);
  Library lib{Colours(std::move(byName)), Textures(), contentDir / "sources"};

  Generated g;
  // The room is built before the world because textures are numbered in the order they are first
  // added; swapping the two would renumber the files.
  g.room = buildRoom(lib);
  g.world = readJson(contentDir / "world.json");
  g.world["objects"] = buildWorldObjects(lib);
  // Copied only after both builders have run, or the world's textures would be left out.
  g.textures = lib.textures.maps();

  std::set<std::string> paths;
  for (std::size_t i = 0; i < g.textures.size(); ++i) paths.insert(Textures::pathOf(i));
  // The validated structs serve only the checks below; the Json in g is what gets written.
  const auto room = validated(roomDescriptionSchema(palette.lighting), g.room, "rooms/nook.json");
  const auto world = validated(worldDescriptionSchema(), g.world, "world.json");
  checkLayers(room.objects, palette, paths, "room object");
  checkLayers(world.objects, palette, paths, "world object");
  // With 20 bases, indices 0 to 19 pass and 20 throws. Uncovered texels are skipped, whatever
  // index they hold.
  for (const auto& map : g.textures)
    for (int y = 0; y < map.height(); ++y)
      for (int x = 0; x < map.width(); ++x)
        if (map.covered(x, y) && map.index(x, y) >= palette.bases.size())
          throw Error("a texture holds an index the palette does not have");
  return g;
}

std::map<std::string, std::vector<std::uint8_t>> bundleTree(const fs::path& contentDir, const Generated& g) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& item : fs::recursive_directory_iterator(contentDir)) {
    if (!item.is_regular_file()) continue;
    // The generic form uses forward slashes on every platform, so the sources/ test and the
    // generated keys match.
    const auto path = fs::relative(item.path(), contentDir).generic_string();
    if (path.starts_with("sources/")) continue;
    files[path] = readBytes(item.path());
  }
  auto bytesOf = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  // Set after the scan, so the generated files replace hand-written ones at the same path, as
  // happens with world.json.
  files["rooms/nook.json"] = bytesOf(text(g.room));
  files["world.json"] = bytesOf(text(g.world));
  for (std::size_t i = 0; i < g.textures.size(); ++i) files[Textures::pathOf(i)] = g.textures[i].png();
  return files;
}

std::size_t writeBundleTree(const fs::path& contentDir, const Generated& generated, const fs::path& outDir) {
  const auto files = bundleTree(contentDir, generated);
  fs::create_directories(outDir);
  for (const auto& [path, bytes] : files) {
    const fs::path target = outDir / path;
    fs::create_directories(target.parent_path());
    // Unchanged files keep their time stamps, so the steps after this one see nothing new.
    if (fs::exists(target) && readBytes(target) == bytes) continue;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open is caught here too, as the stream stays in its failed state through the write.
    if (!out) throw Error(target.string() + " cannot be written");
  }
  // Any regular file under outDir that is not in the tree gets deleted, so the directory must hold
  // nothing else worth keeping. Paths are collected first because removing files during the walk
  // could disturb the iterator; emptied folders stay.
  std::vector<fs::path> stale;
  for (const auto& item : fs::recursive_directory_iterator(outDir))
    if (item.is_regular_file() && !files.contains(fs::relative(item.path(), outDir).generic_string()))
      stale.push_back(item.path());
  for (const auto& path : stale) fs::remove(path);
  return files.size();
}

GeometryFigures geometryOf(const Json& objects) {
  GeometryFigures f;
  const auto& schema = roomObjectSchema();
  for (const auto& o : objects) {
    // buildPart needs typed parts, so each object passes the schema again, and one that does not
    // fit throws.
    const RoomObject object = schema::validate(schema, o);
    ++f.objects;
    for (const auto& part : object.parts) {
      ++f.parts;
      f.triangles += buildPart(part).triangleCount();
    }
  }
  return f;
}

}  // namespace nook::content
