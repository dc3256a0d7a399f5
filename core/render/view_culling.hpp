#pragma once
// What a frame can skip: batches wholly outside the view, and the world outside, which shows
// only through the room's openings (the holes of its quads). Each frame the openings are
// projected to one pixel rectangle of the internal image; world batches are drawn clipped to
// it, and not at all when it is off screen or they fall outside it. Whatever is skipped or
// clipped away would have been hidden (behind the camera, off the image, or behind a wall), so
// the picture is the same.
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "base/math.hpp"
#include "room/room_description.hpp"
#include "view/projection.hpp"

namespace nook {

// Pixels [x0, x1) × [y0, y1) of the internal image, rows counted from the bottom as GL does.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool operator==(const PixelRect&) const = default;
};

// The corners of every hole of the room's quads, renderer frame.
std::vector<std::array<Vec3, 4>> openingsOf(const RoomDescription& room);

// The pixels that points cover once projected by `viewProjection`, widened by a pixel on each
// side and kept within the image; none when a point lies behind the camera (it cannot be bounded).
std::optional<PixelRect> projectedRect(const Mat4& viewProjection, const Vec3* points, std::size_t count,
                                       ImageSize image);

// The pixels an opening covers on screen, its part behind the camera cut away: empty when it is
// wholly behind or off the image; none when it cannot be bounded.
std::optional<PixelRect> openingRect(const Mat4& viewProjection, const std::array<Vec3, 4>& opening, ImageSize image);

// Whether the box [lo, hi] under `mvp` lies wholly beyond one plane of the view volume.
bool outsideView(const Mat4& mvp, const Vec3& lo, const Vec3& hi);

class ViewCulling {
 public:
  struct Bounds {
    Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};  // model space
    bool world = false;
    double swayReach = 0;  // how far swaying may move a vertex, per unit of wind
  };

  ViewCulling() = default;
  // The boxes of the batches and of the parts they hold.
  ViewCulling(std::vector<Bounds> batches, std::vector<Bounds> parts, std::vector<std::array<Vec3, 4>> openings)
      : batches_(std::move(batches)), parts_(std::move(parts)), openings_(std::move(openings)) {}

  // Once a frame, before the batches are asked about.
  void begin(const Mat4& viewProjection, ImageSize image, double wind);
  // Whether batch b, or part p, under its placement `model` can show in this frame.
  bool draws(std::size_t b, const Mat4& model) const { return shows(batches_[b], model); }
  bool drawsPart(std::size_t p, const Mat4& model) const { return shows(parts_[p], model); }
  // The rectangle world batches are clipped to, or none when they are not clipped.
  const std::optional<PixelRect>& worldClip() const { return worldClip_; }
  // The pixels batch b, or part p, can cover under `model` while the wind is at most `wind`: an
  // empty rect when it lies wholly outside the view, none when it cannot be bounded (it reaches
  // behind the camera's plane).
  std::optional<PixelRect> batchRect(std::size_t b, const Mat4& model, double wind) const {
    return rectOf(batches_[b], model, wind);
  }
  std::optional<PixelRect> partRect(std::size_t p, const Mat4& model, double wind) const {
    return rectOf(parts_[p], model, wind);
  }
  // The same for a box of the renderer frame.
  std::optional<PixelRect> boxRect(const Vec3& lo, const Vec3& hi) const;
  // Whether the box [lo, hi] under `model` lies wholly beyond the plane of an opening, seen from
  // `camera`: outside the room, where only the openings show it.
  bool beyondOpenings(const Vec3& lo, const Vec3& hi, const Mat4& model, const Vec3& camera) const;
  // The same for part p swaying with the wind at most `wind`.
  bool partOutside(std::size_t p, const Mat4& model, double wind, const Vec3& camera) const;

 private:
  bool shows(const Bounds& bounds, const Mat4& model) const;
  std::optional<PixelRect> rectOf(const Bounds& bounds, const Mat4& model, double wind) const;

  std::vector<Bounds> batches_, parts_;
  std::vector<std::array<Vec3, 4>> openings_;
  Mat4 viewProjection_ = identity();
  ImageSize image_{};
  double wind_ = 0;
  std::optional<PixelRect> worldClip_;
};

}  // namespace nook
