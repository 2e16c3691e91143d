/*
 * Builds an upright capsule from a box and tests two capsules for contact on the ground plane.
 */
#include "core/math/bounds.h"

#include "core/math/x_math.h"

namespace ostrel::core {

void XCapsule3D::CapsuleFromAabb(XCapsule3D& cap, const Xaabb3F& aabb) {
  const XVector3F center = aabb.Center();
  const XVector3F half = (aabb.max - aabb.min) * 0.5f;
  cap.center1 = {center.x, center.y, center.z};
  cap.center2 = {center.x, aabb.max.y, center.z};
  cap.radius = vector_detail::Max(half.x, half.z);
}

bool XCapsule3D::CapsuleIntersectCapsuleFast(const XCapsule3D& cap1, const XCapsule3D& cap2,
                                             double& pDist) {
  const double squared = XMath::DistanceP2PSqFast(cap1.center1, cap2.center1);
  const double reach = cap1.radius + cap2.radius;
  // Comparing squares leaves the root to the hits. Radii 1 and 2 still touch at a distance of
  // exactly 3.
  const bool touch = squared <= reach * reach;
  pDist = touch ? std::sqrt(squared) : 0;
  return touch;
}

}  // namespace ostrel::core
