// nook-icons: draws the application icon — a cat's face on moss, in the palette's colours — at
// 32 x 32 and scales it without smoothing to every size the platforms ask for.
//
//   nook-icons <out-dir>
//
// Writes icon-32.png, icon-128.png, icon-128@2x.png, icon.ico (Windows), icon.icns (macOS),
// hicolor/<size>x<size>/apps/<application id>.png and hicolor/scalable/apps/<application id>.svg
// (the desktop's icon theme, installed as it stands) and window_icons.cpp, which holds the window icons as RGBA for the shell.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include "nook/product_config.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kBase = 32;
// Sizes of the icon theme that desktops ask for, from menus and panels to software centres.
constexpr int kThemeSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

struct Colour {
  std::uint8_t r, g, b, a;
};

// Palette entries: moss (chairFab, chairFabD), the cat (bookOrange, pot, bookCream), the nose
// (curtainHi), the eyes (leaf) and outlines (gap).
constexpr Colour kClear{0, 0, 0, 0}, kMoss{0x6e, 0x8a, 0x5a, 255}, kMossDark{0x4e, 0x6a, 0x40, 255},
    kFur{0xdc, 0x7c, 0x44, 255}, kStripe{0xc4, 0x64, 0x3e, 255}, kCream{0xec, 0xdc, 0xb0, 255},
    kPink{0xc8, 0x56, 0x5a, 255}, kEye{0x5e, 0xa4, 0x44, 255}, kInk{0x2e, 0x1c, 0x14, 255};

using Image = std::vector<Colour>;  // row-major, square

bool inTriangle(double x, double y, std::array<double, 6> t) {
  auto side = [&](double ax, double ay, double bx, double by) {
    return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
  };
  double d1 = side(t[0], t[1], t[2], t[3]), d2 = side(t[2], t[3], t[4], t[5]),
         d3 = side(t[4], t[5], t[0], t[1]);
  return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

std::array<double, 6> mirrored(std::array<double, 6> t) {
  for (int i = 0; i < 6; i += 2) t[i] = kBase - t[i];
  return t;
}

Image drawBase() {
  Image img(kBase * kBase, kClear);
  std::vector<bool> cat(kBase * kBase, false);
  const std::array<double, 6> ear{6, 15, 8.5, 4, 15, 11}, innerEar{8.2, 12.5, 9.2, 7, 12.8, 11};
  for (int y = 0; y < kBase; ++y) {
    for (int x = 0; x < kBase; ++x) {
      double px = x + 0.5, py = y + 0.5;
      // Rounded square: corners of radius 5 are left clear.
      double cx = std::clamp(px, 5.0, kBase - 5.0), cy = std::clamp(py, 5.0, kBase - 5.0);
      if (std::hypot(px - cx, py - cy) > 5.0) continue;
      Colour& c = img[y * kBase + x];
      c = y >= 25 ? kMossDark : kMoss;
      double hx = (px - 16) / 10.5, hy = (py - 18.5) / 8;
      bool head = hx * hx + hy * hy <= 1;
      bool ears = inTriangle(px, py, ear) || inTriangle(px, py, mirrored(ear));
      if (head || ears) {
        cat[y * kBase + x] = true;
        c = kFur;
        if (!head && (inTriangle(px, py, innerEar) || inTriangle(px, py, mirrored(innerEar)))) c = kPink;
      }
    }
  }
  auto set = [&](int x, int y, Colour c) { img[y * kBase + x] = c; };
  // Forehead stripes.
  for (int y = 11; y <= 13; ++y) { set(15, y, kStripe); set(16, y, kStripe); }
  for (int y = 12; y <= 13; ++y) { set(12, y, kStripe); set(19, y, kStripe); }
  // Eyes with slit pupils.
  for (int y = 16; y <= 18; ++y) {
    for (int x : {11, 13, 18, 20}) set(x, y, kEye);
    set(12, y, kInk);
    set(19, y, kInk);
  }
  // Muzzle, nose and mouth.
  for (int y = 20; y < 25; ++y) {
    for (int x = 0; x < kBase; ++x) {
      double mx = (x + 0.5 - 16) / 4.2, my = (y + 0.5 - 22.2) / 2.4;
      if (mx * mx + my * my <= 1) set(x, y, kCream);
    }
  }
  set(15, 20, kPink); set(16, 20, kPink);
  set(15, 21, kInk); set(16, 21, kInk); set(14, 22, kInk); set(17, 22, kInk);
  // Outline: background pixels that touch the cat.
  for (int y = 0; y < kBase; ++y) {
    for (int x = 0; x < kBase; ++x) {
      if (cat[y * kBase + x] || img[y * kBase + x].a == 0) continue;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < kBase && ny < kBase && cat[ny * kBase + nx]) {
          img[y * kBase + x] = kInk;
          break;
        }
      }
    }
  }
  return img;
}

// Nearest-neighbour scaling only: the icon stays pixel art at every size.
Image scaled(const Image& base, int size) {
  Image out(size * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) out[y * size + x] = base[(y * kBase / size) * kBase + x * kBase / size];
  }
  return out;
}

// Halving samples the left half's even columns and the right half's odd ones, mirror images of
// each other, so the face stays symmetric (sampling every other column throws away one pupil).
Image halved(const Image& base) {
  constexpr int kHalf = kBase / 2;
  Image out(kHalf * kHalf);
  for (int y = 0; y < kHalf; ++y) {
    for (int x = 0; x < kHalf; ++x) {
      out[y * kHalf + x] = base[2 * y * kBase + 2 * x + (x < kHalf / 2 ? 0 : 1)];
    }
  }
  return out;
}

