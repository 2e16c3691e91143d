#pragma once

#include <string>

#include "base/ordered_map.h"
#include "base/text.h"
#include "engine/scene/transform.h"
#include "resources/manage_resource.h"

namespace ostrel::resources {

/// How Lua, and the host on its behalf, loads scripts, schemas, assets and blueprint instances. An
/// instance holds a reference on its bundle for as long as it lives.
///
/// A `parent` that is a Value may be a transform or a node.
class ResourceLoader {
  OSTREL_STATIC_CLASS(ResourceLoader, "OstrelLua")

 public:
  using BlueprintCb = Callback<void(const Weak<StageNode>& node, const std::string& bundlePath)>;
  using SourceFunc = Callback<OptionalText(const std::string& path)>;

  static inline Callback<void(int id, const Weak<StageNode>& node)> onLuaLoadBlueprintCompleted;
  static inline Callback<void(int id, const Ref<StageObject>& asset, const std::string& bundlePath)>
      onLuaLoadAssetCompleted;
  /// When set, these replace the lookup among the assets.
  static inline SourceFunc customLoadLuaFunc;
  static inline SourceFunc customLoadPbFunc;

  /// The interpreter's source loader. A name without a "/" lies in LuaScripts/. The bundle of a
  /// script, like that of a schema, stays loaded for good.
  static OptionalText CustomLuaLoader(std::string& filepath);
  /// Gives the `pb` module the schema of that name in ProtoBuffs/.
  static void LoadPb(const std::string& fileName);

  /// There is no callback when the parent is inactive, or is destroyed meanwhile, nor for an
  /// inactive blueprint without a parent.
  static void LoadBlueprint(const Weak<Transform>& parent, const std::string& path,
                            const BlueprintCb& cb, bool sync);
  static void LoadBlueprint(const StageNode& parent, const std::string& path, const BlueprintCb& cb,
                            bool sync);
  /// Takes no reference.
  static void LoadAsset(const std::string& path, const LoadCb& cb, bool sync);

  /// Keeps a bundle, by its exact name, loaded until DropAll.
  static void LoadKeepAll(const std::string& abPath);
  static void DropAll(const std::string& abPath);

  // These report to onLuaLoadBlueprintCompleted, with no node after a failure.
  static void LuaLoadBlueprint(int id, const Value& parent, const std::string& path);
  static void LuaLoadBlueprintAsync(int id, const Value& parent, const std::string& path);

  // These work with the game's CustomerDefinedCache, and raise an error without one.
  /// Reports to onLuaLoadAssetCompleted; `bo` asks for a synchronous load.
  static void LuaLoadBlueprintAsyncNotInstance(int id, const Value& parent, const std::string& path,
                                               bool bo);
  static Weak<StageNode> InstanceBattleBlueprint(const std::string& path, const Value& parent);
  static void DelBattleCacheAsset(const std::string& path, const std::string& abPath);

  static void SetLoadAssetBundleMaxCount(int count);
  static void SetLoadAssetMaxCount(int count);
  static void SetReleaseImmediate(bool bo);

 private:
  static void DoLuaLoadBlueprint(int id, const Value& parent, const std::string& path, bool sync);
  static void DoLuaLoadBlueprintNotInstance(int id, const std::string& path, bool sync);

  /// True once the keeping reference has been taken.
  static inline OrderedMap<std::string, bool> KeepAbs;
};

}  // namespace ostrel::resources
