/*
 * Turns requests from Lua and the host into loads through the ResourceManager facade, and turns
 * the answers into script text, schemas, assets or blueprint instances. A blueprint load checks
 * its parent, records it in a Placement and hands the facade a callback. When that runs, it looks
 * whether the parent is still there, instantiates the blueprint and ties a bundle reference to the
 * instance. Lua requests carry an id that goes back through the static completion callbacks, so
 * these have to be set before Lua loads blueprints.
 */
#include "resources/resource_loader.h"

#include <memory>

#include "base/files.h"
#include "core/log/log.h"
#include "engine/assets/asset.h"
#include "engine/assets/instantiate.h"
#include "engine/engine.h"
#include "engine/scene/game_time.h"
#include "host/lua_manager.h"
#include "lua/interpreter.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"

namespace ostrel::resources {
namespace {

ResourceManager& Facade() { return ResourceManager::Instance(); }

// Looked up at each use and not held, so a cache that is replaced by SetCustomerDefinedCache takes
// effect with the next call.
Ref<CustomerDefinedCache> GameCache() {
  Ref<CustomerDefinedCache> cache = Facade().getCustomerDefinedCache();
  if (!cache) Throw(ErrorKind::NullReference, "no CustomerDefinedCache is installed");
  return cache;
}

// An empty schema is what KeepText gives for an asset that is missing or is no text. It becomes an
// error here, before the Lua environment is touched.
void pb_loadBytes(const OptionalText& schema) {
  if (!schema) Throw(ErrorKind::Application, "ProtoBuff文件没有编译，请编译ProtoBuff!");
  host::LuaManager::GetLuaEnv()->pb_loadBytes(*schema);
}

/// The bytes of a text asset, whose bundle gets a reference that is never dropped.
OptionalText KeepText(const Ref<StageObject>& asset, const std::string& bundlePath) {
  // An asset of another kind leaves before the reference is taken, so a failed load does not keep
  // its bundle loaded.
  const Ref<TextAsset> text = Cast<TextAsset>(asset);
  if (!text) return std::nullopt;
  Facade().AddRefCount(bundlePath, {});
  return text->GetBytes();
}

// Null stands for three cases: no object, a destroyed one, and one that is neither node nor
// transform. Callers that must tell them apart look at the Value again, as DoLuaLoadBlueprint
// does.
Weak<Transform> TransformOf(const Value& parent) {
  Object* object = parent.GetObject();
  if (!object || object->IsDestroyed()) return nullptr;
  const auto* node = Cast<StageNode>(object);
  return node ? node->GetTransform() : Cast<Transform>(object);
}

/// Logs a parent that is there and inactive.
bool IsUsableParent(const Weak<Transform>& parent, const std::string& path) {
  // Having no parent counts as usable; the instance is then created without one.
  if (!parent || parent->GetNode()->GetActiveInHierarchy()) return true;
  Log::Error(fmt::format("parent {0} must be active before load blueprint {1}\n{2}",
                         parent->GetName(), path, parent->GetPath()));
  return false;
}

// Adds the component when the parent lacks it, so merely asking for a load can change the parent,
// whatever the load gives.
Weak<AwakeRef> AwakeRefOf(const Weak<Transform>& parent) {
  return parent ? parent->GetOrAddComponent<AwakeRef>() : nullptr;
}

/// Where the instance of a blueprint that is being loaded will go.
struct Placement {
  // Must stay declared before awakeRef, whose initializer reads it: members are initialized in the
  // order of their declaration.
  Weak<Transform> parent;
  bool hasParent;
  Weak<AwakeRef> awakeRef = AwakeRefOf(parent);

  // A weak reference alone can't tell "never had a parent" from "the parent was destroyed during
  // the load"; hasParent keeps that difference. With hasParent false nothing is ever lost; with it
  // true, an empty awakeRef means that there is nowhere left to put the instance.
  bool IsLost() const { return hasParent && !awakeRef; }

  Weak<StageNode> Instantiate(const StageNode& blueprint) const {
    // Through the AwakeRef, since the parent's transform may have given way to a rect transform.
    return engine::Instantiate(blueprint, awakeRef ? awakeRef->GetTransform() : nullptr);
  }

