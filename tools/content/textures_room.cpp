#include "textures_room.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "rng.hpp"

namespace nook::content {

IndexMap flipRows(const IndexMap& m) {
  IndexMap out(m.width(), m.height(), 0);
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) {
      if (m.covered(x, y)) out.setWindow(x, m.height() - 1 - y, m.index(x, y), m.window(x, y));
      else out.clear(x, m.height() - 1 - y);
    }
  return out;
}

IndexMap flipColumns(const IndexMap& m) {
  IndexMap out(m.width(), m.height(), 0);
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) {
      if (m.covered(x, y)) out.setWindow(m.width() - 1 - x, y, m.index(x, y), m.window(x, y));
      else out.clear(m.width() - 1 - x, y);
    }
  return out;
}

IndexMap framed(const Colours& c, const IndexMap& canvas, int b, const char* frame, const char* light) {
  const int W = canvas.width() + 2 * b, H = canvas.height() + 2 * b;
  IndexMap m(W, H, c(frame));
  m.frame(0, 0, W, H, c("woodD"));
  m.hline(1, W - 1, 1, c(light));
  m.vline(1, 1, H - 1, c(light));
  m.paste(canvas, b, b);
  m.frame(b - 1, b - 1, W - b + 1, H - b + 1, c("gap"));
  return m;
}

// Floor boards eight units wide running along z (the rows), joints staggered, long grain streaks.
IndexMap floorPlanks(const Colours& c) {
  const int W = 128, H = 160;
  IndexMap m(W, H, c("floorA"));
  Rng rng(11);
  for (int p = 0; p < W / 8; ++p) {
    const int x0 = p * 8;
    m.vline(x0, 0, H, c("floorSeam"));
    int z = -rng.below(50);
    bool light = rng.chance(0.5);
    while (z < H) {
      const int length = 38 + rng.below(44);
      const std::uint8_t base = light ? c("floorA") : c("floorB");
      m.rect(x0 + 1, z, x0 + 8, z + length, base);
      m.hline(x0 + 1, x0 + 8, z, c("floorSeam"));
      // Grain: a few long streaks, lighter on the light boards, darker on the dark ones.
      for (int s = 0; s < 3; ++s) {
        const int gx = x0 + 2 + rng.below(5), gz = z + 2 + rng.below(std::max(1, length - 12));
        m.vline(gx, gz, std::min(z + length, gz + 6 + rng.below(14)), light ? c("floorHi") : c("floorA"));
      }
      if (rng.chance(0.3)) m.set(x0 + 2 + rng.below(5), z + 3 + rng.below(std::max(1, length - 6)), c("floorSeam"));
      light = !light;
      z += length;
    }
  }
  return m;
}

// Plaster between beams running across the room, each beam lit along one edge.
IndexMap ceilingBeams(const Colours& c) {
  const int W = 64, H = 80;
  IndexMap m(W, H, c("ceiling"));
  for (int y0 = 6; y0 < H; y0 += 16) {
    m.rect(0, y0, W, y0 + 3, c("wood"));
    m.hline(0, W, y0, c("woodHi"));
    m.hline(0, W, y0 + 3, c("plaster"));
  }
  Rng rng(21);
  for (int i = 0; i < 40; ++i) m.set(rng.below(W), rng.below(H), c("plaster"));
  return m;
}

// The desk's top: light boards along its length with a few grain lines.
IndexMap deskTop(const Colours& c) {
  const int W = 48, H = 18;
  IndexMap m(W, H, c("woodHi"));
  for (int y : {6, 12}) m.hline(0, W, y, c("wood"));
  Rng rng(31);
  for (int i = 0; i < 9; ++i) {
    const int y = rng.below(H), x = rng.below(W - 8);
    if (y % 6 == 0) continue;
    m.hline(x, x + 4 + rng.below(8), y, c("wood"));
  }
  m.hline(0, W, 0, c("wood"));
  return m;
}

