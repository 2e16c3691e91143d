#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

/// The persistent preference store: one file in the data folder that only its owner can read,
/// replaced atomically by Save and at shutdown. A key holds an integer, a float or a text of any
/// bytes; reading it as another kind gives the fallback. Safe from any thread.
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
};

}  // namespace ostrel::engine
