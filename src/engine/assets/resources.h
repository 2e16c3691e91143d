#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/scene/async_operation.h"

namespace ostrel::engine {

/// A load of one asset or of several.
class AssetRequest final : public AsyncOperation {
  OSTREL_CLASS(AssetRequest, AsyncOperation, "Stagehost")

 public:
  /// The first asset; empty until it is done, and when there is none.
  Ref<StageObject> GetAsset() const;
  const std::vector<Ref<StageObject>>& GetAllAssets() const { return assets_; }

  /// Runs `load` at the start of the next frame, and completes with what it gives.
  static Ref<AssetRequest> Start(std::function<std::vector<Ref<StageObject>>()> load);

 private:
  std::vector<Ref<StageObject>> assets_;
};

/// The built-in resources: the game's Resources/, then the runtime's own.
///
/// Paths have no extension and match without regard to case. A load gives the file's main object,
/// or its first sub-asset of the type asked for, and the same object for as long as anything holds
/// it. A missing asset is an empty result; a broken one is that too, with a console error.
class Resources {
  OSTREL_STATIC_CLASS(Resources, "Stagehost")

 public:
  static Ref<StageObject> Load(std::string_view path, const Type& type = TypeOf<StageObject>());
  template <class T>
  static Ref<T> Load(std::string_view path) {
    return Cast<T>(Load(path, TypeOf<T>()));
  }
  static Ref<AssetRequest> LoadAsync(std::string_view path,
                                     const Type& type = TypeOf<StageObject>());

  /// Whether a file answers to the path, whether or not it can be loaded.
  static bool Exists(std::string_view path);

  /// Every object of the type, sub-assets too, in that file or below that folder.
  static std::vector<Ref<StageObject>> LoadAll(std::string_view path,
                                               const Type& type = TypeOf<StageObject>());

  /// The same from the runtime's own resources alone, whatever the game has: bundle mode serves
  /// these beside the game's bundles.
  static Ref<StageObject> LoadOwn(std::string_view path, const Type& type = TypeOf<StageObject>());
  static bool ExistsOwn(std::string_view path);
  static std::vector<Ref<StageObject>> LoadAllOwn(std::string_view path,
                                                  const Type& type = TypeOf<StageObject>());

  /// Frees what nothing else holds. Until then a second load of a file does not read it again.
  static void UnloadUnusedAssets();
};

}  // namespace ostrel::engine
