#pragma once

#include "base/files.h"
#include "engine/assets/asset.h"
#include "kit/engine_test.h"
#include "pack/bundle_build.h"
#include "resources/bundles/ab_manager.h"
#include "resources/resource_manager.h"
#include "resources/types.h"

namespace ostrel::resources {

inline const std::string kUi = "ui.stagehost3d";
inline const std::string kItems = "items.stagehost3d";
inline const std::string kArt = "art.stagehost3d";
inline const std::string kText = "text.stagehost3d";

/// A small game, in its resources folder and packed. Its ui depends on items, and items on art;
/// ping and pong depend on each other. Nothing is loaded until a test uses the facade.
class ResourcesTest : public kit::EngineTest {
 protected:
  static constexpr uint64_t kOffset = 7;

  ResourcesTest();

  void UseBundles();
  /// Writes a manifest below the writable root, in which Text/A is a hot-fixed "fixed".
  void WriteHotfix(const std::string& version, const std::string& hotfixName);

  static ResourceManager& Facade() { return ResourceManager::Instance(); }
  static AbManager& Bundles() { return *Facade().getAbManager(); }
  static AbInfo& Record(const std::string& bundle) { return *Bundles().GetAbDict().At(bundle); }
  static bool IsOpen(const std::string& bundle);
  void StepUntilIdle();
  void StepPastRecycleBin() { StepSeconds(3.5); }

  /// A callback of any kind that adds "<label> <result> <path>" to `answers`, and with `keep` takes
  /// a reference.
  auto Note(std::string label, bool keep = false) {
    return [=, this](const auto& result, const std::string& path) {
      answers.push_back(label + " " + NameOf(result) + " " + path);
      if (keep) Facade().AddRefCount(path, label);
    };
  }
  /// What a synchronous load of the text asset gives.
  std::string TextOf(const std::string& path);

  std::vector<std::string> answers;
  std::string packed = gameFolder.Path("Packed/StreamingResources");
  Ref<CustomMainManifest> built;

 private:
  static std::string NameOf(const Ref<StageObject>& asset);
  static std::string NameOf(const AssetArray& assets);
};

}  // namespace ostrel::resources
