#include "app/lua_sources/custom_lua_loader.h"

#include <fmt/format.h>

#include <string_view>

#include "core/log/log.h"
#include "engine/assets/asset.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"
#include "resources/resource_loader.h"
#include "resources/resource_manager.h"

namespace ostrel::app {
namespace {

constexpr std::string_view kConfigs = "Configs/";

/// Of two assets of one name, the later stays, with a warning.
void Preheat(AssetBundle& bundle, CustomLuaLoader::Store& store, std::string_view label) {
  const float start = Time::RealtimeSinceStartup();
  const auto assets = bundle.LoadAllAssets(TypeOf<TextAsset>());
  auto& entries = store.emplace();
  entries.reserve(assets.size());
  for (const Ref<StageObject>& asset : assets) {
    const auto& text = static_cast<const TextAsset&>(*asset);
    const auto [place, isNew] = entries.insert_or_assign(text.GetName(), text.GetBytes());
    if (!isNew) Log::Warning(label, "duplicate asset", place->first);
  }
  if (Log::IsInfo()) {
    Log::Info(fmt::format("{}{}", label, (Time::RealtimeSinceStartup() - start) * 1000));
  }
}

OptionalText Take(CustomLuaLoader::Store& store, const std::string& name) {
  if (!store) return std::nullopt;
  const auto found = store->find(name);
  if (found == store->end()) return std::nullopt;
  OptionalText bytes = std::move(found->second);
  store->erase(found);
  return bytes;
}

}  // namespace

void CustomLuaLoader::Init() {
  using resources::ResourceLoader;
  if (!resources::ResourceManager::IS_BUNDLE) return;
  ResourceLoader::customLoadLuaFunc = &LuaLoader;
  ResourceLoader::customLoadPbFunc = &PbLoader;
}

void CustomLuaLoader::PreheatLuaScript(AssetBundle& bundle) {
  Preheat(bundle, luaDic, "PreheatLuaScript:");
}

void CustomLuaLoader::PreheatLuaConfig(AssetBundle& bundle) {
  Preheat(bundle, configDic, "PreheatLuaConfig:");
}

void CustomLuaLoader::PreheatProto(AssetBundle& bundle) { Preheat(bundle, pbDic, "PreheatProto:"); }

OptionalText CustomLuaLoader::LuaLoader(const std::string& assetPath) {
  if (assetPath.starts_with(kConfigs)) return Take(configDic, assetPath.substr(kConfigs.size()));
  return Take(luaDic, assetPath);
}

OptionalText CustomLuaLoader::PbLoader(const std::string& fileName) {
  return Take(pbDic, fileName);
}

void CustomLuaLoader::Describe(TypeBuilder<CustomLuaLoader>& type) {
  type.StaticMethod("Init", &Init)
      .StaticMethod("PreheatLuaScript", &PreheatLuaScript)
      .StaticMethod("PreheatLuaConfig", &PreheatLuaConfig)
      .StaticMethod("PreheatProto", &PreheatProto)
      .StaticMethod("LuaLoader", &LuaLoader)
      .StaticMethod("PbLoader", &PbLoader);
}

}  // namespace ostrel::app