  /// Gives the instance its reference. An inactive one without a parent could never give that
  /// back, so it is destroyed, and the result is false.
  bool Settle(const Weak<StageNode>& instance, const std::string& bundlePath,
              const std::string& assetName) const {
    // Comes before the test for activity because an instance that is about to be destroyed needs
    // it too: a holder copied along with the blueprint has to pass through AddRefFile first.
    const Weak<ObjectRef> holder = Facade().AddRefFile<ObjectRef>(*instance, bundlePath, assetName);
    if (instance->GetActiveInHierarchy()) return true;
    // An inactive instance under a parent is kept and counts as a success; its holder is handed to
    // the parent's AwakeRef.
    if (awakeRef) {
      holder->FallSleep(*awakeRef);
      return true;
    }
    // Called by hand, and before Destroy, so that the reference taken above is given back.
    holder->OnDestroy();
    StageObject::Destroy(instance);
    return false;
  }
};

/// Logs an asset that is there and is something else.
Ref<StageNode> AsBlueprint(const Ref<StageObject>& asset, const std::string& path) {
  // A missing asset gives null without a message, since the callers have already passed it to
  // NoteMissing.
  Ref<StageNode> blueprint = Cast<StageNode>(asset);
  if (asset && !blueprint) Log::Error("资源加载成功，但是资源类型不是StageNode:" + path);
  return blueprint;
}

void NoteMissing(const Ref<StageObject>& asset, const std::string& path, const char* operation) {
  ResourceManager::NoteMissing(static_cast<bool>(asset), path, operation);
}

Weak<StageNode> InstantiateTimed(const Placement& placement, const StageNode& blueprint,
                                 const std::string& bundlePath) {
  // The clock is read only while logging is on. A start of 1.250 and an end of 1.254 seconds are
  // logged as a cost of 4.000 ms.
  if (!ResourceManager::SHOW_LOG) return placement.Instantiate(blueprint);
  const float start = Time::RealtimeSinceStartup();
  Weak<StageNode> instance = placement.Instantiate(blueprint);
  const float end = Time::RealtimeSinceStartup();
  Log::Info(fmt::format("[Instantiated] time: {0:.3f}, cost: {1:.3f}(ms), path: {2}.", end,
                        (end - start) * 1000, bundlePath));
  return instance;
}

}  // namespace

OptionalText ResourceLoader::CustomLuaLoader(std::string& filepath) {
  // The debugger's native module is for the interpreter's other loaders.
  if (filepath == "emmy_core") return std::nullopt;
  // The hook gets the name as the script wrote it, without LuaScripts/ in front, and its answer is
  // final: an empty one does not lead on to the assets.
  if (customLoadLuaFunc) return customLoadLuaFunc(filepath);

  // The completion may run after this call has returned.
  const auto source = std::make_shared<OptionalText>();
  // So "main" becomes "LuaScripts/main", while "ui/main" stays as it is.
  const std::string asset = Contains(filepath, "/") ? filepath : "LuaScripts/" + filepath;
  // Even a synchronous request goes to the waiting queue while the facade is paused. The source
  // can then still be empty below, and the script counts as not found.
  Facade().LoadObject(
      asset,
      [source](const Ref<StageObject>& loaded, const std::string& bundlePath) {
        *source = KeepText(loaded, bundlePath);
      },
      true);
  // The error of require names the file; the bundle back end has named the key that it lacks.
  if (!*source && !ResourceManager::IS_BUNDLE) {
    // The argument is also an output: for a missing "ui/main" it becomes the path of
    // Resources/ui/main.lua under the game folder.
    filepath =
        path::Combine(path::Combine(Engine::Settings().gameFolder, "Resources"), asset + ".lua");
  }
  return std::move(*source);
}

// Both ways end in pb_loadBytes, so a schema that the hook doesn't have raises the same error as
// one that is missing among the assets.
void ResourceLoader::LoadPb(const std::string& fileName) {
  if (customLoadPbFunc) return pb_loadBytes(customLoadPbFunc(fileName));
  Facade().LoadObject(
      "ProtoBuffs/" + fileName,
      [](const Ref<StageObject>& asset, const std::string& bundlePath) {
        pb_loadBytes(KeepText(asset, bundlePath));
      },
      true);
}

void ResourceLoader::LoadBlueprint(const Weak<Transform>& parent, const std::string& path,
                                   const BlueprintCb& cb, bool sync) {
  if (!IsUsableParent(parent, path)) return;
  const Placement placement{parent, static_cast<bool>(parent)};
  // Captures copies, because the load may end after this call has returned. The parent is held
  // weakly in the placement, which is why it is tested again first.
  const auto onLoaded = [=](const Ref<StageObject>& asset, const std::string& bundlePath) {
    if (placement.IsLost()) return;
    NoteMissing(asset, path, "LoadBlueprint");
    const Ref<StageNode> blueprint = AsBlueprint(asset, path);
    // The callback gets the requested path after a failure, but the bundle path after a success.
    if (!blueprint) return cb(nullptr, path);
    const Weak<StageNode> instance = placement.Instantiate(*blueprint);
    if (placement.Settle(instance, bundlePath, blueprint->GetName()))
      return cb(instance, bundlePath);
    Log::Warning("blueprint without parent must be active", path);
  };
  Facade().LoadObject(path, onLoaded, sync);
}

void ResourceLoader::LoadBlueprint(const StageNode& parent, const std::string& path,
                                   const BlueprintCb& cb, bool sync) {
  LoadBlueprint(parent.GetTransform(), path, cb, sync);
}

void ResourceLoader::LoadAsset(const std::string& path, const LoadCb& cb, bool sync) {
  // The bundle manager names what it does not find itself, so its callbacks go unwrapped.
  if (ResourceManager::IS_BUNDLE) return Facade().LoadObject(path, cb, sync);
  const auto onLoaded = [path, cb](const Ref<StageObject>& asset, const std::string& bundlePath) {
    NoteMissing(asset, path, "LoadAsset");
    // In folder mode an empty callback is allowed, and the load then only reports a missing path.
    // In bundle mode the callback is passed on untested.
    if (cb) cb(asset, bundlePath);
  };
  Facade().LoadObject(path, onLoaded, sync);
}

// A path has three states in KeepAbs: absent, false while its load is under way, and true once the
// reference is held. A repeated call finds the entry in either of the last two and does nothing,
// so a path never holds more than one keeping reference.
void ResourceLoader::LoadKeepAll(const std::string& abPath) {
  if (KeepAbs.Contains(abPath)) return;
  // Entered before the load starts, since the callback looks for the entry and may run before
  // LoadAllObject returns.
  KeepAbs.Add(abPath, false);
  const auto keep = [abPath](const AssetArray&, const std::string&) {
    bool* isKept = KeepAbs.Find(abPath);
    // The exchange lets just the first callback take the reference. After load, drop and load
    // again, two callbacks can be pending for one entry: the first turns false into true and adds
    // the reference, the second reads true and adds none. The count is kept on abPath, the same
    // key that DropAll gives back.
    if (isKept && !std::exchange(*isKept, true)) Facade().AddRefCount(abPath, {});
  };
  Facade().LoadAllObject(abPath, keep, false);
}

void ResourceLoader::DropAll(const std::string& abPath) {
  const bool* isKept = KeepAbs.Find(abPath);
  // An entry that is still false has no reference to give back. Removing it is enough, as the
  // pending callback then finds no entry and takes none.
  if (isKept && *isKept) Facade().ReduceRefCount(abPath, {});
  KeepAbs.Remove(abPath);
}

void ResourceLoader::LuaLoadBlueprint(int id, const Value& parent, const std::string& path) {
  DoLuaLoadBlueprint(id, parent, path, true);
}

void ResourceLoader::LuaLoadBlueprintAsync(int id, const Value& parent, const std::string& path) {
  DoLuaLoadBlueprint(id, parent, path, false);
}

void ResourceLoader::DoLuaLoadBlueprint(int id, const Value& parent, const std::string& path,
                                        bool sync) {
  const Weak<Transform> transform = TransformOf(parent);
  // Unlike LoadBlueprint, this answers for an inactive parent, so that the script waiting on the
  // id hears of the failure.
  if (!IsUsableParent(transform, path)) return onLuaLoadBlueprintCompleted(id, nullptr);
  // A parent of another kind has no AwakeRef, and so counts as lost.
  const Object* given = parent.GetObject();
  // A nil parent, or one destroyed before the call, counts as none, and the instance is created
  // without a parent. One destroyed during the load makes the placement lost, and the answer has
  // no node.
  const Placement placement{transform, given && !given->IsDestroyed()};

  const auto onLoaded = [=](const Ref<StageObject>& asset, const std::string& bundlePath) {
    if (placement.IsLost()) return onLuaLoadBlueprintCompleted(id, nullptr);
    NoteMissing(asset, path, sync ? "LuaLoadBlueprint" : "LuaLoadBlueprintAsync");
    const Ref<StageNode> blueprint = AsBlueprint(asset, path);
    if (!blueprint) return onLuaLoadBlueprintCompleted(id, nullptr);
    const Weak<StageNode> instance = InstantiateTimed(placement, *blueprint, bundlePath);
    if (placement.Settle(instance, bundlePath, blueprint->GetName())) {
      return onLuaLoadBlueprintCompleted(id, instance);
    }
    Log::Warning(fmt::format("blueprint without parent must be active: {0}", path));
  };
  Facade().LoadObject(path, onLoaded, sync);
}

// The parent is ignored, since nothing is instantiated yet; InstanceBattleBlueprint is told later
// where the instance goes.
void ResourceLoader::LuaLoadBlueprintAsyncNotInstance(int id, const Value&, const std::string& path,
                                                      bool bo) {
  DoLuaLoadBlueprintNotInstance(id, path, bo);
}

void ResourceLoader::DoLuaLoadBlueprintNotInstance(int id, const std::string& path, bool sync) {
  const auto onLoaded = [id, path](const Ref<StageObject>& asset, const std::string& bundlePath) {
    NoteMissing(asset, path, "LuaLoadBlueprintAsyncNotInstance");
    if (!asset) return onLuaLoadAssetCompleted(id, nullptr, "");
    // Stored before the script is told, so that its completion can already call
    // InstanceBattleBlueprint with the same path.
    GameCache()->AddAsset(path, bundlePath, asset);
    onLuaLoadAssetCompleted(id, asset, bundlePath);
  };
  Facade().LoadObject(path, onLoaded, sync);
}

// Loads nothing itself: the cache creates the instance from what was added to it under this path.
Weak<StageNode> ResourceLoader::InstanceBattleBlueprint(const std::string& path,
                                                        const Value& parent) {
  const Weak<Transform> transform = TransformOf(parent);
  // An inactive parent is only logged here.
  IsUsableParent(transform, path);
  return GameCache()->CreateInstance(path, transform, AwakeRefOf(transform));
}

// The cache lets go of the asset before the count drops, as that may release the bundle. Loading
// into the cache takes no reference here, so the one given back must have been taken by the cache
// or its user.
void ResourceLoader::DelBattleCacheAsset(const std::string& path, const std::string& abPath) {
  GameCache()->DelBattleCacheAsset(path);
  Facade().ReduceRefCount(abPath, {});
}

// The folder back end ignores this limit and the next; they matter to the bundle manager.
void ResourceLoader::SetLoadAssetBundleMaxCount(int count) { Facade().SetAbLoadMaxCount(count); }
void ResourceLoader::SetLoadAssetMaxCount(int count) { Facade().SetAssetLoadMaxCount(count); }
void ResourceLoader::SetReleaseImmediate(bool bo) { Facade().SetReleaseImmediate(bo); }

void ResourceLoader::Describe(TypeBuilder<ResourceLoader>& type) {
  using Text = const std::string&;
  // CustomLuaLoader is bound through a lambda because it writes to its argument; a script that
  // calls it gets the source but not the rewritten path. The two LoadBlueprint forms share one
  // name and are told apart by their parent.
  type.StaticField("onLuaLoadBlueprintCompleted", &onLuaLoadBlueprintCompleted)
      .StaticField("onLuaLoadAssetCompleted", &onLuaLoadAssetCompleted)
      .StaticMethod("CustomLuaLoader", [](std::string path) { return CustomLuaLoader(path); })
      .StaticMethod("LoadPb", &LoadPb)
      .StaticMethod(
          "LoadBlueprint",
          Overload<const Weak<Transform>&, Text, const BlueprintCb&, bool>(&LoadBlueprint))
      .StaticMethod("LoadBlueprint",
                    Overload<const StageNode&, Text, const BlueprintCb&, bool>(&LoadBlueprint))
      .StaticMethod("LoadAsset", &LoadAsset)
      .StaticMethod("LoadKeepAll", &LoadKeepAll)
      .StaticMethod("DropAll", &DropAll)
      .StaticMethod("LuaLoadBlueprint", &LuaLoadBlueprint)
      .StaticMethod("LuaLoadBlueprintAsync", &LuaLoadBlueprintAsync)
      .StaticMethod("LuaLoadBlueprintAsyncNotInstance", &LuaLoadBlueprintAsyncNotInstance)
      .StaticMethod("InstanceBattleBlueprint", &InstanceBattleBlueprint)
      .StaticMethod("DelBattleCacheAsset", &DelBattleCacheAsset)
      .StaticMethod("SetLoadAssetBundleMaxCount", &SetLoadAssetBundleMaxCount)
      .StaticMethod("SetLoadAssetMaxCount", &SetLoadAssetMaxCount)
      .StaticMethod("SetReleaseImmediate", &SetReleaseImmediate);
}

}  // namespace ostrel::resources
