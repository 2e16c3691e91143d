/*
 * Turns an image's state into a coloured, textured mesh and reports the size it prefers. Setters
 * mark the mesh alone when only the geometry depends on the value, and everything when the texture
 * or the layout size does too. OnPopulateMesh then reads that state and builds a plain rectangle,
 * slices or a fill. Fills are worked out in picture space, where 0 to 1 spans the drawn rectangle,
 * so one point yields both position and UV. RawImage follows the same path with a texture and a UV
 * rectangle.
 */
#include "engine/canvas/image.h"

#include <algorithm>
#include <array>

#include "engine/assets/texture.h"
#include "engine/canvas/canvas.h"
#include "engine/math/scalar.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

/// Where a radial fill turns, from 0 to 1 across the picture, and its angles in degrees.
struct Sweep {
  Vector2 center;
  float clockwiseStart = 0;
  float full = 0;
};

// The mask wraps origins, so 5 acts as 1 and no index leaves the tables. Angles count
// counterclockwise from the right, and a clockwise fill lowers them from clockwiseStart: Radial90
// at origin 1 turns about the top left corner from 0 (right) to -90 (down).
Sweep SweepOf(Image::FillMethod method, int origin) {
  static constexpr Vector2 kCorners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  static constexpr Vector2 kEdges[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
  const float turn = 90 * static_cast<float>(origin & 3);
  if (method == Image::FillMethod::Radial90) return {kCorners[origin & 3], 90 - turn, 90};
  if (method == Image::FillMethod::Radial180) return {kEdges[origin & 3], 180 - turn, 180};
  return {{0.5f, 0.5f}, turn - 90, 360};
}

/// Where the ray from the centre leaves the picture.
Vector2 RimPoint(Vector2 center, float degrees) {
  const Vector2 direction{std::cos(degrees * scalar::kDegToRad),
                          std::sin(degrees * scalar::kDegToRad)};
  // Dividing by the larger component puts the ray on a square, which reach stretches to the
  // picture. From the middle at 45 degrees this gives (0.5, 0.5) + (0.5, 0.5) = (1, 1), so
  // diagonals meet the corners whatever the aspect.
  const Vector2 reach = Vector2::Max(center, Vector2::One() - center);
  return center + reach * direction / std::max(std::abs(direction.x), std::abs(direction.y));
}

/// The four lines of a slicing along one axis. Borders that lack the room shrink.
std::array<float, 4> SliceLines(float start, float size, float lowBorder, float highBorder) {
  const float borders = lowBorder + highBorder;
  // With size 30 and borders 20 and 40, shrink is 0.5 and the lines are 0, 10, 10, 30: the middle
  // vanishes and the borders keep their proportion.
  const float shrink = borders > size && borders > 0 ? size / borders : 1;
  return {start, start + lowBorder * shrink, start + size - highBorder * shrink, start + size};
}

}  // namespace

void Image::SetSprite(const Ref<Sprite>& sprite) {
  if (Change(sprite_, sprite)) SetAllDirty();
}

void Image::SetOverrideSprite(const Ref<Sprite>& sprite) {
  if (Change(overrideSprite_, sprite)) SetAllDirty();
}

void Image::SetImageType(ImageType type) {
  if (Change(type_, type)) SetAllDirty();
}

void Image::SetPreserveAspect(bool preserve) {
  if (Change(preserveAspect_, preserve)) SetVerticesDirty();
}

void Image::SetFillCenter(bool fill) {
  if (Change(fillCenter_, fill)) SetVerticesDirty();
}

void Image::SetPixelsPerUnitMultiplier(float multiplier) {
  // The floor keeps GetLayoutSizes and AddSlices from dividing by zero. NaN becomes 0.01 too,
  // since std::max returns its first argument when the comparison fails.
  if (Change(pixelsPerUnitMultiplier_, std::max(0.01f, multiplier))) SetAllDirty();
}

void Image::SetFillMethod(FillMethod method) {
  if (Change(fillMethod_, method)) SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
  // NaN fails the test and becomes 0, which AddFill draws as nothing.
  if (Change(fillAmount_, amount > 0 ? std::min(amount, 1.0f) : 0)) SetVerticesDirty();
}

void Image::SetFillOrigin(int origin) {
  if (Change(fillOrigin_, origin)) SetVerticesDirty();
}

void Image::SetFillClockwise(bool clockwise) {
  if (Change(fillClockwise_, clockwise)) SetVerticesDirty();
}

