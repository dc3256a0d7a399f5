#pragma once
// Small maths for the room: vectors as arrays of doubles, 4 × 4 matrices (column-major, as GL
// reads them), quaternions, and the easing helpers the camera, the cat and the scene share.
//
// Sections: vectors, matrices, quaternions, easing.
#include <array>
#include <cmath>
#include <numbers>

namespace nook {

using Vec2 = std::array<double, 2>;
using Vec3 = std::array<double, 3>;
using Vec4 = std::array<double, 4>;

inline constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------------------------------------
// Vectors

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 operator-(const Vec3& a) { return {-a[0], -a[1], -a[2]}; }
inline Vec3 operator*(const Vec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline Vec3 operator*(double s, const Vec3& a) { return a * s; }
inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double length(const Vec3& a) { return std::sqrt(dot(a, a)); }
// The unit vector along a; a zero vector stays zero.
inline Vec3 normalize(const Vec3& a) {
  const double l = length(a);
  return l > 0 ? a * (1 / l) : Vec3{0, 0, 0};
}
inline double distance(const Vec3& a, const Vec3& b) { return length(a - b); }

// An axis-aligned box that grows to hold what is added; empty until then.
struct Aabb {
  Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  bool empty() const { return lo[0] > hi[0]; }
  // A ball of `radius` about `p` (a point with radius 0).
  void add(const Vec3& p, double radius = 0) {
    for (int i = 0; i < 3; ++i) lo[i] = std::fmin(lo[i], p[i] - radius), hi[i] = std::fmax(hi[i], p[i] + radius);
  }
  bool operator==(const Aabb&) const = default;
};

// Room frame (y down, z forward) <-> renderer frame (y up): half a turn about x, its own inverse.
inline Vec3 toRenderer(const Vec3& room) { return {room[0], -room[1], -room[2]}; }

// ---------------------------------------------------------------------------------------------
// Matrices: m[column * 4 + row].

using Mat4 = std::array<double, 16>;

Mat4 identity();
Mat4 operator*(const Mat4& a, const Mat4& b);
Vec3 transformPoint(const Mat4& m, const Vec3& p);      // with w = 1, no divide
Vec4 transformVec4(const Mat4& m, const Vec4& p);
Vec3 transformDirection(const Mat4& m, const Vec3& d);  // the 3 × 3 part only
Vec3 projectPoint(const Mat4& m, const Vec3& p);         // with the divide by w
Mat4 translation(const Vec3& t);
Mat4 scaling(const Vec3& s);
// A turn by `angle` radians about the unit `axis`, right-handed.
Mat4 rotation(const Vec3& axis, double angle);
Mat4 transpose(const Mat4& m);
// Throws nook::Error for a singular matrix.
Mat4 inverse(const Mat4& m);
// The inverse transpose of the 3 × 3 part, for normals, in the upper left of a 4 × 4.
Mat4 normalMatrix(const Mat4& m);
// GL's frustum: eye space (looking down −z) to clip space.
Mat4 frustum(double left, double right, double bottom, double top, double near, double far);
Mat4 orthographic(double left, double right, double bottom, double top, double near, double far);
// The camera's world transform: at `eye`, its −z toward `target`, its y as close to `up` as can be.
Mat4 lookAtTransform(const Vec3& eye, const Vec3& target, const Vec3& up);

// ---------------------------------------------------------------------------------------------
// Quaternions (x, y, z, w)

struct Quat {
  double x = 0, y = 0, z = 0, w = 1;
};
Quat quatFromAxisAngle(const Vec3& axis, double angle);
Quat operator*(const Quat& a, const Quat& b);
Vec3 rotate(const Quat& q, const Vec3& v);
Mat4 rotationOf(const Quat& q);

// ---------------------------------------------------------------------------------------------
// Easing

inline double clamp01(double t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
inline double smoothstep(double t) {
  t = clamp01(t);
  return t * t * (3 - 2 * t);
}
inline double degrees(double radians) { return radians * 180 / kPi; }
inline double radians(double degrees) { return degrees * kPi / 180; }
// Into [−π, π).
double wrapAngle(double a);

struct Spring {
  double value;
  double velocity;
};
// One critically damped spring step toward `target` with smoothing time `time` (seconds).
Spring springStep(double x, double target, double v, double time, double dt);

}  // namespace nook
