#pragma once

#include "engine/canvas/image.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "presentation/sprite/clip_data.h"

namespace ostrel::presentation::sprite {

class AnimtionSyncer;

/// Idle syncers of one class.
class ISyncerPool {
 public:
  virtual ~ISyncerPool() = default;
  virtual Ref<AnimtionSyncer> Spawn() = 0;
  virtual void Recycle(const Ref<AnimtionSyncer>& syncer) = 0;
};

/// Writes the frames of a clip into one kind of target.
class AnimtionSyncer : public Object {
  OSTREL_CLASS(AnimtionSyncer, Object, "SuperAnimation2D")

 public:
  /// The pool that it came from.
  ISyncerPool* pool = nullptr;

  virtual void SetTarget(const Ref<StageObject>& target) = 0;
  virtual void SyncFrame(const ClipData& clip, int frame, bool adjustBorder,
                         FilpDirection flip) = 0;

 protected:
  /// The local rotation that mirrors a rectangle, unless flipping is disabled.
  static void Rotate(Transform& transform, FilpDirection flip);
};

/// Moves the main texture of a material to the frame.
class MaterialSyncer : public AnimtionSyncer {
  OSTREL_CLASS(MaterialSyncer, AnimtionSyncer, "SuperAnimation2D")

 public:
  Ref<Material> material;
  /// The texture last set.
  Ref<Texture> textureCache;

  void SetTarget(const Ref<StageObject>& target) override;
  void SyncFrame(const ClipData& clip, int frame, bool adjustBorder, FilpDirection flip) override;

 protected:
  /// The material part, which every syncer below shares.
  void SyncMaterial(const ClipData& clip, int frame, FilpDirection flip);
};

/// Also scales the renderer's node to the frame.
class RendererSyncer : public MaterialSyncer {
  OSTREL_CLASS(RendererSyncer, MaterialSyncer, "SuperAnimation2D")

 public:
  Weak<Transform> transform;

  void SetTarget(const Ref<StageObject>& target) override;
  void SyncFrame(const ClipData& clip, int frame, bool adjustBorder, FilpDirection flip) override;
};

/// Sprites go to the renderer; a texture clip takes its material on first use.
class SpriteRendererSyncer : public MaterialSyncer {
  OSTREL_CLASS(SpriteRendererSyncer, MaterialSyncer, "SuperAnimation2D")

 public:
  Weak<SpriteRenderer> spriteRenderer;
  /// The renderer's material is not taken yet.
  bool delaySetTarget = false;

  void SetTarget(const Ref<StageObject>& target) override;
  void SyncFrame(const ClipData& clip, int frame, bool adjustBorder, FilpDirection flip) override;
};

/// Sprites become the image's; a texture clip moves the image's material.
class ImageSyncer : public MaterialSyncer {
  OSTREL_CLASS(ImageSyncer, MaterialSyncer, "SuperAnimation2D")

 public:
  Weak<Image> image;
  Weak<RectTransform> transform;

  void SetTarget(const Ref<StageObject>& target) override;
  void SyncFrame(const ClipData& clip, int frame, bool adjustBorder, FilpDirection flip) override;
};

/// Shows the frame through the raw image's texture and UV rectangle.
class RawImageSyncer : public AnimtionSyncer {
  OSTREL_CLASS(RawImageSyncer, AnimtionSyncer, "SuperAnimation2D")

 public:
  Weak<RawImage> image;
  Weak<RectTransform> transform;

  void SetTarget(const Ref<StageObject>& target) override;
  void SyncFrame(const ClipData& clip, int frame, bool adjustBorder, FilpDirection flip) override;
};

}  // namespace ostrel::presentation::sprite