float Image::GetPixelsPerUnit() const {
  const Ref<Sprite>& sprite = GetOverrideSprite();
  const auto canvas = GetCanvas();
  const float ratio =
      (sprite ? sprite->pixelsPerUnit : 100) / (canvas ? canvas->GetReferencePixelsPerUnit() : 100);
  // Callers divide by the result, so zero, negative and NaN ratios become 1. A sprite with 200 on
  // a canvas with 100 gives 2, and 64 pixels then cover 32 units.
  return ratio > 0 ? ratio : 1;
}

Ref<Texture> Image::GetMainTexture() const {
  const Ref<Sprite>& sprite = GetOverrideSprite();
  return sprite ? Ref<Texture>(sprite->texture) : GetMaterialTexture();
}

void Image::SetNativeSize() {
  if (const Ref<Sprite>& sprite = GetOverrideSprite()) {
    Resize(sprite->rect.Size() / GetPixelsPerUnit());
  }
}

LayoutSizes Image::GetLayoutSizes(int axis) {
  const Ref<Sprite>& sprite = GetOverrideSprite();
  if (!sprite) return {0, 0, -1};
  const Vector4 border = sprite->border;
  // A sliced image asks only for the room of its borders: 12 and 12 with a multiplier of 2 come to
  // 12 pixels.
  const Vector2 pixels =
      type_ == ImageType::Sliced
          ? Vector2{border.x + border.z, border.y + border.w} / pixelsPerUnitMultiplier_
          : sprite->rect.Size();
  return {0, pixels[axis] / GetPixelsPerUnit(), -1};
}

void Image::OnPopulateMesh(MeshBuilder& mesh) {
  const Sprite* sprite = GetOverrideSprite() ? GetOverrideSprite().Get() : nullptr;
  const Vector4 uv = sprite ? sprite->GetOuterUV() : Vector4{0, 0, 1, 1};
  if (type_ == ImageType::Filled) {
    AddFill(mesh, uv);
  } else if (type_ == ImageType::Sliced && sprite) {
    // Without a sprite there are no borders to cut along, so a sliced image falls through to the
    // plain rectangle.
    AddSlices(mesh, *sprite);
  } else {
    mesh.AddRect(DrawingRect(), Color32::Of(GetColor()), uv);
  }
}

Rect Image::DrawingRect() const {
  const Rect rect = GetPixelAdjustedRect();
  const Ref<Sprite>& sprite = GetOverrideSprite();
  if (!preserveAspect_ || !sprite || sprite->rect.width <= 0 || sprite->rect.height <= 0) {
    return rect;
  }
  // The smaller scale fits both sides: a 50x50 sprite in a 200x100 rectangle gets min(4, 2) = 2
  // and becomes 100x100. The pivot then shares out the spare width, 50 on each side at 0.5.
  const Vector2 size = sprite->rect.Size() *
                       std::min(rect.width / sprite->rect.width, rect.height / sprite->rect.height);
  const Vector2 min = rect.Min() + (rect.Size() - size) * GetRectTransform()->GetPivot();
  return Rect::MinMax(min, min + size);
}

void Image::AddSlices(MeshBuilder& mesh, const Sprite& sprite) const {
  const Rect rect = GetPixelAdjustedRect();
  const Vector4 border = sprite.border / (GetPixelsPerUnit() * pixelsPerUnitMultiplier_);
  const auto x = SliceLines(rect.x, rect.width, border.x, border.z);
  const auto y = SliceLines(rect.y, rect.height, border.y, border.w);
  const Vector4 outer = sprite.GetOuterUV();
  const Vector4 inner = sprite.GetInnerUV();
  // The UV lines do not move when SliceLines shrinks the borders, so the border picture is
  // squeezed, not cropped.
  const std::array u{outer.x, inner.x, inner.z, outer.z};
  const std::array v{outer.y, inner.y, inner.w, outer.w};
  const Color32 color = Color32::Of(GetColor());

  for (size_t row = 0; row < 3; ++row) {
    for (size_t column = 0; column < 3; ++column) {
      const Rect slice = Rect::MinMax({x[column], y[row]}, {x[column + 1], y[row + 1]});
      if (slice.width == 0 || slice.height == 0) continue;
      if (row == 1 && column == 1 && !fillCenter_) continue;
      mesh.AddRect(slice, color, {u[column], v[row], u[column + 1], v[row + 1]});
    }
  }
}

