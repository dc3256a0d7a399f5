#include "facades.hpp"

#include <algorithm>
#include <array>

#include "rng.hpp"

namespace nook::content {
namespace {

struct Paints {
  std::uint8_t wall, shade, trim, glass, wood, lit;
};

// A window of w × h texels at (x, y): trim frame, four panes, a sill; on the lit map the panes
// are lit with the window's id. Now and then the upper panes show a drawn curtain.
void window(IndexMap& day, IndexMap& lit, const Paints& p, int x, int y, int w, int h, std::uint8_t id, bool curtain) {
  for (IndexMap* m : {&day, &lit}) {
    m->rect(x, y, x + w, y + h, p.trim);
    m->hline(x - 1, x + w + 1, y + h, p.trim);
    m->hline(x - 1, x + w + 1, y - 1, p.shade);
  }
  const int mid = x + w / 2, transom = y + 1 + (h - 2) / 3;
  for (int j = y + 1; j < y + h - 1; ++j)
    for (int i = x + 1; i < x + w - 1; ++i) {
      if (i == mid || j == transom) continue;
      const bool drawn = curtain && j < transom;
      day.set(i, j, drawn ? p.trim : p.glass);
      if (drawn) lit.set(i, j, p.trim);
      else lit.setWindow(i, j, p.lit, id);
    }
}

void shutters(IndexMap& m, const Paints& p, int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j) {
    const std::uint8_t k = j % 2 ? p.wood : p.shade;
    m.hline(x - 3, x - 1, j, k);
    m.hline(x + w + 1, x + w + 3, j, k);
  }
}

}  // namespace

HouseFront houseFront(const Colours& c, const HouseStyle& s, int& nextWindow) {
  Rng rng(s.seed);
  const std::array<const char*, 3> walls = {"plasterA", "plasterB", "plasterC"};
  const std::array<const char*, 3> shades = {"plasterB", "doorWood", "cloudDark"};
  const Paints p{c(walls[s.wall]), c(shades[s.wall]), c("trim"), c("glass"), c("doorWood"), c("litWindow")};
  const int body = s.floors * s.floorHeight + 3;
  const int top = s.gable ? s.gableHeight : 0;
  const int H = top + body;
  HouseFront f{IndexMap(s.width, H, p.wall), IndexMap(), top};
  IndexMap& day = f.day;
  // The gable: see-through outside its triangle, edged with the roof's colours.
  if (s.gable) {
    for (int y = 0; y < top; ++y) {
      const int half = (s.width * (y + 1)) / (2 * top);
      const int a = s.width / 2 - half, b = s.width - (s.width / 2 - half);
      day.clearRect(0, y, a, y + 1);
      day.clearRect(b, y, s.width, y + 1);
      day.set(a, y, c("roofEdge"));
      day.set(a + 1, y, c("roof"));
      day.set(b - 1, y, c("roofEdge"));
      day.set(b - 2, y, c("roof"));
    }
  }
  // Cornice under the eaves, a string course over the ground floor, a plinth.
  day.hline(0, s.width, top, p.trim);
  day.hline(0, s.width, top + 1, p.trim);
  day.hline(0, s.width, top + 2, p.shade);
  const int groundTop = H - s.floorHeight;
  day.hline(0, s.width, groundTop - 1, p.trim);
  day.rect(0, H - 2, s.width, H, p.shade);
  // Quoins at the edges mark where one house ends and the next begins.
  for (int y = top + 3; y < H - 2; y += 4) {
    day.rect(0, y, 2, y + 2, p.trim);
    day.rect(s.width - 2, y, s.width, y + 2, p.trim);
  }
  f.lit = f.day;
  IndexMap& lit = f.lit;
  auto id = [&] {
    const auto v = std::uint8_t(nextWindow);
    nextWindow = nextWindow % 255 + 1;
    return v;
  };
  const int margin = 5, ww = 7, wh = 11;
  const int span = s.width - 2 * margin;
  auto bayX = [&](int i) { return s.bays == 1 ? s.width / 2 - ww / 2 : margin + (span - ww) * i / (s.bays - 1); };
  for (int floor = 0; floor < s.floors - 1; ++floor) {
    const int y = top + 3 + floor * s.floorHeight + (s.floorHeight - wh) / 2;
    for (int i = 0; i < s.bays; ++i) {
      const int x = bayX(i);
      window(day, lit, p, x, y, ww, wh, id(), rng.chance(0.3));
      if (s.shutters) {
        shutters(day, p, x, y, ww, wh);
        shutters(lit, p, x, y, ww, wh);
      }
    }
  }
  // The ground floor: a door in one bay, a shop window or ordinary windows in the others.
  const int door = rng.below(s.bays);
  const int gy = groundTop + 2;
  for (int i = 0; i < s.bays; ++i) {
    const int x = bayX(i);
    if (i == door) {
      for (IndexMap* m : {&day, &lit}) {
        m->rect(x - 1, gy, x + ww + 1, H - 2, p.trim);
        m->rect(x + 1, gy + 2, x + ww - 1, H - 2, p.wood);
        m->vline(x + ww / 2, gy + 3, H - 2, p.shade);
        m->set(x + ww - 2, gy + 10, p.trim);
      }
      // The fanlight over the door is lit when someone is at home downstairs.
      const auto fan = id();
      for (int k = x + 1; k < x + ww - 1; ++k) {
        day.set(k, gy + 1, p.glass);
        lit.setWindow(k, gy + 1, p.lit, fan);
      }
    } else if (s.shop) {
      const auto shopId = id();
      const int x0 = std::max(2, x - 4), x1 = std::min(s.width - 2, x + ww + 4);
      for (IndexMap* m : {&day, &lit}) m->rect(x0, gy, x1, H - 3, p.trim);
      for (int j = gy + 1; j < H - 4; ++j)
        for (int k = x0 + 1; k < x1 - 1; ++k) {
          day.set(k, j, p.glass);
          lit.setWindow(k, j, p.lit, shopId);
        }
    } else {
      window(day, lit, p, x, gy + 2, ww, wh, id(), false);
    }
  }
  // A round attic window in the gable.
  if (s.gable && top >= 12) {
    const int cx = s.width / 2, cy = top / 2 + 3;
    const auto attic = id();
    for (IndexMap* m : {&day, &lit}) m->ellipse(cx, cy + 0.5, 3, 3, p.trim);
    for (int j = cy - 2; j <= cy + 2; ++j)
      for (int k = cx - 2; k <= cx + 2; ++k) {
        const double dx = k + 0.5 - cx, dy = j + 0.5 - (cy + 0.5);
        if (dx * dx + dy * dy > 4.4) continue;
        day.set(k, j, p.glass);
        lit.setWindow(k, j, p.lit, attic);
      }
  }
  return f;
}

