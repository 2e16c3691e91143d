/*
 * Implements angle interpolation and the overlap tests for points, circles, boxes and segments, as
 * functions that keep no state.
 */
#include "core/math/x_math.h"

namespace ostrel::core {

float XMath::LerpAngle(float a, float b, float t) {
  // Repeat brings the difference into 0..360, and more than 180 goes the other way round. From 350
  // to 10 the turn is 20, so half way gives 360.
  const float turn = Repeat(b - a, 360);
  return a + (turn > 180 ? turn - 360 : turn) * Clamp01(t);
}

bool XMath::PointIntersectRect(XVector2F v2Point, float fRectL, float fRectR, float fRectB,
                               float fRectT) {
  return IsRange(v2Point.x, fRectL, fRectR) && IsRange(v2Point.y, fRectB, fRectT);
}

bool XMath::CircleIntersectRect(XVector2F v2CircleCenter, float fR, float fRectL, float fRectR,
                                float fRectT, float fRectB) {
  const auto [x, y] = v2CircleCenter;
  return !(x + fR < fRectL || fRectR < x - fR || y + fR < fRectB || fRectT < y - fR);
}

bool XMath::CircleIntersectRect(XVector3D center, double radius, const Xaabb3D& aabb,
                                XVector3D& nearPoint) {
  // Clamping each axis gives the nearest point of the box. A centre inside is its own nearest
  // point, at distance 0.
  for (const int axis : {0, 1, 2}) {
    nearPoint[axis] = Clamp(center[axis], aabb.min[axis], aabb.max[axis]);
  }
  return radius >= nearPoint.Distance(center);
}

bool XMath::CheckAabbInside(const Xaabb2D& target, const Xaabb2D& src) {
  // With a target of 0..10, a point at 0 is inside and one at 10 is not, so adjoining boxes never
  // both claim a shared edge.
  return target.min.x <= src.min.x && target.min.y <= src.min.y && target.max.x > src.max.x &&
         target.max.y > src.max.y;
}

bool XMath::CheckAabbOutside(const Xaabb2D& target, const Xaabb2D& src) {
  return target.min.x > src.max.x || target.min.y > src.max.y || target.max.x < src.min.x ||
         target.max.y < src.min.y;
}

bool XMath::LineIntersect2D(double x1, double y1, double x2, double y2, double x3, double y3,
                            double x4, double y4, double& x, double& y) {
  const auto cross = [](XVector2D a, XVector2D b) { return a.x * b.y - a.y * b.x; };
  const XVector2D first{x2 - x1, y2 - y1};
  const XVector2D second{x4 - x3, y4 - y3};
  const XVector2D offset{x1 - x3, y1 - y3};
  x = y = 0;

  const double denominator = cross(first, second);
  // The denominator is the product of both lengths and the sine between them, so it nears zero for
  // parallel and for very short segments.
  if (std::abs(denominator) < 1e-05) return false;
  // These are the shares of each segment at which the lines meet. For (0,0)-(2,0) and (1,-1)-(1,1)
  // the denominator is 4 and both shares are 0.5, which gives (1, 0).
  const double alongFirst = cross(second, offset) * (1 / denominator);
  const double alongSecond = cross(first, offset) * (1 / denominator);
  if (alongFirst < 0 || alongFirst > 1 || alongSecond < 0 || alongSecond > 1) return false;
  x = first.x * alongFirst + x1;
  y = first.y * alongFirst + y1;
  return true;
}

}  // namespace ostrel::core
