#pragma once

#include <optional>
#include <vector>

#include "ui/pictures/pictures.h"

namespace ostrel::ui {

/// Draws its texture as a whole disc, whose slices are dark beyond a fraction of the way round.
class CircleRawImage final : public OstrelRawImage {
  OSTREL_CLASS(CircleRawImage, OstrelRawImage, "")

 public:
  float showPercent = 1;
  int segments = 100;

  /// The centre of a rectangle of that size, from its pivot.
  Vector2 GetOriginPos(float width, float height) const;
  static Vector2 GetUvCenter() { return {0.5f, 0.5f}; }
  static Vector2 GetConvetRatio(float uvWidth, float uvHeight, float width, float height);
  /// The size of its outer UV rectangle.
  static Vector2 GetUV(const Ref<Sprite>& sprite);

 protected:
  void OnPopulateMesh(MeshBuilder& mesh) override;
};

/// A row or a column of stars, pips or hearts: the active ones first, then the inactive ones.
class RatingIndicator final : public MaskableGraphic {
  OSTREL_CLASS(RatingIndicator, MaskableGraphic, "")

 public:
  /// Both sprites have to lie in one texture. Without the second, only active cells are drawn.
  struct Skin {
    OSTREL_STRUCT(Skin, "RatingIndicator")

    Ref<Sprite> activeSprite;
    Ref<Sprite> deactiveSprite;
  };
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight, Center };
  OSTREL_NESTED_ENUM(Corner, "RatingIndicator", UpperLeft, UpperRight, LowerLeft, LowerRight,
                     Center)
  enum class Direction { LeftToRight, RightToLeft, TopToBottom, BottomToTop };
  OSTREL_NESTED_ENUM(Direction, "RatingIndicator", LeftToRight, RightToLeft, TopToBottom,
                     BottomToTop)

  // A change of these four takes effect at the next SetSkinDirty.
  Skin defaultSkin;
  bool useSkin = false;
  std::vector<Skin> skinAsset;
  int skinID = 0;

  int activeCount = 0;
  int maxCount = 0;
  Corner startCorner = Corner::UpperLeft;
  Direction direction = Direction::LeftToRight;
  Vector2 cellSize{100, 100};
  int space = 0;

  void SetActiveCount(int active) { SetActiveAndMaxCount(active, maxCount); }
  void SetActiveAndMaxCount(int active, int max);
  void SetActiveCountWithSkin(int active, int skin);
  void SetActiveAndMaxCountWithSkin(int active, int max, int skin);
  /// Also lowers the active count to the maximum, when there is one.
  void SetSkinDirty();

  Ref<Texture> GetMainTexture() const override;

 protected:
  void OnPopulateMesh(MeshBuilder& mesh) override;

 private:
  const Skin& CurSkin() const;
  /// From one cell to the next.
  Vector2 Stride() const;
  Vector2 FirstCorner(int count) const;

  mutable std::optional<Skin> curSkin;
};

}  // namespace ostrel::ui
