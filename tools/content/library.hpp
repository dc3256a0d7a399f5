#pragma once
// What every generator shares: the palette's indices, the textures made so far (named
// textures/t000.png, t001.png, … in the order they are first added) and the hand-drawn sources.
#include <filesystem>
#include <string>
#include <vector>

#include "content/json.hpp"
#include "pixmap.hpp"

namespace nook::content {

class Textures {
 public:
  // The bundle path of the map; a map identical to one added before shares its path.
  std::string add(const IndexMap& map);
  const std::vector<IndexMap>& maps() const { return maps_; }
  static std::string pathOf(std::size_t i);

 private:
  std::vector<IndexMap> maps_;
};

struct Library {
  Colours colours;
  Textures textures;
  std::filesystem::path sources;  // content/sources

  // A pixel-art source from content/sources/textures/<name>.txt (format in pixel_art.cpp).
  IndexMap pixelArt(const std::string& name) const;
};

// Reads pixel art: a legend of "<char> = <colour name>" lines, a line "---", then rows of equal
// length; a space is see-through. Lines starting with '#' are comments.
IndexMap readPixelArt(const std::string& text, const Colours& colours, const std::string& what);

// The room `nook` as its file holds it.
Json buildRoom(Library& lib);
// The world's outside objects: the street, the houses across it and the street trees.
Json buildWorldObjects(Library& lib);

}  // namespace nook::content