// From the top: cornice, patterned paper, dado rail, panelled wainscot, skirting.
IndexMap wallpaper(const Colours& c, int W, bool side) {
  const int H = 96;
  const std::uint8_t paper = side ? c("wallB") : c("wallA");
  const std::uint8_t motif = side ? c("wallA") : c("wallDot");
  IndexMap m(W, H, paper);
  m.hline(0, W, 0, c("plaster"));
  m.hline(0, W, 1, c("plaster"));
  m.hline(0, W, 2, c("panelD"));
  // A small four-petal flower on a staggered grid, with a dot between.
  for (int row = 0; row * 10 + 7 < 56; ++row)
    for (int col = -1; col * 8 < W + 8; ++col) {
      const int cx = col * 8 + (row % 2 ? 4 : 0) + 3, cy = row * 10 + 8;
      m.set(cx, cy - 1, motif);
      m.set(cx - 1, cy, motif);
      m.set(cx + 1, cy, motif);
      m.set(cx, cy + 1, motif);
      if (cy + 5 < 56) m.set(cx + 4, cy + 5, motif);
    }
  m.hline(0, W, 57, c("panelD"));
  m.hline(0, W, 58, c("panelHi"));
  m.hline(0, W, 59, c("panel"));
  m.hline(0, W, 60, c("panelD"));
  m.rect(0, 61, W, 92, c("panel"));
  const int pw = 16;
  for (int x0 = 0; x0 < W; x0 += pw) {
    const int a = x0 + 3, b = std::min(W, x0 + pw - 2);
    if (b - a < 4) continue;
    m.hline(a, b, 64, c("panelD"));
    m.vline(a, 64, 89, c("panelD"));
    m.hline(a, b, 88, c("panelHi"));
    m.vline(b - 1, 65, 89, c("panelHi"));
  }
  m.hline(0, W, 92, c("woodHi"));
  m.rect(0, 93, W, 96, c("woodD"));
  return m;
}

// A red rug with a gold-edged blue medallion and corner pieces; fringe texels at both short ends.
IndexMap rug(const Colours& c) {
  const int W = 56, H = 19, F = 2;
  IndexMap m(W, H, c("rugRed"));
  for (int y = 0; y < H; ++y)
    for (int x : {0, 1, W - 2, W - 1}) {
      const bool thread = (y % 2 == 0) == (x == 0 || x == W - 1);
      if (thread) m.set(x, y, c("bookCream"));
      else m.clear(x, y);
    }
  const int x0 = F, x1 = W - F;
  auto ring = [&](int inset, const char* name) { m.frame(x0 + inset, inset, x1 - inset, H - inset, c(name)); };
  ring(0, "rugRedD");
  ring(1, "rugGold");
  ring(2, "rugRedD");
  // Gold dots along the inner border.
  for (int x = x0 + 5; x < x1 - 4; x += 4) m.set(x, 3, c("rugGold")), m.set(x, H - 4, c("rugGold"));
  const double cx = (x0 + x1) / 2.0, cy = H / 2.0;
  for (int y = 3; y < H - 3; ++y)
    for (int x = x0 + 3; x < x1 - 3; ++x) {
      const double d = std::fabs(x + 0.5 - cx) / 12 + std::fabs(y + 0.5 - cy) / 6.5;
      if (d <= 1) m.set(x, y, d > 0.8 ? c("rugGold") : (d > 0.35 ? c("rugBlue") : (d > 0.2 ? c("rugGold") : c("rugRedD"))));
      // Corner quarter-diamonds.
      const double ex = std::min(x + 0.5 - (x0 + 3), (x1 - 3) - (x + 0.5)), ey = std::min(y + 0.5 - 3.0, (H - 3) - (y + 0.5));
      const double e = ex / 7 + ey / 4;
      if (e <= 1) m.set(x, y, e > 0.7 ? c("rugGold") : c("rugBlue"));
    }
  return m;
}

// Patchwork in a calm rhythm: red squares with a gold star stitch alternate with blue and
// cream four-patches; a seam-coloured hem along the bottom row when it hangs over an edge.
IndexMap quilt(const Colours& c, int W, int H, int seed, bool hem) {
  IndexMap m(W, H, c("quiltR"));
  const int S = 6;
  for (int py = 0; py * S < H; ++py)
    for (int px = 0; px * S < W; ++px) {
      const bool plain = (px + py + seed) % 2 == 0;
      for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
          std::uint8_t k;
          if (plain) {
            k = c("quiltR");
            if ((x == 2 || x == 3) && (y == 2 || y == 3)) k = c("quiltY");
          } else {
            k = ((x < 3) == (y < 3)) ? c("quiltB") : c("sheet");
          }
          m.set(px * S + x, py * S + y, k);
        }
    }
  if (hem) m.hline(0, W, H - 1, c("seam"));
  return m;
}

