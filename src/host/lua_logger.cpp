/*
 * Gives scripts access to the log, and turns matched Lua stack lines into links through a table of
 * script names. The table is filled once, when the handle is constructed, so scripts added to the
 * folder later are unknown to it.
 */
#include "host/lua_logger.h"

#include <fmt/format.h>

#include "base/files.h"
#include "base/text.h"
#include "core/log/log.h"
#include "engine/device/application.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::host {

// For a tab followed by "Main:12: in main chunk" the pattern's groups are "Main", "12" and " in
// main chunk". The evaluator is bound to this object's address, so it must not outlive the object.
LuaLogHandle::LuaLogHandle()
    : mRegex(R"(\t([A-Za-z0-9/_.]+):([0-9]+):([ A-Za-z0-9/_.\\']+))", {.ignoreCase = true}),
      mLogEvaluator(std::bind_front(&LuaLogHandle::OutPutMatch, this)),
      mRoot(Application::GetDataPath() + "/LuaScripts") {
  if (!files::FolderExists(mRoot)) return;
  for (const std::string& file : files::List(mRoot, files::Depth::Recursive, "*.lua")) {
    const std::string name(path::Stem(file));
    // The 1 skips the separator after the root, which leaves a path such as "UI/Panel.lua".
    const std::string relative = ReplaceAll(file.substr(mRoot.size() + 1), "\\", "/");
    // The key is the bare file name, so UI/Panel.lua and Shop/Panel.lua collide: emplace keeps the
    // first one listed, and the other is only reported.
    if (!mLuaFileRelativePathDic.emplace(name, relative).second) {
      Console::LogError("有重名的Lua脚本:" + name + "!");
    }
  }
}

std::string LuaLogHandle::OutPutMatch(const Pattern::Match& match) {
  const std::string name(match.groups.at(1));
  const auto found = mLuaFileRelativePathDic.find(name);
  if (found == mLuaFileRelativePathDic.end()) {
    Console::LogWarning("路径有误:" + name);
    return "";
  }
  // The link's line attribute is a running count from mIndex; the script's own line number comes
  // from group 2 and stands after the path.
  return fmt::format(R"({} -(at <a href="Assets" line="{}">{}/{}:{}</a>))", match.groups.at(3),
                     mIndex++, mRoot, found->second, match.groups.at(2));
}

Ref<LuaLogHandle> LuaLogger::GetHandle() {
  // The folder is scanned on the first request, and all callers share the one handle and its link
  // count.
  static const Ref<LuaLogHandle> mHandle = New<LuaLogHandle>();
  return mHandle;
}

void LuaLogHandle::Describe(TypeBuilder<LuaLogHandle>& type) {
  type.Method("Reset", &LuaLogHandle::Reset).Method("GetLog", &LuaLogHandle::GetLog);
}

void LuaLogger::Describe(TypeBuilder<LuaLogger>& type) {
  type.StaticProperty("Handle", &GetHandle)
      .StaticMethod("IsDebug", [] { return Log::IsDebug(); })
      .StaticMethod("IsInfo", [] { return Log::IsInfo(); })
      .StaticMethod("IsWarning", [] { return Log::IsWarning(); })
      .StaticMethod("IsError", [] { return Log::IsError(); })
      .StaticMethod("Debug", [](const Value& text) { Log::Debug(text); })
      .StaticMethod("Info", [](const Value& text) { Log::Info(text); })
      .StaticMethod("Warning", [](const Value& text) { Log::Warning(text); })
      .StaticMethod("Error", [](const Value& text) { Log::Error(text); });
}

}  // namespace ostrel::host
