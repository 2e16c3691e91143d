/*
 * Loads sprites and textures by path and ties each picture to the bundle or remote texture behind
 * it. A setter records the path, waits for `Awake` if need be, lets go of the old source and
 * starts a load, whose callback takes the bundle reference and shows the result. The recorded path
 * is also the test for a repeated request and for a late result. The caching helpers put an asset
 * into the global cache first and then go through the same setters.
 */
#include "ui/pictures/pictures.h"

#include "base/files.h"
#include "base/text.h"
#include "engine/math/scalar.h"
#include "reflect/type_builder.h"
#include "resources/caches/asset_caches.h"
#include "resources/caches/network_texture_manager.h"
#include "resources/resource_manager.h"

namespace ostrel::ui {
namespace {

using resources::GlobalAssetCacher;
using resources::NetworkTextureManager;
using resources::ResourceManager;

bool IsWebAddress(const std::string& path) {
  const std::string lower = ToLower(path);
  return lower.starts_with("http://") || lower.starts_with("https://");
}

}  // namespace

// Taking the same path again adds nothing, so the holder never has more than one count on a
// bundle.
void BundleHold::Take(const std::string& abPath) {
  if (abPath == lastAbPath) return;
  ResourceManager::Instance().AddRefCount(abPath, {});
  Drop();
  lastAbPath = abPath;
}

void BundleHold::Drop() {
  // The path is emptied as it is handed over, so a second `Drop` does nothing.
  if (!lastAbPath.empty())
    ResourceManager::Instance().ReduceRefCount(std::exchange(lastAbPath, {}), {});
}

void OstrelImage::SetSprite(const std::string& path, bool nativeSize, const Loaded& action,
                            bool sync) {
  if (mIsAwake && path == mSpritePath) return action(this, std::string(hold_.Path()));
  mSpritePath = path;
  mNativeSize = nativeSize;
  // `sync` is not kept: a request that waited for `Awake` is loaded with `sync` false.
  if (!mIsAwake) {
    mWaitCallback = action;
    return;
  }
  hold_.Drop();
  // Removing the sprite ends here, without a call to `action`.
  if (path.empty()) return SetSprite(nullptr);

  const auto show = [self = Weak(this), path, action](const Ref<Sprite>& sprite,
                                                      const std::string& abPath) {
    // The load may finish after the image is gone or has been given another path. If A is
    // requested and then B, A's result finds B in `mSpritePath` and is dropped without taking a
    // reference.
    if (!self || self->mSpritePath != path) return;
    self->hold_.Take(abPath);
    self->SetSprite(sprite);
    if (self->mNativeSize) self->SetNativeSize();
    action(self, abPath);
  };
  ResourceManager::Instance().LoadSprite(path, show, sync);
}

Ref<Texture> OstrelImage::GetMainTexture() const {
  return GetOverrideSprite() ? Ref<Texture>(GetOverrideSprite()->texture) : GetMaterialTexture();
}

void OstrelImage::Awake() {
  Image::Awake();
  mIsAwake = true;
  if (mSpritePath.empty()) return;
  // `mSpritePath` has to be emptied first: `mIsAwake` is already true, so `SetSprite` would
  // otherwise see its own path and return before loading.
  SetSprite(std::exchange(mSpritePath, {}), mNativeSize, std::exchange(mWaitCallback, {}), false);
}

void OstrelImage::OnDestroy() {
  Image::OnDestroy();
  hold_.Drop();
}

void OstrelImage::OnPopulateMesh(MeshBuilder& mesh) {
  if (GetSprite() && GetOverrideSprite()) return Image::OnPopulateMesh(mesh);
  const float x = GetPixelAdjustedRect().x;
  mesh.AddRect({x, x, 0, 0}, Color32::Of(GetColor()), {});
}

void OstrelRawImage::SetTexture(const std::string& path, bool nativeSize, const Loaded& action,
                                bool sync) {
  if (mIsAwake && path == mTexturePath) return action(this, std::string(hold_.Path()));
  mTexturePath = path;
  mNativeSize = nativeSize;
  if (!mIsAwake) {
    mWaitCallback = action;
    return;
  }
  // Releases the old source, bundle or remote, before the new path decides which kind comes next.
  LetGo();
  if (path.empty()) return SetTexture(nullptr);

  if (IsWebAddress(path)) {
    // The size is read now and rounded up, so a width of 99.2 asks for 100. The returned name is
    // kept because `LetGo` needs it to unload the texture.
    const Rect rect = GetRectTransform()->GetRect();
    networkShortName = NetworkTextureManager::LoadRemoteTexture(
        path, scalar::CeilToInt(rect.width), scalar::CeilToInt(rect.height), false,
        Bind(this, &OstrelRawImage::LoadTextureCompleted));
    return;
  }
  const auto show = [self = Weak(this), path, action](const Ref<StageObject>& asset,
                                                      const std::string& abPath) {
    if (!self || self->mTexturePath != path) return;
    self->hold_.Take(abPath);
    self->SetTexture(Cast<Texture>(asset));
    if (self->mNativeSize) self->SetNativeSize();
    action(self, abPath);
  };
  ResourceManager::Instance().LoadTexture(path, show, sync);
}

// Emptying the path makes `SetTexture` treat it as new, which is also how `ReloadTexture` loads
// the same path again. The waiting callback is emptied too, so it is passed on only once.
void OstrelRawImage::SetTextureByInternalPath() {
  if (mTexturePath.empty()) return;
  SetTexture(std::exchange(mTexturePath, {}), mNativeSize, std::exchange(mWaitCallback, {}), false);
}

void OstrelRawImage::ReloadTexture() {
  // Before `Awake` there is nothing to reload, since `Awake` itself starts the load of the kept
  // path.
  if (mIsAwake) SetTextureByInternalPath();
}

void OstrelRawImage::LetGo() {
  hold_.Drop();
  // An empty name means that no remote texture is held. A texture from a bundle therefore stays on
  // show here until something replaces it.
  if (networkShortName.empty()) return;
  // The last image to let go of a picture destroys it, so none shows it after letting go: a
  // script waits for the next picture until `texture` is not nil.
  SetTexture(nullptr);
  NetworkTextureManager::UnLoadRemoteTexture(std::exchange(networkShortName, {}),
                                             Bind(this, &OstrelRawImage::LoadTextureCompleted));
}

Ref<Texture> OstrelRawImage::GetMainTexture() const {
  return GetTexture() ? GetTexture() : GetMaterialTexture();
}

void OstrelRawImage::Awake() {
  RawImage::Awake();
  mIsAwake = true;
  SetTextureByInternalPath();
}

void OstrelRawImage::OnDestroy() {
  RawImage::OnDestroy();
  LetGo();
}

void OstrelImageExpend::SetSpriteAndCache(OstrelImage& image, const std::string& path,
                                          bool nativeSize, const OstrelImage::Loaded& action,
                                          bool sync) {
  // Captures copies and a weak image, since the cache may call back later. The flag is ignored, so
  // the sprite is requested whatever it says.
  const auto set = [=, self = Weak(&image)](bool) {
    if (self) self->SetSprite(path, nativeSize, action, sync);
  };
  // What gets cached is the folder of the path, with backslashes turned into slashes first. A path
  // without a folder skips the cache.
  const std::string atlas(path::Folder(ReplaceAll(path, "\\", "/")));
  atlas.empty() ? set(true) : GlobalAssetCacher::AddCacheAsset(atlas, set);
}

void OstrelRawImageExpend::SetTextureAndCache(OstrelRawImage& rawImage, const std::string& path,
                                              bool nativeSize, const OstrelRawImage::Loaded& action,
                                              bool sync) {
  const auto set = [=, self = Weak(&rawImage)](bool) {
    if (self) self->SetTexture(path, nativeSize, action, sync);
  };
  // The empty path skips the cache and goes straight to `SetTexture`, which clears the picture.
  path.empty() ? set(true) : GlobalAssetCacher::AddCacheAsset(path, set);
}

void OstrelImage::Describe(TypeBuilder<OstrelImage>& type) {
  type.Field("mSpritePath", &Self::mSpritePath).Private();
  type.Field("mNativeSize", &Self::mNativeSize).Private();
  // `Overload` picks the path version, as the base class's `SetSprite` is visible under the same
  // name.
  type.Method("SetSprite",
              Overload<const std::string&, bool, const Loaded&, bool>(&Self::SetSprite))
      .Defaults(false, Value(), false)
      .Method("SetSpriteAndCache", &OstrelImageExpend::SetSpriteAndCache)
      .Defaults(false, Value(), false)
      .Property("SpritePath", &Self::GetSpritePath);
}

void OstrelRawImage::Describe(TypeBuilder<OstrelRawImage>& type) {
  type.Field("mTexturePath", &Self::mTexturePath).Private();
  type.Field("mNativeSize", &Self::mNativeSize).Private();
  // Both names lead to the same method, so scripts can call `SetSprite` on either kind of image.
  for (const char* name : {"SetTexture", "SetSprite"}) {
    type.Method(name, Overload<const std::string&, bool, const Loaded&, bool>(&Self::SetTexture))
        .Defaults(false, Value(), false);
  }
  type.Method("SetTextureAndCache", &OstrelRawImageExpend::SetTextureAndCache)
      .Defaults(false, Value(), false)
      .Method("ReloadTexture", &Self::ReloadTexture);
}

}  // namespace ostrel::ui
