#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/resources.h"

namespace ostrel::engine {

class AssetBundle;
class BundleFile;

class BundleRequest final : public AsyncOperation {
  OSTREL_CLASS(BundleRequest, AsyncOperation, "Stagehost")

 public:
  /// Empty until it is done, and after a failure.
  Ref<AssetBundle> GetBundle() const { return bundle_; }
  const std::string& GetError() const { return error_; }

 private:
  friend class AssetBundle;

  Ref<AssetBundle> bundle_;
  std::string error_;
};

/// An open bundle of assets. It stays open until Unload, and its name is the one it was built with.
///
/// An asset's name is its path with the extension, its file name, or that name's stem, in any case.
/// A second load gives the same object. A reference into another bundle is resolved when the asset
/// loads, against the bundles that are open then; nothing here opens one.
class AssetBundle final : public StageObject {
  OSTREL_CLASS(AssetBundle, StageObject, "Stagehost")

 public:
  // A missing or a corrupt bundle gives a console error that names it, and an empty result.
  static Ref<AssetBundle> LoadFromFile(std::string_view file, uint64_t offset = 0);
  static Ref<AssetBundle> LoadFromMemory(std::string bytes);
  static Ref<BundleRequest> LoadFromFileAsync(std::string_view file, uint64_t offset = 0);
  static Ref<BundleRequest> LoadFromMemoryAsync(std::string bytes);
  static Ref<BundleRequest> LoadFromAddress(std::string_view url, uint64_t offset = 0);

  bool Contains(std::string_view name) const;
  /// Paths in lower case, in a stable order.
  std::vector<std::string> GetAllAssetNames() const;

  /// The main object, or the first sub-asset of the type.
  Ref<StageObject> LoadAsset(std::string_view name, const Type& type = TypeOf<StageObject>());
  Ref<AssetRequest> LoadAssetAsync(std::string_view name, const Type& type = TypeOf<StageObject>());
  /// Sub-assets too.
  std::vector<Ref<StageObject>> LoadAllAssets(const Type& type = TypeOf<StageObject>());
  Ref<AssetRequest> LoadAllAssetsAsync(const Type& type = TypeOf<StageObject>());

  /// Closes and destroys the bundle, and with `destroyAssets` all that was loaded from it. A
  /// request in flight still completes.
  void Unload(bool destroyAssets);

  explicit AssetBundle(std::unique_ptr<BundleFile> file);

 protected:
  void Teardown() override;

 private:
  class Contents;
  using Opener = std::function<std::unique_ptr<BundleFile>()>;

  static Ref<AssetBundle> Open(std::string_view source, const Opener& open, std::string& error);
  static void OpenOnWorker(Ref<BundleRequest> request, std::string source, Opener open);
  const std::shared_ptr<Contents>& OpenContents() const;

  std::shared_ptr<Contents> contents_;
};

}  // namespace ostrel::engine
