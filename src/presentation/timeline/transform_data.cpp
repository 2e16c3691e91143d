/*
 * Captures the layout of a rect transform and does arithmetic on such snapshots, so that several
 * can be blended into one. Combine applies an operation part by part for Lerp and the operators,
 * and ApplyBlendedParts writes such a result to a rect. RecoverTransformData is for snapshots read
 * by SaveTransformData: it also writes Anchored3D and the offsets, which Combine leaves at zero.
 */
#include "presentation/timeline/transform_data.h"

#include "engine/math/scalar.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {
namespace {

// The operation must accept vectors of two and of three components, hence the generic lambdas and
// the untyped std::plus and std::minus.
template <class Operation>
RectTransformData Combine(const RectTransformData& a, const RectTransformData& b,
                          Operation operation) {
  RectTransformData result;
  result.Anchored = operation(a.Anchored, b.Anchored);
  result.SizeDelta = operation(a.SizeDelta, b.SizeDelta);
  result.AnchorMin = operation(a.AnchorMin, b.AnchorMin);
  result.AnchorMax = operation(a.AnchorMax, b.AnchorMax);
  result.Pivot = operation(a.Pivot, b.Pivot);
  // The sum passes through a quaternion, so whole turns are lost: 200 plus 200 degrees about one
  // axis is the same rotation as 40.
  result.LocalRotation =
      Quaternion::Euler(operation(a.LocalRotation.EulerAngles(), b.LocalRotation.EulerAngles()));
  result.LocalScale = operation(a.LocalScale, b.LocalScale);
  return result;
}

}  // namespace

void RectTransformData::SaveTransformData(const RectTransform& rect) {
  Anchored = rect.GetAnchoredPosition();
  SizeDelta = rect.GetSizeDelta();
  AnchorMax = rect.GetAnchorMax();
  AnchorMin = rect.GetAnchorMin();
  Pivot = rect.GetPivot();
  LocalRotation = rect.GetLocalRotation();
  LocalScale = rect.GetLocalScale();
  Anchored3D = rect.GetAnchoredPosition3D();
  OffsetMax = rect.GetOffsetMax();
  OffsetMin = rect.GetOffsetMin();
}

void RectTransformData::RecoverTransformData(RectTransform& rect) const {
  ApplyBlendedParts(rect);
  // These come after the blended parts, so their values stand wherever the two overlap.
  rect.SetAnchoredPosition3D(Anchored3D);
  rect.SetOffsetMax(OffsetMax);
  rect.SetOffsetMin(OffsetMin);
}

void RectTransformData::ApplyBlendedParts(RectTransform& rect) const {
  rect.SetAnchoredPosition(Anchored);
  rect.SetSizeDelta(SizeDelta);
  rect.SetAnchorMax(AnchorMax);
  rect.SetAnchorMin(AnchorMin);
  rect.SetPivot(Pivot);
  rect.SetLocalRotation(LocalRotation);
  rect.SetLocalScale(LocalScale);
}

RectTransformData RectTransformData::Lerp(const RectTransformData& a, const RectTransformData& b,
                                          float t) {
  // Parts of 10 and 30 at 0.25 give 15, and a t of 1.5 counts as 1 and gives 30. Angles do not
  // take the shorter way round: 350 and 10 degrees at 0.5 give 180.
  return Combine(a, b, [t = scalar::Clamp01(t)](auto p, auto q) { return p + (q - p) * t; });
}

RectTransformData RectTransformData::operator+(const RectTransformData& other) const {
  return Combine(*this, other, std::plus());
}

RectTransformData RectTransformData::operator-(const RectTransformData& other) const {
  return Combine(*this, other, std::minus());
}

// Combine needs two operands, so the snapshot is passed twice and the second is ignored. In a
// weighted sum, scales of 1 and 2 with weights 0.25 and 0.75 give 1.75.
RectTransformData RectTransformData::operator*(float factor) const {
  return Combine(*this, *this, [factor](auto part, auto) { return part * factor; });
}

void RectTransformData::Describe(TypeBuilder<RectTransformData>& type) {
  type.Field("Anchored", &Self::Anchored)
      .Field("SizeDelta", &Self::SizeDelta)
      .Field("AnchorMin", &Self::AnchorMin)
      .Field("AnchorMax", &Self::AnchorMax)
      .Field("Pivot", &Self::Pivot)
      .Field("LocalRotation", &Self::LocalRotation)
      .Field("LocalScale", &Self::LocalScale)
      .Field("Anchored3D", &Self::Anchored3D)
      .Field("OffsetMin", &Self::OffsetMin)
      .Field("OffsetMax", &Self::OffsetMax);
}

void TransformData::Describe(TypeBuilder<TransformData>& type) {
  type.Field("Position", &Self::Position)
      .Field("Rotation", &Self::Rotation)
      .Field("Scale", &Self::Scale);
}

}  // namespace ostrel::presentation
