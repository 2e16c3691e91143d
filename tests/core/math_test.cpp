/*
 * Pins down the exact numeric behaviour of the vector, quaternion, bounds and curve types, above
 * all where similar types differ or an input is degenerate. The tests share no state and call the
 * functions directly with values worked out by hand. EXPECT_EQ goes through each type's own
 * operator ==, which for XVector3D has a tolerance, so strict checks use Equals instead.
 */
#include <gmock/gmock.h>

#include "core/math/curves.h"
#include "core/math/x_math.h"
#include "core/math/x_quaternion.h"

namespace ostrel::core {
namespace {

using V = XVector3D;
using Q = XQuaternion;
constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(XVector, EqualityHasAToleranceAndEqualsHasNone) {
  const V tiny{5e-06, 5e-06, 5e-06};
  EXPECT_TRUE(tiny == V::Zero() && !tiny.Equals(V::Zero()));
  const V broken{kNaN, -0.0, 1};
  // With a NaN inside, both operators are false, so one cannot be replaced by the negation of the
  // other.
  EXPECT_FALSE(broken == broken || broken != broken);
  EXPECT_TRUE(broken.Equals({-kNaN, 0, 1}));
  // Equal values must hash alike, so every NaN counts as 0x7FF00000 and -0.0 as 0. The z of 1 has
  // the upper half 0x3FF00000, which is shifted right by 2.
  EXPECT_EQ(broken.GetHashCode(), 0x7FF00000 ^ (0x3FF00000 >> 2));
  EXPECT_FALSE((XVector2D{kNaN, 0}.Equals({kNaN, 0})));
  EXPECT_TRUE(V::Min(V::One(), broken).Equals(broken) && V::Max(broken, {}).Equals(broken));
}

TEST(XVector, KeepsTheRulesOfEachType) {
  // A length of 1e-05 still counts as zero and gives the zero vector; slightly more is normalized.
  EXPECT_EQ((XVector2D{1e-05, 0}.Normalized().x), 0);
  EXPECT_EQ((XVector2D{1.1e-05, 0}.Normalized().x), 1);
  // The two-dimensional Lerp runs on past the end, while the three-dimensional one clamps 2 to 1.
  EXPECT_EQ(XVector2D::Lerp({}, {1, 0}, 2).x, 2);
  EXPECT_EQ(V::Lerp({}, {1, 0}, 2).x, 1);
  EXPECT_NEAR(V::Angle(V::UnitX(), {}), 90.0000007648485, 1e-12);
  EXPECT_EQ(XVector3F::Angle({1, 0}, {-1, 0}), 180);
  EXPECT_EQ(XVector2F::Angle({}, {0, -1}), -90);
  EXPECT_EQ(V::Exclude({0, 2, 0}, {1, 2, 3}), (V{1, 0, 3}));
  EXPECT_EQ(V::Project(V::One(), {}), V::Zero());
  // The way is 5 long, so a step of 2.5 ends halfway.
  EXPECT_EQ(V::MoveTowards({}, {0, 3, 4}, 2.5), (V{0, 1.5, 2}));
  EXPECT_EQ((XVector2D{1, 2}.ToString()), "SimpleVector2(1.0000, 2.0000)");
  EXPECT_EQ((V{1, 2, 3}.ToString()), "(1.00, 2.00, 3.00)");
  EXPECT_THROW(XVector3F()[3], Error);
  EXPECT_THROW(XVector2D() + std::vector<double>{1}, Error);
}

TEST(XVector, SmoothDampIsLimitedInSpeedAndNeverPasses) {
  V velocity;
  // The distance of 100 is first cut to top speed times smoothing time, 1. With a rate of 2 / 1
  // and a step of 0.5, the damping is 1 / (1 + 1 + 0.48 + 0.235) = 1 / 2.715, which leaves 1 - 2 /
  // 2.715.
  EXPECT_NEAR(V::SmoothDamp({}, {100}, velocity, 1, 1, 0.5).x, 1 - 2 / 2.715, 1e-12);
  EXPECT_NEAR(velocity.x, 2 / 2.715, 1e-12);
  // This speed would carry the value past 1, so it is set on the target and the velocity is
  // cleared.
  velocity = {500};
  EXPECT_EQ(V::SmoothDamp({}, {1}, velocity, 1), V{1});
  EXPECT_EQ(velocity, V::Zero());
}

TEST(XQuaternion, ComesBackFromItsAxesByEveryBranch) {
  // Each axis has another largest component, and the angles give the matrix a trace of 1 + 2
  // cos(angle): about 2.76 for 0.5 and -0.98 for 3.0. Together they reach the branch for a
  // positive trace and the one for each diagonal element.
  for (const V axis : {V{3, 1, 2}, V{1, 3, 2}, V{1, 2, 3}}) {
    for (const double angle : {0.5, 3.0}) {
      const Q q = Q::FromAngleAxis(axis.Normalized(), angle);
      EXPECT_EQ(Q::FromAxes(q.AxisX(), q.AxisY(), q.AxisZ()), q);
      XMatrix4X4 matrix;
      for (int i = 0; i < 9; ++i) {
        V unit;
        unit[i / 3] = 1;
        // Column i / 3 holds the turned unit vector of that axis, and i % 3 is the row.
        matrix(i % 3, i / 3) = static_cast<float>((q * unit)[i % 3]);
      }
      EXPECT_EQ(Q::FromRotationMatrix(matrix), q);
      // The doubled quaternion is not of unit length, so the inverse must divide by the squared
      // length and not just conjugate.
      EXPECT_EQ((q * 2) * (q * 2).Inversed(), Q::Identity());
    }
  }
  XMatrix4X4 matrix;
  // Elements lie column by column, so (4, 0) is flat index 4, the top of the second column.
  EXPECT_EQ(&matrix(4, 0), &matrix.m01);
  EXPECT_THROW(matrix[16], Error);
}

TEST(XQuaternion, TurnsAndInterpolates) {
  const Q third = Q::FromAngleAxis(V::UnitX(), 2 * kPi / 3);
  EXPECT_EQ((V{third.Roll(), third.Pitch(), third.Yaw()}), (V{0, 2 * kPi / 3, kPi}));
  // Opposite vectors leave the axis open, so one fixed half turn is expected.
  EXPECT_EQ(Q::FromToRotation(V::UnitX(), -V::UnitX()), (Q{0, 0, -1, 0}));
  EXPECT_EQ(Q::FromToRotation({}, V::UnitX()), Q::Identity());
  const Q quarter = Q::FromToRotation({2, 0, 0}, {0, 3, 0});
  // The right factor turns first: X becomes Y, which third then turns.
  EXPECT_EQ((third * quarter) * V::UnitX(), third * V::UnitY());
  // The negated quaternion is the same rotation. The last argument takes the shorter way, so a
  // quarter of 120 degrees is 30.
  EXPECT_EQ(Q::Slerp(Q::Identity(), -third, 0.25, true), Q::FromAngleAxis(V::UnitX(), kPi / 6));
  EXPECT_EQ(Q::Lerp(Q::Identity(), -third, 0.5, true), Q::FromAngleAxis(V::UnitX(), kPi / 3));
  // Equal ends have an angle of zero between them, whose sine cannot be divided by.
  EXPECT_EQ(Q::Slerp(third, third, 0.5), third);
  EXPECT_EQ(Q::Zero().Normalised().Inversed(), Q::Zero());
}

TEST(Bounds, FindTheNearestEdgeInTheGroundPlane) {
  Xaabb3D box;
  // Spans 0 to 4 in x and z and 0 to 2 in y.
  box.Reset().AddPoint(4, 2, 0).AddPoint(0, 0, 4);
  // A point on the border counts as outside, -1. One that is inside in height too gives 0 and
  // itself. Otherwise the code names the nearest edge: 1 for the largest z, 2 for the smallest z,
  // 3 for the smallest x, 4 for the largest x. At (2, 9, 2) all four are 2 away, and 3 wins.
  const std::tuple<V, int, V> cases[] = {
      {{0, 1, 2}, -1, {}},       {{2, 1, 2}, 0, {2, 1, 2}}, {{2, 9, 3}, 1, {2, 0, 4}},
      {{2, 9, 1}, 2, {2, 0, 0}}, {{1, 9, 1}, 3, {0, 0, 1}}, {{2, 9, 2}, 3, {0, 0, 2}},
      {{3, 9, 2}, 4, {4, 0, 2}},
  };
  for (const auto& [point, code, edge] : cases) {
    // Starts away from zero, so that the expected zero vector proves that the call wrote it.
    V found = V::One();
    EXPECT_EQ(Xaabb3D::AabbContainsPointFast(point, box, found), code) << point.ToString();
    EXPECT_EQ(found, edge);
  }

  XCapsule3D capsule;
  XCapsule3D::CapsuleFromAabb(capsule, Xaabb3F({0, 0, 0}, {2, 8, 5}));
  EXPECT_EQ(capsule.center2, (V{1, 8, 2.5}));
  double distance;
  // The offset of 99 in height is ignored, and 3 and 4 in the ground plane give 5.
  EXPECT_TRUE(XCapsule3D::CapsuleIntersectCapsuleFast(capsule, capsule + V{3, 99, 4}, distance));
  EXPECT_EQ(distance, 5);
}

TEST(XMath, EdgesCountAsEachTestSays) {
  const Xaabb2D box({0, 0}, {2, 2});
  EXPECT_TRUE(XMath::CheckAabbInside(box, 0, 0));
  EXPECT_FALSE(XMath::CheckAabbInside(box, box));
  EXPECT_FALSE(XMath::CheckAabbOutside(box, Xaabb2D({2, 2}, {3, 3})));
  EXPECT_TRUE(XMath::PointIntersectRect({1, 5}, 0, 1, 4, 6));
  EXPECT_TRUE(XMath::CircleIntersectRect({2, 7}, 1, 0, 1, 6, 4));
  double x, y;
  // The second segment ends exactly on the first, at (2, 1), which counts as a hit. Ending at 1.5
  // falls short, and overlapping segments on one line count as none.
  EXPECT_TRUE(XMath::LineIntersect2D(0, 0, 4, 2, 1, 3, 2, 1, x, y));
  EXPECT_EQ((XVector2D{x, y}), (XVector2D{2, 1}));
  EXPECT_FALSE(XMath::LineIntersect2D(0, 0, 4, 2, 1, 3, 2, 1.5, x, y));
  EXPECT_FALSE(XMath::LineIntersect2D(0, 0, 2, 0, 1, 0, 3, 0, x, y));
  // From 350 to 10 the short way is +20; half of it gives 360, which is not wrapped to 0.
  EXPECT_EQ(XMath::LerpAngle(350, 10, 0.5f), 360);
}

TEST(Curves, BezierAndEulerAngles) {
  const Bezier curve{{0, 0}, {0, 8}, {8, 8}, {8, 0}};
  // The weights at 0.25 are 27, 27, 9 and 1 of 64, so x is 8 * 10 / 64 = 1.25 and y is 8 * 36 / 64
  // = 4.5.
  EXPECT_EQ(curve.GetPointAtTime(0.25f), (Vector3{1.25f, 4.5f}));
  EXPECT_EQ(curve.GetPointAtTime(2), curve.p3);
  EXPECT_NEAR(QuaternionExtension::EulerAngles(Quaternion::Euler({30, 0, 0})).y, 30, 1e-4);
  EXPECT_NEAR(QuaternionExtension::EulerAngles({0, -0.8f, 0, 0.8f}).x, -90, 1e-4);
}

}  // namespace
}  // namespace ostrel::core
