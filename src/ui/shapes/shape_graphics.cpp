#include "ui/shapes/shape_graphics.h"

#include <algorithm>

#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {
namespace {

/// Far more slices or cells than a screen can tell apart; it bounds the mesh.
constexpr int kMostPieces = 16384;
constexpr Color32 kUnfilled{60, 60, 60, 255};

}  // namespace

Vector2 CircleRawImage::GetOriginPos(float width, float height) const {
  return (Vector2{0.5f, 0.5f} - GetRectTransform()->GetPivot()) * Vector2{width, height};
}

Vector2 CircleRawImage::GetConvetRatio(float uvWidth, float uvHeight, float width, float height) {
  return {uvWidth / width, uvHeight / height};
}

Vector2 CircleRawImage::GetUV(const Ref<Sprite>& sprite) {
  const Vector4 uv = sprite ? sprite->GetOuterUV() : Vector4();
  return {uv.z - uv.x, uv.w - uv.y};
}

void CircleRawImage::OnPopulateMesh(MeshBuilder& mesh) {
  if (!GetTexture() || segments < 1) return;
  const int count = std::min(segments, kMostPieces);
  const auto [width, height] = GetRectTransform()->GetRect().Size();
  const Vector2 origin = GetOriginPos(width, height);
  const Color32 color = Color32::Of(GetColor());
  const int filled = Truncate<int>(showPercent * static_cast<float>(count));

  mesh.AddVertex(Vector3::Of(origin), color, GetUvCenter());
  float angle = 0;
  for (int i = 0; i <= count; ++i, angle += 6.2831855f / static_cast<float>(count)) {
    const Vector2 rim = Vector2{std::cos(angle), std::sin(angle)} * (width / 2);
    mesh.AddVertex(Vector3::Of(origin + rim), i < filled || filled == count ? color : kUnfilled,
                   GetUvCenter() + Vector2{rim.x / width, rim.y / height});
    if (i > 0) mesh.AddTriangle(i, 0, i + 1);
  }
}

void RatingIndicator::SetActiveAndMaxCount(int active, int max) {
  activeCount = active;
  maxCount = max;
  SetAllDirty();
}

void RatingIndicator::SetActiveCountWithSkin(int active, int skin) {
  SetActiveAndMaxCountWithSkin(active, maxCount, skin);
}

void RatingIndicator::SetActiveAndMaxCountWithSkin(int active, int max, int skin) {
  skinID = skin;
  SetActiveAndMaxCount(active, max);
  SetSkinDirty();
}

void RatingIndicator::SetSkinDirty() {
  curSkin.reset();
  if (useSkin && skinAsset.empty()) skinAsset = {defaultSkin};
  if (maxCount > 0) activeCount = std::min(activeCount, maxCount);
}

const RatingIndicator::Skin& RatingIndicator::CurSkin() const {
  if (!curSkin) {
    const bool isListed = static_cast<size_t>(skinID) < skinAsset.size();
    if (useSkin && !isListed) Console::LogError("皮肤索引越界:" + std::to_string(skinID));
    curSkin = useSkin && isListed ? skinAsset[skinID] : defaultSkin;
  }
  return *curSkin;
}

Ref<Texture> RatingIndicator::GetMainTexture() const {
  const Ref<Sprite>& sprite = CurSkin().activeSprite;
  return sprite ? sprite->texture : Texture2D::White();
}

Vector2 RatingIndicator::Stride() const {
  const Vector2 pitch = cellSize + Vector2::One() * static_cast<float>(space);
  if (direction == Direction::LeftToRight) return {pitch.x, 0};
  if (direction == Direction::RightToLeft) return {-pitch.x, 0};
  return {0, direction == Direction::TopToBottom ? -pitch.y : pitch.y};
}

Vector2 RatingIndicator::FirstCorner(int count) const {
  const Rect rect = GetRectTransform()->GetRect();
  if (startCorner == Corner::Center) {
    return rect.Center() - (cellSize + Stride() * static_cast<float>(count - 1)) / 2;
  }
  const bool right = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
  const bool upper = startCorner == Corner::UpperLeft || startCorner == Corner::UpperRight;
  return {right ? rect.XMax() - cellSize.x : rect.x, upper ? rect.YMax() - cellSize.y : rect.y};
}

void RatingIndicator::OnPopulateMesh(MeshBuilder& mesh) {
  if (activeCount < 0) return;
  const Skin& skin = CurSkin();
  const int count =
      std::min(std::max(activeCount, skin.deactiveSprite ? maxCount : 0), kMostPieces);
  const Vector2 first = FirstCorner(count);
  for (int i = 0; i < count; ++i) {
    const Ref<Sprite>& sprite = i < activeCount ? skin.activeSprite : skin.deactiveSprite;
    const Vector2 corner = first + Stride() * static_cast<float>(i);
    mesh.AddRect({corner.x, corner.y, cellSize.x, cellSize.y}, Color32::Of(GetColor()),
                 sprite ? sprite->GetInnerUV() : Vector4());
  }
}

void CircleRawImage::Describe(TypeBuilder<CircleRawImage>& type) {
  type.Field("showPercent", &Self::showPercent).Field("segments", &Self::segments);
}

void RatingIndicator::Skin::Describe(TypeBuilder<Skin>& type) {
  type.Field("activeSprite", &Skin::activeSprite).Field("deactiveSprite", &Skin::deactiveSprite);
}

void RatingIndicator::Describe(TypeBuilder<RatingIndicator>& type) {
  type.Field("defaultSkin", &Self::defaultSkin)
      .Field("useSkin", &Self::useSkin)
      .Field("skinAsset", &Self::skinAsset)
      .Field("skinID", &Self::skinID)
      .Field("activeCount", &Self::activeCount)
      .Field("maxCount", &Self::maxCount)
      .Field("startCorner", &Self::startCorner)
      .Field("direction", &Self::direction)
      .Field("cellSize", &Self::cellSize)
      .Field("space", &Self::space)
      .Method("SetActiveCount", &Self::SetActiveCount)
      .Method("SetActiveAndMaxCount", &Self::SetActiveAndMaxCount)
      .Method("SetActiveCountWithSkin", &Self::SetActiveCountWithSkin)
      .Method("SetActiveAndMaxCountWithSkin", &Self::SetActiveAndMaxCountWithSkin)
      .Method("SetSkinDirty", &Self::SetSkinDirty);
}

}  // namespace ostrel::ui
