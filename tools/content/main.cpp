// nook-content: the content generator.
//   nook-content <content-dir> <out-dir>   writes the bundle source tree (the hand-written
//                                          content, the generated room, the world's objects
//                                          and the textures) and prints its figures
//   nook-content pose <tree-dir> <focus>   prints the camera flags of `nook-cli render` for a
//                                          look-closer view of the room nook in a written tree
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "content/palette.hpp"
#include "focus.hpp"
#include "generate.hpp"

namespace {

nook::Json readJson(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) throw nook::Error(path.string() + " cannot be read");
  return nook::parseJson(text.str());
}

int pose(const std::filesystem::path& tree, const std::string& id) {
  const auto palette = nook::schema::validate(nook::paletteSchema(), readJson(tree / "palette.json"));
  const auto room =
      nook::schema::validate(nook::roomDescriptionSchema(palette.lighting), readJson(tree / "rooms" / "nook.json"));
  const auto p = nook::content::focusPose(room, id);
  if (!p) {
    std::cout << "the room has no focus view " << id << '\n';
    return 1;
  }
  std::printf("--eye %.4f,%.4f --height %.4f --yaw %.4f --pitch %.4f\n", p->eye[0], p->eye[1], p->height,
              p->yaw * 180 / nook::kPi, p->pitch * 180 / nook::kPi);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "pose") return pose(argv[2], argv[3]);
    if (argc != 3) {
      std::cerr << "usage:\n  nook-content <content-dir> <out-dir>\n  nook-content pose <tree-dir> <focus-id>\n";
      return 2;
    }
    const auto g = nook::content::generate(argv[1]);
    const std::size_t files = nook::content::writeBundleTree(argv[1], g, argv[2]);
    const auto room = nook::content::geometryOf(g.room["objects"]);
    const auto world = nook::content::geometryOf(g.world["objects"]);
    std::printf("wrote %zu files to %s: room %zu objects, %zu parts, %zu triangles; world %zu objects, %zu parts, "
                "%zu triangles; %zu textures\n",
                files, argv[2], room.objects, room.parts, room.triangles, world.objects, world.parts, world.triangles,
                g.textures.size());
    return 0;
  } catch (const std::exception& e) {
    std::cout << e.what() << '\n';
    return 1;
  }
}