// A shelf's row of books, two texels a unit: spines of varied width and height in the book
// colours, with bands and labels, a leaning book now and then, a lying stack, and gaps.
IndexMap bookRow(const Colours& c, int W, int H, int seed) {
  const std::array<const char*, 8> names = {"bookRed", "bookBlue", "bookGreen", "bookGold",
                                            "bookPlum", "bookTeal", "bookOrange", "bookCream"};
  IndexMap m(W, H, 0);
  m.clearRect(0, 0, W, H);
  Rng rng(std::uint64_t(seed) * 7 + 3);
  int x = 1 + rng.below(3), last = -1, gaps = 0;
  auto pick = [&] {
    int k;
    do k = rng.below(8);
    while (k == last);
    last = k;
    return k;
  };
  while (x < W - 2) {
    if (gaps < 2 && x > 6 && x < W - 12 && rng.chance(0.1)) {
      ++gaps;
      // A lying stack in the gap, or nothing.
      if (rng.chance(0.5)) {
        const int w = 9 + rng.below(4);
        int y = H;
        for (int i = 0; i < 2 + rng.below(2); ++i) {
          const int t = 3 + rng.below(2);
          const auto k = c(names[pick()]);
          m.rect(x, y - t, x + w - rng.below(3), y, k);
          m.hline(x + 1, x + w - 3, y - t + 1, c("bookCream"));
          y -= t;
        }
        x += w + 2;
      } else {
        x += 5 + rng.below(5);
      }
      continue;
    }
    const int t = 3 + rng.below(4);
    const int h = H - rng.below(H / 3 + 1);
    const int k = pick();
    const auto colour = c(names[k]);
    const auto detail = k == 3 || k == 7 ? c("bookRed") : c("bookGold");
    if (rng.chance(0.07) && x + 8 < W) {
      // A book leaning on the next one: a slanted spine.
      const int lean = 4;
      for (int y = 0; y < h - 2; ++y) {
        const int shift = lean - (y * lean) / (h - 2);
        m.rect(x + shift, H - h + 2 + y, x + shift + t, H - h + 3 + y, colour);
      }
      x += t + lean;
      continue;
    }
    m.rect(x, H - h, x + t, H, colour);
    const int style = rng.below(4);
    if (style == 0 || style == 1) {
      m.hline(x, x + t, H - h + 2, detail);
      m.hline(x, x + t, H - 3, detail);
    }
    if (style == 1 || style == 2) m.rect(x + 1, H - h + 4, x + t - 1, H - h + 4 + std::max(2, h / 4), k == 7 ? c("bookBlue") : c("bookCream"));
    m.vline(x + t - 1, H - h, H, c("gap"));
    x += t;
  }
  return m;
}

namespace {

// Dithered boundary between two bands: rows above `edge` take a, below b, one row checkered.
void bands(IndexMap& m, int y0, int y1, std::uint8_t a, std::uint8_t b, int edge) {
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < m.width(); ++x) {
      std::uint8_t k = y < edge ? a : b;
      if (y == edge - 1 && (x + y) % 2 == 0) k = b;
      if (y == edge && (x + y) % 2 == 0) k = a;
      m.set(x, y, k);
    }
}

}  // namespace

// A summer meadow: sky with clouds, far hills with a red house, a path, a tree and flowers.
IndexMap meadow(const Colours& c) {
  const int W = 60, H = 42;
  IndexMap m(W, H, c("picSky"));
  m.ellipse(10, 7, 4.5, 4.5, c("quiltY"));
  for (auto [x, y, r] : std::array<std::array<double, 3>, 5>{{{28, 8, 4}, {33, 7, 5}, {38, 9, 3.5}, {48, 13, 3}, {52, 12, 3.5}}})
    m.ellipse(x, y, r * 1.3, r * 0.8, c("sheet"));
  for (int x = 0; x < W; ++x) {
    const int far = 19 + int(std::lround(2.5 * std::sin(x / 6.0) + 1.5 * std::sin(x / 2.7 + 1)));
    const int near = 25 + int(std::lround(2.0 * std::sin(x / 9.0 + 2)));
    m.vline(x, far, H, c("picHillD"));
    m.vline(x, near, H, c("picHill"));
  }
  // The house on the far hill.
  m.rect(15, 16, 21, 20, c("bookRed"));
  for (int i = 0; i < 4; ++i) m.hline(14 + i, 22 - i, 15 - i, c("woodD"));
  m.set(17, 18, c("quiltY"));
  m.set(19, 17, c("quiltY"));
  // The path, widening toward the viewer.
  for (int y = 25; y < H; ++y) {
    const double t = (y - 25) / double(H - 25);
    const double cx = 30 + 6 * std::sin(t * 3.2) - 4 * t;
    const double half = 0.6 + 4.5 * t;
    m.rect(int(std::lround(cx - half)), y, int(std::lround(cx + half)), y + 1, c("bookCream"));
  }
  // The tree.
  m.rect(47, 22, 49, 31, c("woodD"));
  for (auto [x, y, r] : std::array<std::array<double, 3>, 4>{{{48, 17, 5}, {44.5, 20, 3.5}, {51.5, 20, 3.5}, {48, 21, 4}}})
    m.ellipse(x, y, r, r * 0.9, c("leafD"));
  m.ellipse(46.5, 16, 2.5, 2, c("leaf"));
  // Flowers, thicker toward the bottom.
  Rng rng(5);
  const std::array<const char*, 4> flowers = {"quiltY", "quiltR", "sheet", "bookPlum"};
  for (int i = 0; i < 120; ++i) {
    const int y = 27 + int(std::pow(rng.uniform(), 0.6) * (H - 27));
    const int x = rng.below(W);
    if (m.index(x, y) != c("picHill")) continue;
    m.set(x, y, c(flowers[rng.below(4)]));
  }
  return m;
}

