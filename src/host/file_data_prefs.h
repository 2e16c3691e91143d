#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.h"
#include "base/text.h"

namespace ostrel::host {

/// Preferences in one JSON file, which every Set rewrites. A getter converts what is stored, and
/// gives its default where it cannot. File errors reach the caller. Main thread only.
class FileDataPrefs {
 public:
  /// It starts empty unless the file holds a JSON object.
  FileDataPrefs(std::string directoryPath, std::string fileName);

  void SetBoolean(std::string_view key, bool value) { Set(key, value); }
  void SetFloat(std::string_view key, float value) { Set(key, value); }
  void SetInt(std::string_view key, int value) { Set(key, value); }
  void SetString(std::string_view key, const OptionalText& value) { Set(key, value); }

  // A stored null reads as false or 0, but as the default text.
  bool GetBoolean(std::string_view key, bool defaultValue = false) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  int GetInt(std::string_view key, int defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  bool HasKey(std::string_view key) const { return data.Has(key); }
  void Save() const;
  /// Deletes the file too.
  void DeleteAll();
  /// Does not save: the file keeps the key until the next Set or Save.
  void DeleteKey(std::string_view key) { data.Remove(key); }

 private:
  std::string FilePath() const;
  void Set(std::string_view key, Json value);

  std::string directoryPath;
  std::string fileName;
  Json data = Json::Object();
};

/// A file store when it has been given one, else the engine's preferences.
class RuntimePrefs {
 public:
  static FileDataPrefs* GetLocalPrefs() { return localPrefs.get(); }
  static void Use(std::unique_ptr<FileDataPrefs> store) { localPrefs = std::move(store); }

  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static void SetBoolean(std::string_view key, bool value);
  static float GetFloat(std::string_view key, float defaultValue = 0);
  static int GetInt(std::string_view key, int defaultValue = 0);
  /// Among the engine's preferences, only the integer 1 is true.
  static bool GetBoolean(std::string_view key, bool defaultValue = false);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static bool HasKey(std::string_view key);
  static void Save();
  static void DeleteAll();
  static void DeleteKey(std::string_view key);

 private:
  static inline std::unique_ptr<FileDataPrefs> localPrefs;
};

/// A file store when it has been given one; else it keeps nothing.
class RunEditorPrefs {
 public:
  static FileDataPrefs* GetLocalPrefs() { return localPrefs.get(); }
  static void Use(std::unique_ptr<FileDataPrefs> store) { localPrefs = std::move(store); }

  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static void SetBool(std::string_view key, bool value);
  static float GetFloat(std::string_view key, float defaultValue = 0);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static bool GetBool(std::string_view key, bool defaultValue = false);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static bool HasKey(std::string_view key);
  static void Save();
  static void DeleteAll();
  static void DeleteKey(std::string_view key);

 private:
  static inline std::unique_ptr<FileDataPrefs> localPrefs;
};

}  // namespace ostrel::host
