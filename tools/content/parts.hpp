#pragma once
// Writing room objects: faces, the five shapes and objects as the room file holds them, with
// every number rounded to a thousandth so that the files stay small and the same on every machine.
#include <optional>
#include <string>
#include <vector>

#include "base/math.hpp"
#include "content/json.hpp"

namespace nook::content {

// A number as the files hold it: rounded to 0.001, never -0.
double num(double v);
Json vec(const Vec3& v);
Json vec(const Vec2& v);

// A part's face: up to three layers (colours or textures, the last on top) and variants by
// environment token, in the order they are added.
class Face {
 public:
  static Face colour(const std::string& name);
  static Face texture(const std::string& path);
  // Puts the other face's layers on top of these.
  Face& over(const Face& top);
  Face& variant(const std::string& token, const Face& face);
  Json json() const;

 private:
  Json layers_ = Json::array();
  Json variants_ = Json::object();
};

enum class Shadow { none, lamp, sun, both };

Json quad(const Vec3& origin, const Vec3& u, const Vec3& v, const Face& face, Shadow shadow = Shadow::both,
          std::optional<Vec4> hole = std::nullopt);
Json box(const Vec3& center, const Vec3& size, double radius, const Face& face, double yaw = 0, double roll = 0,
         Shadow shadow = Shadow::both);
Json tube(const Vec2& center, double top, double bottom, double radius, double bottomRadius, bool inward,
          const Face& face, Shadow shadow = Shadow::both);
Json disc(const Vec2& center, double y, double inner, double outer, const Face& face, Shadow shadow = Shadow::both);

struct Blob {
  Vec3 center{}, radii{};
  double yaw = 0, tilt = 0;
};
struct Sway {
  double base = 0, amount = 0;
};
Json ellipsoids(const std::vector<Blob>& items, const Face& face, bool foliage = false,
                std::optional<Sway> sway = std::nullopt, Shadow shadow = Shadow::both);

// A clock hand pointing at twelve that turns about `pivot` along `axis`.
Json hand(const Vec3& center, const Vec3& size, double radius, const Face& face, const Vec3& pivot, const Vec3& axis,
          const std::string& which);

Json object(const std::string& id, std::vector<Json> parts);

// One face of the axis-aligned box [lo, hi] as a quad: "+x", "-x", "+z", "-z", "top" or
// "bottom" (y grows downward, so the top is at lo's y). Seen from outside the box, a texture's
// first row lies along the face's upper edge and its first column along its left edge; on the
// top and bottom the rows run along +z from lo's z.
Json side(const Vec3& lo, const Vec3& hi, const std::string& which, const Face& face, Shadow shadow = Shadow::both);

// A frame on the floor plane turned by `yaw` radians about the vertical, the sense of a rounded
// box's yaw: local +x goes to (cos yaw, 0, sin yaw), local +z to (−sin yaw, 0, cos yaw).
struct Placement {
  Vec3 origin{};
  double yaw = 0;
  Vec3 point(const Vec3& local) const;
  Vec3 direction(const Vec3& local) const;
  Json box(const Vec3& center, const Vec3& size, double radius, const Face& face, Shadow shadow = Shadow::both) const;
  Json quad(const Vec3& origin, const Vec3& u, const Vec3& v, const Face& face, Shadow shadow = Shadow::both) const;
  Blob blob(const Vec3& center, const Vec3& radii, double tilt = 0) const;
};

}  // namespace nook::content
