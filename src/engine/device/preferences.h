#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

/// The persistent preference store: one file in the data folder that only its owner can read,
/// replaced atomically by Save and at shutdown. A save writes the keys that this process set or
/// deleted over what the file holds then, under a lock: a second copy of the game on the same
/// data folder keeps what it saved, and the last save of a key holds. A key holds an integer, a
/// float or a text of any bytes; reading it as another kind gives the fallback. Safe from any
/// thread.
class Preferences {
  OSTREL_STATIC_CLASS(Preferences, "Stagehost")

 public:
  static bool HasKey(std::string_view key);
  static int GetInt(std::string_view key, int fallback = 0);
  static float GetFloat(std::string_view key, float fallback = 0);
  static std::string GetString(std::string_view key, std::string_view fallback = {});
  /// Whether each key holds a text that is not empty, in one look-up for them all.
  static std::vector<bool> HaveTexts(std::span<const std::string_view> keys);

  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static void DeleteKey(std::string_view key);
  static void DeleteKeys(std::span<const std::string_view> keys);
  static void DeleteAll();

  /// A failure is an Io error.
  static void Save();

  /// Most seconds between two saves of SaveInBackground.
  static inline double backgroundSaveInterval = 0.25;
  /// Saves on a worker, at most once in backgroundSaveInterval: what is asked within one interval
  /// is written by one save, which a kill before it loses. For records that are cheap to lose,
  /// such as marks of work that can be checked again; the main thread never waits for the disk.
  /// A failure is logged. Not for Lua, whose Save stays durable when it returns.
  static void SaveInBackground();
};

}  // namespace ostrel::engine
