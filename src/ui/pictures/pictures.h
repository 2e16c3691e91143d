#pragma once

#include <string>

#include "engine/assets/texture.h"
#include "engine/canvas/image.h"

// Pictures that are set by asset path, and hold one bundle reference for what they show. A request
// made before the component is awake is kept, and only the last one; a load that a newer request
// has overtaken is dropped.
namespace ostrel::ui {

/// The one reference of a picture.
class BundleHold {
 public:
  const std::string& Path() const { return lastAbPath; }
  void Take(const std::string& abPath);
  void Drop();

 private:
  std::string lastAbPath;
};

class OstrelImage : public Image {
  OSTREL_CLASS(OstrelImage, Image, "")

 public:
  using Loaded = Callback<void(const Weak<OstrelImage>& image, const std::string& bundlePath)>;
  using Image::SetSprite;

  /// The empty path removes the sprite. For the path that it has already, `action` runs at once.
  void SetSprite(const std::string& path, bool nativeSize, const Loaded& action, bool sync);
  const std::string& GetSpritePath() const { return mSpritePath; }

  Ref<Texture> GetMainTexture() const override;

 protected:
  void Awake() override;
  void OnDestroy() override;
  /// Without a sprite it draws nothing, and still takes pointers.
  void OnPopulateMesh(MeshBuilder& mesh) override;

 private:
  std::string mSpritePath;
  BundleHold hold_;
  Loaded mWaitCallback;
  bool mNativeSize = false;
  bool mIsAwake = false;
};

class OstrelRawImage : public RawImage {
  OSTREL_CLASS(OstrelRawImage, RawImage, "")

 public:
  using Loaded = Callback<void(const Weak<OstrelRawImage>& image, const std::string& bundlePath)>;
  using RawImage::SetTexture;

  /// An http(s) address is fetched at the size of the rectangle, and without `nativeSize` or
  /// `action`.
  void SetTexture(const std::string& path, bool nativeSize, const Loaded& action, bool sync);
  void ReloadTexture();

  Ref<Texture> GetMainTexture() const override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void SetTextureByInternalPath();
  void LoadTextureCompleted(const Ref<Texture2D>& texture) { SetTexture(texture); }
  void LetGo();

  std::string mTexturePath;
  Loaded mWaitCallback;
  bool mNativeSize = false;
  bool mIsAwake = false;
  BundleHold hold_;
  std::string networkShortName;
};

// These first put the atlas, or the texture, into the global asset cache.

class OstrelImageExpend {
 public:
  static void SetSpriteAndCache(OstrelImage& image, const std::string& path, bool nativeSize,
                                const OstrelImage::Loaded& action, bool sync);
};

class OstrelRawImageExpend {
 public:
  static void SetTextureAndCache(OstrelRawImage& rawImage, const std::string& path, bool nativeSize,
                                 const OstrelRawImage::Loaded& action, bool sync);
};

}  // namespace ostrel::ui
