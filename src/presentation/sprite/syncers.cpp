/*
 * Writes one frame of a clip into a material, a renderer, a sprite renderer, an image or a raw
 * image. SetTarget has to come first: it keeps the parts of the target that later SyncFrame calls
 * write to, and without them a call changes nothing. Sprite clips and texture clips are told apart
 * by dynamic_cast. AreaOf brings both to one form, a texture-relative rectangle, which
 * SyncMaterial turns into the offset and scale of the main texture. Depending on target and clip,
 * mirroring is a negative texture scale, a rotation of the node or a pair of flip flags.
 */
#include "presentation/sprite/syncers.h"

#include <cmath>

#include "reflect/type_builder.h"

namespace ostrel::presentation::sprite {
namespace {

/// The frame's rectangle in its texture, in texture-relative units, and the texture; a rectangle
/// of zeros when the frame has no picture.
struct FrameArea {
  Rect rect;
  Ref<Texture> texture;
};

// A sprite's rectangle is in pixels and is divided by the texture's size: x 64 and width 32 in a
// texture 256 wide give 0.25 and 0.125. A texture clip's numbers are relative already and are
// copied as they are.
FrameArea AreaOf(const ClipData& clip, int frame) {
  if (const auto* sprites = dynamic_cast<const SpriteClipData*>(&clip)) {
    const Sprite* sprite = sprites->FrameAt(frame);
    if (!sprite || !sprite->texture) return {};
    const auto width = static_cast<float>(sprite->texture->GetWidth());
    const auto height = static_cast<float>(sprite->texture->GetHeight());
    return {{sprite->rect.x / width, sprite->rect.y / height, sprite->rect.width / width,
             sprite->rect.height / height},
            sprite->texture};
  }
  if (const auto* uvs = dynamic_cast<const UVClipData*>(&clip)) {
    const UVClipData::UVData* data = uvs->FrameAt(frame);
    // Leaves the texture empty too, although the clip may have one, so SyncMaterial keeps the
    // texture that is set.
    if (!data) return {};
    return {{data->Tiling.x, data->Tiling.y, data->Offset.x, data->Offset.y}, uvs->Texture};
  }
  return {};
}

/// The size in pixels that the image syncers give a texture frame.
Vector2 SpannedSize(const UVClipData::UVData& data, const Texture& texture) {
  return {std::abs(data.Offset.x - data.Tiling.x) * static_cast<float>(texture.GetWidth()),
          std::abs(data.Offset.y - data.Tiling.y) * static_cast<float>(texture.GetHeight())};
}

void SetRectSize(RectTransform& transform, Vector2 size) {
  transform.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
  transform.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
}

void AdjustPivot(RectTransform& transform, const SpriteClipData& clip, const Sprite* sprite) {
  if (clip.AdjustPivot && sprite) transform.SetPivot(sprite->pivot);
}

}  // namespace

// Horizontal turns the node by 180 degrees about y, Vertical about x, and Both about the two. None
// has neither bit and so writes a rotation of zero, which undoes an earlier flip; Disable returns
// before anything is written.
void AnimtionSyncer::Rotate(Transform& transform, FilpDirection flip) {
  if (flip == FilpDirection::Disable) return;
  transform.SetLocalEulerAngles({Has(flip, FilpDirection::Vertical) ? 180.0f : 0.0f,
                                 Has(flip, FilpDirection::Horizontal) ? 180.0f : 0.0f, 0});
}

void MaterialSyncer::SetTarget(const Ref<StageObject>& target) {
  material = Cast<Material>(target);
}

// The border flag is ignored, as a bare material has no size to adjust.
void MaterialSyncer::SyncFrame(const ClipData& clip, int frame, bool, FilpDirection flip) {
  SyncMaterial(clip, frame, flip);
}

void MaterialSyncer::SyncMaterial(const ClipData& clip, int frame, FilpDirection flip) {
  if (!material) return;
  const FrameArea area = AreaOf(clip, frame);
  // A frame without a picture does not clear the main texture, but its offset and scale are still
  // written, as zeros.
  if (area.texture && area.texture != textureCache) {
    material->SetMainTexture(area.texture);
    textureCache = area.texture;
  }
  const Rect& r = area.rect;
  const bool horizontal = Has(flip, FilpDirection::Horizontal);
  const bool vertical = Has(flip, FilpDirection::Vertical);
  const PropertyId main = PropertyId::MainTexture();
  // To mirror an axis, sampling starts at the far edge and runs backward. With x 0.25 and width
  // 0.5, the plain offset and scale are 0.25 and 0.5; mirrored they are 0.75 and -0.5, which
  // covers the same stretch from 0.75 down to 0.25.
  material->SetTextureOffset(main,
                             {horizontal ? r.x + r.width : r.x, vertical ? r.y + r.height : r.y});
  material->SetTextureScale(main,
                            {horizontal ? -r.width : r.width, vertical ? -r.height : r.height});
}

// Both parts are overwritten even when the cast fails, so nothing of an earlier target is written
// to afterwards.
void RendererSyncer::SetTarget(const Ref<StageObject>& target) {
  const Ref<Renderer> renderer = Cast<Renderer>(target);
  transform = renderer ? renderer->GetTransform() : nullptr;
  material = renderer ? renderer->GetMaterial() : nullptr;
}

void RendererSyncer::SyncFrame(const ClipData& clip, int frame, bool adjustBorder,
                               FilpDirection flip) {
  if (!transform) return;
  SyncMaterial(clip, frame, flip);
  if (!adjustBorder) return;
  // Only x and y come from the frame, so the node's own z is read first and written back. A sprite
  // 50 pixels wide at 100 pixels per unit gives an x scale of 0.5.
  const float z = transform->GetLocalScale().z;
  if (const auto* sprites = dynamic_cast<const SpriteClipData*>(&clip)) {
    if (const Sprite* sprite = sprites->FrameAt(frame)) {
      transform->SetLocalScale({sprite->rect.width / sprite->pixelsPerUnit,
                                sprite->rect.height / sprite->pixelsPerUnit, z});
    }
  } else if (const auto* uvs = dynamic_cast<const UVClipData*>(&clip)) {
    const UVClipData::UVData* data = uvs->FrameAt(frame);
    if (data && uvs->Texture) {
      const auto ppu = static_cast<float>(uvs->PixelsPerUnit);
      transform->SetLocalScale(
          {data->Offset.x * static_cast<float>(uvs->Texture->GetWidth()) / ppu,
           data->Offset.y * static_cast<float>(uvs->Texture->GetHeight()) / ppu, z});
    }
  }
}

void SpriteRendererSyncer::SetTarget(const Ref<StageObject>& target) {
  spriteRenderer = Cast<SpriteRenderer>(target);
  if (spriteRenderer) {
    // The material is not fetched here but at the first texture clip, so a target that plays only
    // sprites is never asked for it. Until then `material` may still be that of an earlier target.
    delaySetTarget = true;
  } else {
    material = nullptr;
  }
}

void SpriteRendererSyncer::SyncFrame(const ClipData& clip, int frame, bool adjustBorder,
                                     FilpDirection flip) {
  if (!spriteRenderer) return;
  SpriteRenderer& renderer = *spriteRenderer;
  // The border setting has an effect only in draw modes other than Simple.
  const bool resize = adjustBorder && renderer.drawMode != SpriteDrawMode::Simple;
  if (const auto* sprites = dynamic_cast<const SpriteClipData*>(&clip)) {
    Sprite* sprite = sprites->FrameAt(frame);
    // A frame outside the list gives null here, which clears the renderer's picture.
    renderer.sprite = sprite;
    if (resize && sprite) {
      renderer.size = {sprite->rect.width / sprite->pixelsPerUnit,
                       sprite->rect.height / sprite->pixelsPerUnit};
    }
  } else if (const auto* uvs = dynamic_cast<const UVClipData*>(&clip)) {
    // Has to come before SyncMaterial, which would otherwise find no material or write to the
    // earlier target's.
    if (delaySetTarget) {
      material = renderer.GetMaterial();
      delaySetTarget = false;
    }
    // Passes Disable because the flip flags below do the mirroring; passing the real flip would
    // mirror the picture twice.
    SyncMaterial(clip, frame, FilpDirection::Disable);
    const UVClipData::UVData* data = uvs->FrameAt(frame);
    if (resize && data && uvs->Texture) {
      const auto ppu = static_cast<float>(uvs->PixelsPerUnit);
      renderer.size = {data->Offset.x * static_cast<float>(uvs->Texture->GetWidth()) / ppu,
                       data->Offset.y * static_cast<float>(uvs->Texture->GetHeight()) / ppu};
    }
  }
  // Written for both kinds of clip. Disable and None carry neither bit, so either one sets both
  // flags to false.
  renderer.flipX = Has(flip, FilpDirection::Horizontal);
  renderer.flipY = Has(flip, FilpDirection::Vertical);
}

void ImageSyncer::SetTarget(const Ref<StageObject>& target) {
  image = Cast<Image>(target);
  transform = image ? Cast<RectTransform>(image->GetTransform()) : nullptr;
  // May be empty when the image has no material of its own; SyncFrame then makes one, and only for
  // a texture clip.
  material = image ? image->GetOwnMaterial() : nullptr;
}

void ImageSyncer::SyncFrame(const ClipData& clip, int frame, bool adjustBorder,
                            FilpDirection flip) {
  if (!image || !transform) return;
  if (const auto* sprites = dynamic_cast<const SpriteClipData*>(&clip)) {
    Sprite* sprite = sprites->FrameAt(frame);
    image->SetSprite(sprite);
    AdjustPivot(*transform, *sprites, sprite);
    if (adjustBorder && sprite) SetRectSize(*transform, {sprite->rect.width, sprite->rect.height});
    // A sprite is mirrored by turning the node, a texture clip by the negative scale in
    // SyncMaterial.
    Rotate(*transform, flip);
  } else if (const auto* uvs = dynamic_cast<const UVClipData*>(&clip)) {
    // The material that images share by default is not to be moved for all of them: the image
    // gets a copy of its own.
    if (!material) {
      // Kept in `material` so that later frames reuse this copy, and set before the sync, which
      // does nothing without a material.
      material = image->GetMaterial()->Clone();
      image->SetMaterial(material);
    }
    SyncMaterial(clip, frame, flip);
    const UVClipData::UVData* data = uvs->FrameAt(frame);
    if (adjustBorder && data && uvs->Texture)
      SetRectSize(*transform, SpannedSize(*data, *uvs->Texture));
  }
}

void RawImageSyncer::SetTarget(const Ref<StageObject>& target) {
  image = Cast<RawImage>(target);
  transform = image ? Cast<RectTransform>(image->GetTransform()) : nullptr;
}

void RawImageSyncer::SyncFrame(const ClipData& clip, int frame, bool adjustBorder,
                               FilpDirection flip) {
  if (!image || !transform) return;
  RawImage& raw = *image;
  if (const auto* sprites = dynamic_cast<const SpriteClipData*>(&clip)) {
    const Sprite* sprite = sprites->FrameAt(frame);
    // Without a sprite the last picture, pivot and size stay, but the rotation is still written.
    if (sprite) {
      if (sprite->texture != raw.GetTexture()) raw.SetTexture(sprite->texture);
      AdjustPivot(*transform, *sprites, sprite);
      raw.SetUvRect(AreaOf(clip, frame).rect);
      if (adjustBorder) SetRectSize(*transform, {sprite->rect.width, sprite->rect.height});
    }
    Rotate(*transform, flip);
  } else if (const auto* uvs = dynamic_cast<const UVClipData*>(&clip)) {
    if (uvs->Texture != raw.GetTexture()) raw.SetTexture(uvs->Texture);
    const UVClipData::UVData* data = uvs->FrameAt(frame);
    // The clip's texture is already set at this point; the UV rectangle and the size stay as they
    // were.
    if (!data) return;
    raw.SetUvRect({data->Tiling.x, data->Tiling.y, data->Offset.x, data->Offset.y});
    if (uvs->Texture) SetRectSize(*transform, SpannedSize(*data, *uvs->Texture));
  }
}

// No constructor is registered, since the class is abstract.
void AnimtionSyncer::Describe(TypeBuilder<AnimtionSyncer>& type) {
  type.Method("SetTarget", &Self::SetTarget).Method("SyncFrame", &Self::SyncFrame);
}

void MaterialSyncer::Describe(TypeBuilder<MaterialSyncer>& type) {
  type.Constructor<>()
      .Field("material", &Self::material)
      .Field("textureCache", &Self::textureCache);
}

void RendererSyncer::Describe(TypeBuilder<RendererSyncer>& type) {
  type.Constructor<>().Field("transform", &Self::transform);
}

void SpriteRendererSyncer::Describe(TypeBuilder<SpriteRendererSyncer>& type) {
  type.Constructor<>()
      .Field("spriteRenderer", &Self::spriteRenderer)
      .Field("delaySetTarget", &Self::delaySetTarget);
}

// Registers only what this class adds; the inherited material and texture cache are registered by
// MaterialSyncer.
void ImageSyncer::Describe(TypeBuilder<ImageSyncer>& type) {
  type.Constructor<>().Field("image", &Self::image).Field("transform", &Self::transform);
}

void RawImageSyncer::Describe(TypeBuilder<RawImageSyncer>& type) {
  type.Constructor<>().Field("image", &Self::image).Field("transform", &Self::transform);
}

}  // namespace ostrel::presentation::sprite
