/*
 * Turns geometry and faces into the JSON parts that a room's objects are made of. A shape builder
 * writes its own keys, then the face, and lets shadowInto add the shadow; side, hand and Placement
 * work out their arguments and go through those same builders. Optional keys such as yaw, holes
 * and shadow are left out at their default, so a reader of the room file has to assume the same
 * defaults.
 */
#include "parts.hpp"

#include <cmath>

#include "base/error.hpp"

namespace nook::content {

double num(double v) {
  // Rounding −0.0004 gives −0, which compares equal to 0 and so leaves as plain 0.0; otherwise the
  // file could hold a "-0.0". A value such as 1.23456 becomes 1.235.
  const double r = std::round(v * 1000) / 1000;
  return r == 0 ? 0.0 : r;
}

Json vec(const Vec3& v) { return Json::array({num(v[0]), num(v[1]), num(v[2])}); }
Json vec(const Vec2& v) { return Json::array({num(v[0]), num(v[1])}); }

Face Face::colour(const std::string& name) {
  Face f;
  f.layers_.push_back({{"color", name}});
  return f;
}

Face Face::texture(const std::string& path) {
  Face f;
  f.layers_.push_back({{"texture", path}});
  return f;
}

Face& Face::over(const Face& top) {
  for (const auto& layer : top.layers_) layers_.push_back(layer);
  // The count is taken after the append, so two layers put over two others make four and throw.
  // The other face's variants are not carried over.
  if (layers_.size() > 3) throw Error("a face has at most three layers");
  return *this;
}

Face& Face::variant(const std::string& token, const Face& face) {
  // Takes the layers alone, so variants of the given face are dropped; a token given twice keeps
  // the later face.
  variants_[token] = face.layers_;
  return *this;
}

Json Face::json() const {
  Json f = {{"layers", layers_}};
  if (!variants_.empty()) f["variants"] = variants_;
  return f;
}

namespace {

void shadowInto(Json& part, Shadow shadow) {
  // Indexed by the enum's value, so the names must stay in the order of Shadow.
  static const char* names[] = {"none", "lamp", "sun", "both"};
  if (shadow != Shadow::both) part["shadow"] = names[int(shadow)];
}

}  // namespace

Json quad(const Vec3& origin, const Vec3& u, const Vec3& v, const Face& face, Shadow shadow, std::optional<Vec4> hole) {
  Json p = {{"shape", "quad"}, {"origin", vec(origin)}, {"u", vec(u)}, {"v", vec(v)}};
  // The hole holds fractions of u and v as low u, low v, high u, high v, and is written unrounded:
  // 0.7083333 of a 96 edge is 68, while 0.708 would move the cut to 67.968.
  if (hole) p["holes"] = Json::array({Json::array({(*hole)[0], (*hole)[1], (*hole)[2], (*hole)[3]})});
  p["face"] = face.json();
  shadowInto(p, shadow);
  return p;
}

Json box(const Vec3& center, const Vec3& size, double radius, const Face& face, double yaw, double roll,
         Shadow shadow) {
  Json p = {{"shape", "rounded"}, {"center", vec(center)}, {"size", vec(size)}, {"radius", num(radius)}};
  if (num(yaw) != 0) p["yaw"] = num(yaw);
  if (num(roll) != 0) p["roll"] = num(roll);
  p["face"] = face.json();
  shadowInto(p, shadow);
  return p;
}

Json tube(const Vec2& center, double top, double bottom, double radius, double bottomRadius, bool inward,
          const Face& face, Shadow shadow) {
  Json p = {{"shape", "tube"}, {"center", vec(center)}, {"radius", num(radius)}};
  // Compared after rounding, so a straight tube carries one radius and no bottomRadius.
  if (num(bottomRadius) != num(radius)) p["bottomRadius"] = num(bottomRadius);
  p["top"] = num(top);
  p["bottom"] = num(bottom);
  p["inward"] = inward;
  p["face"] = face.json();
  shadowInto(p, shadow);
  return p;
}

Json disc(const Vec2& center, double y, double inner, double outer, const Face& face, Shadow shadow) {
  Json p = {{"shape", "disc"}, {"center", vec(center)}, {"y", num(y)}, {"inner", num(inner)}, {"outer", num(outer)}};
  p["face"] = face.json();
  shadowInto(p, shadow);
  return p;
}

Json ellipsoids(const std::vector<Blob>& items, const Face& face, bool foliage, std::optional<Sway> sway,
                Shadow shadow) {
  Json list = Json::array();
  for (const auto& b : items) {
    Json item = {{"center", vec(b.center)}, {"radii", vec(b.radii)}};
    if (num(b.yaw) != 0) item["yaw"] = num(b.yaw);
    if (num(b.tilt) != 0) item["tilt"] = num(b.tilt);
    list.push_back(std::move(item));
  }
  Json p = {{"shape", "ellipsoids"}, {"items", std::move(list)}};
  if (foliage) p["foliage"] = true;
  if (sway) p["sway"] = {{"base", num(sway->base)}, {"amount", num(sway->amount)}};
  p["face"] = face.json();
  shadowInto(p, shadow);
  return p;
}

Json hand(const Vec3& center, const Vec3& size, double radius, const Face& face, const Vec3& pivot, const Vec3& axis,
          const std::string& which) {
  Json p = box(center, size, radius, face, 0, 0, Shadow::none);
  p["dial"] = {{"pivot", vec(pivot)}, {"axis", vec(axis)}, {"hand", which}};
  return p;
}

Json object(const std::string& id, std::vector<Json> parts) {
  return {{"id", id}, {"parts", Json(std::move(parts))}};
}

Json side(const Vec3& lo, const Vec3& hi, const std::string& which, const Face& face, Shadow shadow) {
  // Each side reads just the coordinates it needs, so a box flattened to one face is fine: "top"
  // uses lo's y and never dy. lo must not exceed hi, or the edges turn round and the texture is
  // mirrored.
  const double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
  if (which == "+x") return quad({hi[0], lo[1], lo[2]}, {0, 0, dz}, {0, dy, 0}, face, shadow);
  if (which == "-x") return quad({lo[0], lo[1], hi[2]}, {0, 0, -dz}, {0, dy, 0}, face, shadow);
  if (which == "+z") return quad({hi[0], lo[1], hi[2]}, {-dx, 0, 0}, {0, dy, 0}, face, shadow);
  if (which == "-z") return quad({lo[0], lo[1], lo[2]}, {dx, 0, 0}, {0, dy, 0}, face, shadow);
  if (which == "top") return quad({lo[0], lo[1], lo[2]}, {dx, 0, 0}, {0, 0, dz}, face, shadow);
  if (which == "bottom") return quad({lo[0], hi[1], lo[2]}, {dx, 0, 0}, {0, 0, dz}, face, shadow);
  throw Error("a box has no side " + which);
}

Vec3 Placement::direction(const Vec3& l) const {
  const double c = std::cos(yaw), s = std::sin(yaw);
  // Turns without moving, which is what edges need; corners go through point, which adds the
  // origin. At a yaw of 90 degrees local (1, 0, 0) becomes (0, 0, 1), and y stays as it is.
  return {l[0] * c - l[2] * s, l[1], l[0] * s + l[2] * c};
}

Vec3 Placement::point(const Vec3& l) const { return origin + direction(l); }

Json Placement::box(const Vec3& center, const Vec3& size, double radius, const Face& face, Shadow shadow) const {
  // The size stays in local axes, since the yaw is written with the part.
  return content::box(point(center), size, radius, face, yaw, 0, shadow);
}

Json Placement::quad(const Vec3& o, const Vec3& u, const Vec3& v, const Face& face, Shadow shadow) const {
  return content::quad(point(o), direction(u), direction(v), face, shadow);
}

Blob Placement::blob(const Vec3& center, const Vec3& radii, double tilt) const {
  return {point(center), radii, yaw, tilt};
}

}  // namespace nook::content
