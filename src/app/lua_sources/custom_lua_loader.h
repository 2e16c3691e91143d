#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "base/text.h"
#include "engine/assets/asset_bundle.h"

namespace ostrel::app {

/// An in-memory store of scripts, config scripts and schemas, copied out of preloaded bundles. It
/// serves each entry once and is not refilled after a Lua restart.
class CustomLuaLoader {
  OSTREL_STATIC_CLASS(CustomLuaLoader, "OstrelLua")

 public:
  /// Keyed by the asset's file name without folder or extension; absent until the first preheat of
  /// its kind, and replaced whole by the next.
  using Store = std::optional<std::unordered_map<std::string, std::string>>;

  static inline Store luaDic;
  static inline Store configDic;
  static inline Store pbDic;

  /// Becomes the source of scripts and schemas, in bundle mode only.
  static void Init();

  static void PreheatLuaScript(AssetBundle& bundle);
  static void PreheatLuaConfig(AssetBundle& bundle);
  static void PreheatProto(AssetBundle& bundle);

  /// "Configs/Name" is a config script, anything else the name of a script.
  static OptionalText LuaLoader(const std::string& assetPath);
  static OptionalText PbLoader(const std::string& fileName);
};

}  // namespace ostrel::app
