#pragma once

#include "engine/canvas/graphic.h"
#include "engine/canvas/layout.h"

namespace ostrel::engine {

class Sprite;

/// Shows a sprite; without one, a plain rectangle.
class Image : public MaskableGraphic, public ILayoutElement {
  OSTREL_CLASS(Image, MaskableGraphic, "Stagehost")

 public:
  enum class ImageType { Simple, Sliced, Filled };
  OSTREL_NESTED_ENUM(ImageType, "Stagehost.Image", Simple, Sliced, Filled)
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  OSTREL_NESTED_ENUM(FillMethod, "Stagehost.Image", Horizontal, Vertical, Radial90, Radial180,
                     Radial360)

  const Ref<Sprite>& GetSprite() const { return sprite_; }
  void SetSprite(const Ref<Sprite>& sprite);
  /// The sprite that is shown: the override while there is one, else the image's own.
  const Ref<Sprite>& GetOverrideSprite() const {
    return overrideSprite_ ? overrideSprite_ : sprite_;
  }
  void SetOverrideSprite(const Ref<Sprite>& sprite);

  ImageType GetImageType() const { return type_; }
  void SetImageType(ImageType type);
  /// For simple and filled images.
  bool GetPreserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool preserve);
  /// For sliced images.
  bool GetFillCenter() const { return fillCenter_; }
  void SetFillCenter(bool fill);
  /// Above 1 it makes the borders smaller.
  float GetPixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
  void SetPixelsPerUnitMultiplier(float multiplier);

  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod method);
  /// Clamped to 0..1.
  float GetFillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);
  /// Horizontal: left, right. Vertical: bottom, top. Radial90: the corners clockwise from the
  /// bottom left. Radial180: bottom, left, top, right. Radial360: bottom, right, top, left.
  int GetFillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin);
  bool GetFillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool clockwise);

  /// Sprite pixels per canvas unit.
  float GetPixelsPerUnit() const;
  Ref<Texture> GetMainTexture() const override;
  void SetNativeSize() override;
  LayoutSizes GetLayoutSizes(int axis) override;

 protected:
  void OnPopulateMesh(MeshBuilder& mesh) override;

 private:
  Rect DrawingRect() const;
  void AddSlices(MeshBuilder& mesh, const Sprite& sprite) const;
  void AddFill(MeshBuilder& mesh, Vector4 uv) const;

  Ref<Sprite> sprite_;
  Ref<Sprite> overrideSprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  float fillAmount_ = 1;
  float pixelsPerUnitMultiplier_ = 1;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  bool fillCenter_ = true;
  bool preserveAspect_ = false;
};

/// Shows a rectangle of any texture.
class RawImage : public MaskableGraphic {
  OSTREL_CLASS(RawImage, MaskableGraphic, "Stagehost")

 public:
  const Ref<Texture>& GetTexture() const { return texture_; }
  void SetTexture(const Ref<Texture>& texture);
  Rect GetUvRect() const { return uvRect_; }
  void SetUvRect(Rect rect);

  Ref<Texture> GetMainTexture() const override;
  void SetNativeSize() override;

 protected:
  void OnPopulateMesh(MeshBuilder& mesh) override;

 private:
  Ref<Texture> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace ostrel::engine
