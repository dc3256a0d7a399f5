#pragma once
// The generator as a whole: from content/ (the hand-written descriptions and content/sources/)
// to a complete bundle source tree, checked as the game will check it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/json.hpp"
#include "pixmap.hpp"

namespace nook::content {

struct Generated {
  Json room;   // rooms/nook.json
  Json world;  // world.json: the hand-written file with its objects filled in
  std::vector<IndexMap> textures;  // textures/t000.png, t001.png, …
};

// Builds the room, the world's objects and the textures; validates the room and the world with
// the game's schemas and checks that every colour and texture the parts name exists. Throws
// nook::Error naming what is wrong.
Generated generate(const std::filesystem::path& contentDir);

// Every file of the bundle source tree by its bundle path: the files of contentDir except its
// sources/ folder, and the generated ones in their place.
std::map<std::string, std::vector<std::uint8_t>> bundleTree(const std::filesystem::path& contentDir,
                                                            const Generated& generated);

// Writes the tree into outDir and removes files there that the tree no longer has; returns the
// number of files in the tree.
std::size_t writeBundleTree(const std::filesystem::path& contentDir, const Generated& generated,
                            const std::filesystem::path& outDir);

// Figures of the generated geometry.
struct GeometryFigures {
  std::size_t objects = 0, parts = 0, triangles = 0;
};
GeometryFigures geometryOf(const Json& objects);

}  // namespace nook::content
