#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/ordered_map.h"
#include "base/pattern.h"
#include "reflect/object.h"

namespace ostrel::host {

/// An aid for editors: turns the lines of a Lua stack into links to the game's LuaScripts/.
class LuaLogHandle final : public Object {
  OSTREL_CLASS(LuaLogHandle, Object, "")

 public:
  /// Scans the folder.
  LuaLogHandle();

  /// Finds a stack line: its file name, its line number and its remaining text.
  const Pattern mRegex;
  /// OutPutMatch, as Pattern::Replace takes it.
  const std::function<std::string(const Pattern::Match&)> mLogEvaluator;

  /// Numbers the links from 0 again.
  void Reset() { mIndex = 0; }
  /// The console shows no links, so the text stays as it is.
  std::string GetLog(std::string_view source) const { return std::string(source); }
  /// Empty, with a warning, for a script that is not in the folder.
  std::string OutPutMatch(const Pattern::Match& match);

 private:
  int mIndex = 0;
  std::string mRoot;
  TextMap<std::string> mLuaFileRelativePathDic;
};

/// The log as scripts write to it.
class LuaLogger {
  OSTREL_STATIC_CLASS(LuaLogger, "")

 public:
  static Ref<LuaLogHandle> GetHandle();
};

}  // namespace ostrel::host
