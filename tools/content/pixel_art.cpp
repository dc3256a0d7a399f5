/*
 * Reads textures drawn as text and keeps the set of distinct textures. Library::pixelArt loads a
 * file and hands its text to readPixelArt, which first collects a legend from characters to
 * palette indices and then fills an IndexMap from the rows. Textures::add gives each different map
 * a numbered path and returns the old path for an equal one.
 */
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "base/error.hpp"
#include "library.hpp"

namespace nook::content {

std::string Textures::pathOf(std::size_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "textures/t%03zu.png", i);
  return name;
}

std::string Textures::add(const IndexMap& map) {
  for (std::size_t i = 0; i < maps_.size(); ++i)
    if (maps_[i] == map) return pathOf(i);
  // Three digits name at most t000 to t999. The search comes first, so a map already held is still
  // found when the set is full.
  if (maps_.size() >= 1000) throw Error("more than 1000 textures");
  maps_.push_back(map);
  return pathOf(maps_.size() - 1);
}

IndexMap readPixelArt(const std::string& text, const Colours& colours, const std::string& what) {
  std::istringstream in(text);
  std::string line;
  std::map<char, std::uint8_t> legend;
  bool inLegend = true;
  std::vector<std::string> rows;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Files are read as binary, so a Windows line end leaves its '\r' here; kept, it would count
    // as a texel.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (inLegend) {
      if (line.empty() || line[0] == '#') continue;
      if (line == "---") {
        inLegend = false;
        continue;
      }
      if (line.size() < 5 || line[1] != ' ' || line[2] != '=' || line[3] != ' ')
        throw Error(what + ":" + std::to_string(number) + ": a legend line is \"<char> = <colour name>\"");
      legend[line[0]] = colours(line.substr(4));
      continue;
    }
    // Blank lines around the picture are dropped, but one between rows stays and fails the width
    // check below.
    if (line.empty() && rows.empty()) continue;
    rows.push_back(line);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  if (rows.empty()) throw Error(what + ": no rows after ---");
  const int width = int(rows[0].size());
  IndexMap map(width, int(rows.size()), 0);
  for (int y = 0; y < int(rows.size()); ++y) {
    if (int(rows[y].size()) != width) throw Error(what + ": row " + std::to_string(y + 1) + " is not as long as the first");
    for (int x = 0; x < width; ++x) {
      const char ch = rows[y][x];
      // Tested before the legend, so a space is see-through whatever the legend says.
      if (ch == ' ') {
        map.clear(x, y);
        continue;
      }
      const auto it = legend.find(ch);
      if (it == legend.end()) throw Error(what + ": '" + std::string(1, ch) + "' is not in the legend");
      map.set(x, y, it->second);
    }
  }
  return map;
}

IndexMap Library::pixelArt(const std::string& name) const {
  const auto path = sources / "textures" / (name + ".txt");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(path.string() + " cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  return readPixelArt(text.str(), colours, path.filename().string());
}

}  // namespace nook::content