IndexMap roofTiles(const Colours& c, int W, int H, int chimneys, std::uint64_t seed) {
  Rng rng(seed);
  const int stack = chimneys > 0 ? 6 : 0;  // rows above the ridge for the chimneys
  IndexMap m(W, H + stack, c("roof"));
  m.clearRect(0, 0, W, stack);
  for (int y = stack; y < H + stack; ++y) {
    if ((y - stack) % 3 == 2) m.hline(0, W, y, c("roofEdge"));
    else if ((y - stack) % 3 == 0)
      for (int x = ((y / 3) % 2) * 2; x < W; x += 4) m.set(x, y, c("roofEdge"));
  }
  m.hline(0, W, stack, c("roofEdge"));
  m.hline(0, W, stack + 1, c("roofEdge"));
  for (int i = 0; i < chimneys; ++i) {
    const int x = 4 + rng.below(std::max(1, W - 10));
    m.rect(x, 0, x + 4, stack + 3, c("plasterB"));
    m.rect(x - 1, 0, x + 5, 1, c("trim"));
    m.vline(x + 3, 1, stack + 3, c("doorWood"));
  }
  return m;
}

IndexMap asphalt(const Colours& c) {
  const int W = 140, H = 52;
  IndexMap m(W, H, c("asphalt"));
  for (int x = 0; x < W; x += 6) m.rect(x, H / 2, x + 3, H / 2 + 1, c("trim"));
  m.hline(0, W, 2, c("pave"));
  m.hline(0, W, H - 3, c("pave"));
  return m;
}

// Square slabs, five units a texel: thin joints across the pavement and one row along it.
IndexMap pavement(const Colours& c) {
  const int W = 560, H = 26;
  IndexMap m(W, H, c("pave"));
  for (int x = 0; x < W; x += 16) m.vline(x, 1, H, c("cloudShade"));
  m.hline(0, W, 13, c("cloudShade"));
  m.hline(0, W, 0, c("trim"));
  return m;
}

}  // namespace nook::content