void Image::AddFill(MeshBuilder& mesh, Vector4 uv) const {
  if (fillAmount_ <= 0) return;
  const Rect rect = DrawingRect();
  const Color32 color = Color32::Of(GetColor());
  // Vertex 0 is the hub of each triangle, so the mesh must be empty when the fan starts.
  const auto addToFan = [&](Vector2 point) {
    mesh.AddVertex(Vector3::Of(rect.Min() + rect.Size() * point), color,
                   Vector2{uv.x, uv.y} + Vector2{uv.z - uv.x, uv.w - uv.y} * point);
    const int last = mesh.VertexCount() - 1;
    if (last >= 2) mesh.AddTriangle(0, last - 1, last);
  };

  if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
    const int axis = fillMethod_ == FillMethod::Horizontal ? 0 : 1;
    Vector2 min{0, 0}, max{1, 1};
    // Origins other than 1 fill from the low end. Origin 1 with an amount of 0.25 covers 0.75 to
    // 1.
    if (fillOrigin_ == 1) {
      min[axis] = 1 - fillAmount_;
    } else {
      max[axis] = fillAmount_;
    }
    for (Vector2 corner : {min, Vector2{min.x, max.y}, max, Vector2{max.x, min.y}})
      addToFan(corner);
    return;
  }

  const Sweep sweep = SweepOf(fillMethod_, fillOrigin_);
  const auto addRim = [&](float swept) {
    // Counterclockwise, the turn starts at the other end of the same range: Radial90 at origin 0
    // runs from 90 - 90 = 0 up to 90 instead of from 90 down to 0.
    addToFan(RimPoint(sweep.center,
                      sweep.clockwiseStart - (fillClockwise_ ? swept : sweep.full - swept)));
  };
  addToFan(sweep.center);
  // Steps of 45 degrees take in every corner.
  for (float swept = 0; swept < sweep.full * fillAmount_; swept += 45) addRim(swept);
  // The loop stops short of the end angle, so it is added once here. Radial360 at 0.3 sweeps 108
  // degrees: rim points at 0, 45, 90 and 108 make three triangles.
  addRim(sweep.full * fillAmount_);
}

void Image::Describe(TypeBuilder<Image>& type) {
  type.Property("sprite", &Self::GetSprite, &Self::SetSprite).Stored();
  // Not marked as stored, unlike the rest. While no override is set, reading it gives the image's
  // own sprite.
  type.Property("overrideSprite", &Self::GetOverrideSprite, &Self::SetOverrideSprite);
  type.Property("type", &Self::GetImageType, &Self::SetImageType).Stored();
  type.Property("preserveAspect", &Self::GetPreserveAspect, &Self::SetPreserveAspect).Stored();
  type.Property("fillCenter", &Self::GetFillCenter, &Self::SetFillCenter).Stored();
  type.Property("pixelsPerUnitMultiplier", &Self::GetPixelsPerUnitMultiplier,
                &Self::SetPixelsPerUnitMultiplier)
      .Stored();
  type.Property("fillMethod", &Self::GetFillMethod, &Self::SetFillMethod).Stored();
  type.Property("fillAmount", &Self::GetFillAmount, &Self::SetFillAmount).Stored();
  type.Property("fillOrigin", &Self::GetFillOrigin, &Self::SetFillOrigin).Stored();
  type.Property("fillClockwise", &Self::GetFillClockwise, &Self::SetFillClockwise).Stored();
}

void RawImage::SetTexture(const Ref<Texture>& texture) {
  if (Change(texture_, texture)) SetMaterialDirty();
}

void RawImage::SetUvRect(Rect rect) {
  if (Change(uvRect_, rect)) SetVerticesDirty();
}

Ref<Texture> RawImage::GetMainTexture() const { return texture_ ? texture_ : GetMaterialTexture(); }

void RawImage::SetNativeSize() {
  const Ref<Texture> texture = GetMainTexture();
  if (!texture) return;
  // A texture 256 pixels wide with a UV width of 0.5 gives 128. The size may come from the
  // material's texture, as GetMainTexture falls back to it.
  Resize({std::round(static_cast<float>(texture->GetWidth()) * uvRect_.width),
          std::round(static_cast<float>(texture->GetHeight()) * uvRect_.height)});
}

void RawImage::OnPopulateMesh(MeshBuilder& mesh) {
  mesh.AddRect(GetPixelAdjustedRect(), Color32::Of(GetColor()),
               {uvRect_.x, uvRect_.y, uvRect_.XMax(), uvRect_.YMax()});
}

void RawImage::Describe(TypeBuilder<RawImage>& type) {
  type.Property("texture", &Self::GetTexture, &Self::SetTexture).Stored();
  type.Property("uvRect", &Self::GetUvRect, &Self::SetUvRect).Stored();
}

}  // namespace ostrel::engine