// The sun going down into the sea behind a small boat.
IndexMap sunset(const Colours& c) {
  const int W = 54, H = 36, horizon = 22;
  IndexMap m(W, H, c("bookBlue"));
  bands(m, 0, 6, c("bookPlum"), c("curtain"), 5);
  bands(m, 5, 11, c("curtain"), c("quiltR"), 10);
  bands(m, 10, 16, c("quiltR"), c("bookOrange"), 15);
  bands(m, 15, horizon, c("bookOrange"), c("bookGold"), 19);
  for (int y = 0; y < horizon; ++y)
    for (int x = 0; x < W; ++x) {
      const double dx = x + 0.5 - 33, dy = y + 0.5 - horizon;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d < 7) m.set(x, y, d < 5.8 ? c("quiltY") : c("bookGold"));
    }
  // Thin clouds across the sun.
  m.hline(24, 44, 17, c("bookOrange"));
  m.hline(28, 40, 13, c("quiltR"));
  m.hline(8, 22, 8, c("curtain"));
  m.hline(6, 18, 9, c("quiltR"));
  m.rect(0, horizon, W, H, c("bookBlue"));
  Rng rng(9);
  for (int y = horizon; y < H; ++y) {
    for (int i = 0; i < 3; ++i) {
      const int x = rng.below(W - 4);
      m.hline(x, x + 2 + rng.below(4), y, c("bookTeal"));
    }
    // The sun's path on the water, narrowing toward the horizon.
    const int half = 1 + (y - horizon) / 3;
    const int x = 33 + rng.below(3) - 1;
    for (int k = -half; k <= half; k += 2) m.hline(x + k, x + k + 1, y, (y + k) % 3 ? c("bookGold") : c("quiltY"));
  }
  m.hline(0, W, horizon, c("bookPlum"));
  // The boat.
  m.hline(11, 19, 26, c("woodD"));
  m.hline(12, 18, 27, c("woodD"));
  for (int y = 18; y < 26; ++y) m.hline(15, 15 + std::max(1, (y - 17) * 5 / 8), y, c("sheetD"));
  m.vline(14, 17, 26, c("woodD"));
  // Two birds.
  for (auto [x, y] : std::array<std::array<int, 2>, 2>{{{40, 6}, {45, 9}}}) {
    m.set(x - 1, y, c("bookPlum"));
    m.set(x, y + 1, c("bookPlum"));
    m.set(x + 1, y, c("bookPlum"));
  }
  return m;
}

// A pressed fern on paper, with its label.
IndexMap botanical(const Colours& c) {
  const int W = 32, H = 40;
  IndexMap m(W, H, c("sheet"));
  m.frame(2, 2, W - 2, H - 2, c("sheetD"));
  const int stemX = 16;
  m.vline(stemX, 6, 33, c("leafD"));
  for (int i = 0; i < 9; ++i) {
    const int y = 8 + i * 3;
    const double len = 3 + std::min(i, 8 - i) * 1.4 + (i > 4 ? 1 : 0);
    for (int side : {-1, 1}) {
      for (int k = 1; k <= int(len); ++k) {
        const int x = stemX + side * k;
        const int yy = y - k / 3;
        m.set(x, yy, c("leaf"));
        if (k < len - 1) m.set(x, yy + 1, c("leaf"));
      }
      m.set(stemX + side * int(len), y - int(len) / 3, c("leafD"));
    }
  }
  m.set(stemX, 5, c("leaf"));
  m.hline(10, 22, 35, c("gap"));
  m.hline(12, 20, 37, c("sheetD"));
  return m;
}

