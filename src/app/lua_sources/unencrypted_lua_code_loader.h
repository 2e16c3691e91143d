#pragma once

#include <string>
#include <unordered_map>

#include "base/text.h"
#include "base/unpack.h"
#include "reflect/callback.h"

namespace ostrel::app {

/// Development scripts from one zip archive of plain sources, fetched once from a content server.
/// Once installed it is the only source of scripts, for the rest of the process.
///
/// The archive is named by the text asset "LuaScripts/Res_crc" and served at
/// <serverURL>/api/Upload/DownloadFile?crc=<text>. It holds "luascripts/" and "configs/", one
/// entry per module, named by its file name and ".lua"; names match without regard to case.
class UnencryptedLuaCodeLoader final : public Object {
  OSTREL_CLASS(UnencryptedLuaCodeLoader, Object, "OstrelLua")

 public:
  /// What the archive may unpack to, held in memory; one past either leaves the store empty.
  static inline UnpackLimits LIMITS = {.maxEntries = 65535, .maxBytes = int64_t{256} << 20};

  /// Entry names in lower case, folders included.
  std::unordered_map<std::string, std::string> sourcesDict;

  UnencryptedLuaCodeLoader() { sourcesDict.reserve(1000); }

  /// Fetches and unpacks the archive, then installs this source and calls `completed`. A failed
  /// fetch, or a body that is no readable archive or one past LIMITS, leaves the store empty.
  /// Without the crc asset it installs nothing and calls `completed` at once.
  void Initialize(const std::string& serverURL, const Callback<void()>& completed);
  /// Modules may be loaded any number of times.
  OptionalText OnLoadLuaImpl(const std::string& path) const;

 private:
  void Fetch(const std::string& address, const Callback<void()>& completed);
  void Unpack(const std::string& body);
  void Install(const Callback<void()>& completed);
};

}  // namespace ostrel::app
