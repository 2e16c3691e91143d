#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/texture.h"

namespace ostrel::resources {

/// Dispatch: it is loaded, and its callbacks are being called.
enum class LoadState { Unloaded, Waiting, Loading, Loaded, Dispatch };
OSTREL_ENUM(LoadState, "", Unloaded, Waiting, Loading, Loaded, Dispatch)

/// Nothing when the request failed.
using AssetArray = std::optional<std::vector<Ref<StageObject>>>;

// A callback gets the result, empty after a failure, and the path to pass to AddRefCount: that of
// the bundle, or of the resource in folder mode, or the requested one when the lookup failed. It
// runs inside the request or in a later frame, holds no reference, and has its errors logged.
using LoadCb = Callback<void(const Ref<StageObject>& obj, const std::string& path)>;
using LoadAbCb = Callback<void(const Ref<AssetBundle>& ab, const std::string& path)>;
using LoadAllCb = Callback<void(const AssetArray& obj, const std::string& path)>;
using LoadSpCb = Callback<void(const Ref<Sprite>& sprite, const std::string& path)>;

/// What the resource facade and its two back ends offer. `sync` asks for an answer inside the
/// call, which comes unless the same thing is already loading asynchronously.
class IManageResource {
  OSTREL_INTERFACE(IManageResource, "")

 public:
  virtual void LoadAssetBundle(const std::string& path, const LoadAbCb& cb, bool sync) = 0;
  virtual void LoadAssetBundleByAssetPath(const std::string& assetPath, const LoadAbCb& cb,
                                          bool sync) = 0;
  virtual bool HasAsset(const std::string& assetPath) = 0;
  virtual void LoadObject(const std::string& path, const LoadCb& cb, bool sync) = 0;
  /// Every asset of a bundle, or below a folder.
  virtual void LoadAllObject(const std::string& path, const LoadAllCb& cb, bool sync) = 0;
  /// `path` is a location, "/" and the sprite's name. A missing sprite is logged and not answered.
  virtual void LoadSprite(const std::string& path, const LoadSpCb& cb, bool sync) = 0;
  /// Every sprite of the asset's bundle, or of the texture.
  virtual void LoadSprites(const std::string& path, const LoadAllCb& cb, bool sync) = 0;

  /// `path` is as a callback got it; `assetName` only labels the log.
  virtual void AddRefCount(const std::string& path, const std::string& assetName) = 0;
  virtual void ReduceRefCount(const std::string& path, const std::string& assetName) = 0;
  virtual void ReleaseUnusedResources() = 0;

  virtual void SetAbLoadMaxCount(int count) = 0;
  virtual void SetAssetLoadMaxCount(int count) = 0;

  /// Spares the listed bundles and what they depend on.
  virtual void UnloadAll(const std::vector<std::string>& keepPaths, bool ifReleaseImmediate) = 0;
  /// Forgets the manifest, so that the next InitAsync reads it again.
  virtual void Release() = 0;
  /// Whether no asynchronous load is in flight.
  virtual bool IsIdle() = 0;
  virtual void InitAsync(const Callback<void()>& onSucess) = 0;
};

}  // namespace ostrel::resources