// The dial: a dark wooden rim, a brass ring, a cream face and twelve hour marks.
IndexMap clockFace(const Colours& c) {
  const int S = 28;
  IndexMap m(S, S, c("frameW"));
  const double r0 = S / 2.0;
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const double dx = x + 0.5 - r0, dy = y + 0.5 - r0, d = std::sqrt(dx * dx + dy * dy);
      if (d > r0) m.clear(x, y);
      else if (d > r0 - 2) m.set(x, y, c("woodD"));
      else if (d > r0 - 3) m.set(x, y, c("brass"));
    }
  // Marks at the twelve hours: the quarters longer and two texels wide.
  for (int h = 0; h < 12; ++h) {
    const double a = h * 3.14159265358979 / 6;
    const double sx = std::sin(a), cy = -std::cos(a);
    const bool quarter = h % 3 == 0;
    for (double r = quarter ? 7.5 : 8.6; r <= 10.2; r += 0.5) {
      const int x = int(std::floor(r0 + sx * r)), y = int(std::floor(r0 + cy * r));
      m.set(x, y, c("gap"));
      if (quarter) m.set(h % 6 == 0 ? x - 1 : x, h % 6 == 0 ? y : y - 1, c("gap"));
    }
  }
  m.rect(13, 13, 15, 15, c("brass"));
  return m;
}

// Folds as vertical stripes; the edge toward the window (the right one) is gathered in at a
// tie-back two thirds of the way down and flares out to the hem.
IndexMap curtain(const Colours& c) {
  const int W = 10, H = 64, tie = 42;
  IndexMap m(W, H, c("curtain"));
  const std::array<const char*, 4> folds = {"curtainHi", "curtain", "curtain", "curtainD"};
  for (int y = 0; y < H; ++y) {
    int width = W;
    if (y < tie) width = W - (y * 5) / tie;
    else width = 5 + ((y - tie) * 5) / (H - tie);
    for (int x = 0; x < W; ++x) {
      if (x >= width) {
        m.clear(x, y);
        continue;
      }
      // The folds bunch up toward the tie-back.
      const int fold = (x * W / std::max(1, width)) % 4;
      m.set(x, y, c(folds[fold]));
    }
    if (width < W) m.set(width - 1, y, c("curtainD"));
  }
  m.hline(0, W, 0, c("curtainD"));
  m.hline(0, W, 1, c("curtainHi"));
  for (int y = tie - 1; y <= tie + 1; ++y) m.hline(0, 5, y, y == tie ? c("brass") : c("quiltY"));
  m.hline(0, W, H - 1, c("curtainD"));
  return m;
}

// The casement's outer frame around the see-through panes.
IndexMap windowFrame(const Colours& c) {
  const int W = 32, H = 62;
  IndexMap m(W, H, c("frameW"));
  m.clearRect(2, 2, W - 2, H - 2);
  m.frame(2, 2, W - 2, H - 2, c("frameWd"));
  m.clearRect(3, 3, W - 3, H - 3);
  return m;
}

// Stiles and rails around recessed panels: the panels' upper and left edges in shadow, the
// lower and right ones catching the light.
IndexMap panelled(const Colours& c, int W, int H, int across, int down, const char* base, const char* dark,
                  const char* light) {
  IndexMap m(W, H, c(base));
  const int stile = std::max(2, W / 8), rail = std::max(2, H / 12);
  const int pw = (W - stile * (across + 1)) / across;
  // The upper panels are the taller ones, as on old doors: weights 3, 2, 2, ...
  const int room = H - rail * (down + 1);
  std::vector<int> heights(down);
  int used = 0;
  const int weights = 3 + 2 * (down - 1);
  for (int j = 0; j < down; ++j) {
    heights[j] = j == down - 1 ? room - used : room * (j == 0 ? 3 : 2) / weights;
    used += heights[j];
  }
  int y = rail;
  for (int j = 0; j < down; ++j) {
    for (int i = 0; i < across; ++i) {
      const int x = stile + i * (pw + stile);
      m.hline(x, x + pw, y, c(dark));
      m.vline(x, y, y + heights[j], c(dark));
      m.hline(x + 1, x + pw, y + heights[j] - 1, c(light));
      m.vline(x + pw - 1, y + 1, y + heights[j], c(light));
    }
    y += heights[j] + rail;
  }
  m.frame(0, 0, W, H, c(dark));
  return m;
}