Image sized(const Image& base, int size) { return size == kBase / 2 ? halved(base) : scaled(base, size); }

// The same pixels as squares, one rectangle per horizontal run of a colour; crisp edges keep
// them pixel art at any size.
std::string svg(const Image& img) {
  std::ostringstream out;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kBase << "\" height=\"" << kBase
      << "\" viewBox=\"0 0 " << kBase << ' ' << kBase << "\" shape-rendering=\"crispEdges\">\n";
  char fill[8];
  for (int y = 0; y < kBase; ++y) {
    for (int x = 0; x < kBase;) {
      const Colour c = img[y * kBase + x];
      int end = x + 1;
      while (end < kBase) {
        const Colour n = img[y * kBase + end];
        if (n.r != c.r || n.g != c.g || n.b != c.b || n.a != c.a) break;
        ++end;
      }
      if (c.a != 0) {
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", c.r, c.g, c.b);
        out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
            << "\" height=\"1\" fill=\"" << fill << "\"/>\n";
      }
      x = end;
    }
  }
  out << "</svg>\n";
  return out.str();
}

std::string png(const Image& img, int size) {
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int length) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
      },
      &out, size, size, 4, img.data(), size * 4);
  if (out.empty()) throw std::runtime_error("png encoding failed");
  return out;
}

void put32be(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
}
void put16le(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>(v >> 8);
}
void put32le(std::string& s, std::uint32_t v) {
  put16le(s, v & 0xffff);
  put16le(s, v >> 16);
}

// Windows icon file with PNG images (read by Windows Vista and later).
std::string ico(const Image& base) {
  const std::array<int, 4> sizes{16, 32, 48, 256};
  std::vector<std::string> images;
  for (int size : sizes) images.push_back(png(sized(base, size), size));
  std::string out;
  put16le(out, 0);
  put16le(out, 1);
  put16le(out, sizes.size());
  std::uint32_t offset = 6 + 16 * sizes.size();
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    out += static_cast<char>(sizes[i] == 256 ? 0 : sizes[i]);
    out += static_cast<char>(sizes[i] == 256 ? 0 : sizes[i]);
    out += '\0';  // no palette
    out += '\0';
    put16le(out, 1);   // planes
    put16le(out, 32);  // bits per pixel
    put32le(out, images[i].size());
    put32le(out, offset);
    offset += images[i].size();
  }
  for (const std::string& image : images) out += image;
  return out;
}

// macOS icon set as an .icns file of PNG entries.
std::string icns(const Image& base) {
  const std::pair<const char*, int> entries[] = {
      {"icp4", 16}, {"icp5", 32}, {"ic11", 32}, {"ic12", 64}, {"ic07", 128},
      {"ic13", 256}, {"ic08", 256}, {"ic14", 512}, {"ic09", 512}, {"ic10", 1024}};
  std::string body;
  for (auto [type, size] : entries) {
    std::string image = png(sized(base, size), size);
    body += type;
    put32be(body, 8 + image.size());
    body += image;
  }
  std::string out = "icns";
  put32be(out, 8 + body.size());
  return out + body;
}

std::string rgbaArray(const char* name, const Image& img) {
  std::ostringstream out;
  out << "constexpr std::uint8_t " << name << "[] = {";
  for (std::size_t i = 0; i < img.size(); ++i) {
    if (i % 4 == 0) out << (i % 16 == 0 ? "\n   " : "");
    const Colour& c = img[i];
    out << ' ' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ',' << int(c.a) << ',';
  }
  out << "\n};\n";
  return out.str();
}

void write(const fs::path& path, const std::string& bytes) {
  std::ifstream existing(path, std::ios::binary);
  if (existing) {
    std::string old{std::istreambuf_iterator<char>(existing), std::istreambuf_iterator<char>()};
    if (old == bytes) return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nook-icons <out-dir>\n");
    return 2;
  }
  try {
    const fs::path out = argv[1];
    fs::create_directories(out);
    Image base = drawBase();
    write(out / "icon-32.png", png(base, 32));
    write(out / "icon-128.png", png(scaled(base, 128), 128));
    write(out / "icon-128@2x.png", png(scaled(base, 256), 256));
    write(out / "icon.ico", ico(base));
    write(out / "icon.icns", icns(base));
    // The icon theme finds an application's icon by the name its desktop entry gives.
    const std::string name(nook::product::applicationId);
    for (int size : kThemeSizes) {
      const fs::path dir = out / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
      fs::create_directories(dir);
      write(dir / (name + ".png"), png(sized(base, size), size));
    }
    fs::create_directories(out / "hicolor" / "scalable" / "apps");
    write(out / "hicolor" / "scalable" / "apps" / (name + ".svg"), svg(base));
    write(out / "window_icons.cpp",
          "// Generated by nook-icons; do not edit.\n#include \"app/generated.hpp\"\n\n"
          "namespace nook::shell {\nnamespace {\n" +
              rgbaArray("kIcon32", base) + rgbaArray("kIcon128", scaled(base, 128)) +
              "constexpr Icon kIcons[] = {{32, kIcon32}, {128, kIcon128}};\n}  // namespace\n\n"
              "std::span<const Icon> windowIcons() { return kIcons; }\n\n}  // namespace nook::shell\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nook-icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