// Drawer fronts stacked from the top, each with a shadow line above and two brass knobs.
IndexMap drawers(const Colours& c, int W, int H, int count) {
  IndexMap m(W, H, c("wood"));
  const int h = H / count;
  for (int i = 0; i < count; ++i) {
    const int y0 = i * h, y1 = i == count - 1 ? H : y0 + h;
    m.hline(0, W, y0, c("woodD"));
    m.hline(1, W - 1, y0 + 1, c("woodHi"));
    const int ky = (y0 + y1) / 2;
    for (int kx : {W / 4, W - 1 - W / 4}) {
      m.rect(kx - 1, ky, kx + 1, ky + 2, c("brass"));
      m.set(kx, ky + 1, c("metalD"));
    }
  }
  m.vline(0, 0, H, c("woodD"));
  m.vline(W - 1, 0, H, c("woodD"));
  m.hline(0, W, H - 1, c("woodD"));
  return m;
}

// Horizontal boards held by two metal bands, with a brass lock plate.
IndexMap trunkFront(const Colours& c) {
  const int W = 26, H = 14;
  IndexMap m(W, H, c("woodHi"));
  for (int y = 0; y < H; y += 4) m.hline(0, W, y, c("wood"));
  m.hline(0, W, H - 1, c("woodD"));
  for (int x : {3, W - 5}) {
    m.rect(x, 0, x + 2, H, c("metal"));
    m.vline(x + 1, 0, H, c("metalD"));
  }
  m.rect(11, 1, 15, 5, c("brass"));
  m.set(13, 3, c("gap"));
  m.hline(0, W, 0, c("metalD"));
  return m;
}

// Basket weave wrapping once round a tube.
IndexMap wicker(const Colours& c, int W, int H) {
  IndexMap m(W, H, c("wood"));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const bool over = ((x / 2) + (y / 2)) % 2 == 0;
      m.set(x, y, over ? c("woodHi") : c("wood"));
    }
  m.hline(0, W, 0, c("woodD"));
  m.hline(0, W, H - 1, c("woodD"));
  return m;
}

// Chunky knit: columns of V stitches in mustard.
IndexMap knitSide(const Colours& c) {
  const int W = 64, H = 12;
  IndexMap m(W, H, c("quiltY"));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int k = x % 4;
      if ((k == 0 && y % 2 == 0) || (k == 3 && y % 2 == 1)) m.set(x, y, c("bookGold"));
    }
  m.hline(0, W, H - 1, c("bookGold"));
  return m;
}

IndexMap knitTop(const Colours& c) {
  const int S = 16;
  IndexMap m(S, S, c("quiltY"));
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const double dx = x + 0.5 - 8, dy = y + 0.5 - 8, d = std::sqrt(dx * dx + dy * dy);
      const double a = std::atan2(dy, dx);
      // Stitches radiate from the centre button.
      if (int(std::floor((a + 3.14159265358979) / (2 * 3.14159265358979) * 24)) % 2 == 0 && d > 2.2) m.set(x, y, c("bookGold"));
      if (d < 1.6) m.set(x, y, c("bookOrange"));
    }
  return m;
}

// Red and cream gingham for the cat's cushion.
IndexMap gingham(const Colours& c) {
  const int S = 16;
  IndexMap m(S, S, c("sheet"));
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const bool a = (x / 2) % 2 == 0, b = (y / 2) % 2 == 0;
      if (a && b) m.set(x, y, c("quiltR"));
      else if (a || b) m.set(x, y, c("sheetD"));
    }
  return m;
}

// Pale glass with two slanted highlights.
IndexMap mirrorGlass(const Colours& c) {
  const int W = 20, H = 38;
  IndexMap m(W, H, c("picSky"));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int d = x + y / 2;
      if (d == 9 || d == 10 || d == 14) m.set(x, y, c("frameW"));
      if (y > H - 9 && (x + y) % 2 == 0) m.set(x, y, c("sheetD"));
    }
  return m;
}

// Three vertical slats of a chair back between its posts.
IndexMap chairSlats(const Colours& c) {
  const int W = 12, H = 16;
  IndexMap m(W, H, c("wood"));
  m.clearRect(0, 0, W, H);
  for (int x0 : {2, 5, 8}) {
    m.rect(x0, 0, x0 + 2, H, c("wood"));
    m.vline(x0 + 1, 0, H, c("woodD"));
  }
  return m;
}

}  // namespace nook::content
