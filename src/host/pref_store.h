#pragma once

#include <string>
#include <string_view>

#include "reflect/object.h"

namespace ostrel::host {

/// A preference store; a script's table can serve as one. A getter gives its default for a key that
/// is absent.
class IPrefStore {
  OSTREL_INTERFACE(IPrefStore, "")

 public:
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual int GetInt(std::string_view key, int defaultValue) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual float GetFloat(std::string_view key, float defaultValue) = 0;
  virtual void DeleteAll() = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual bool HasKey(std::string_view key) = 0;
  virtual void Save() = 0;
};

/// The engine's preferences. A failure to save them is logged.
class StagehostPrefStoreImp final : public Object, public IPrefStore {
  OSTREL_CLASS(StagehostPrefStoreImp, Object, "")

 public:
  void SetInt(std::string_view key, int value) override;
  int GetInt(std::string_view key, int defaultValue) override;
  void SetString(std::string_view key, std::string_view value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue) override;
  void SetFloat(std::string_view key, float value) override;
  float GetFloat(std::string_view key, float defaultValue) override;
  void DeleteAll() override;
  void DeleteKey(std::string_view key) override;
  bool HasKey(std::string_view key) override;
  void Save() override;
};

/// The game's preferences, in a store that can be replaced. Main thread only.
class PrefStore {
  OSTREL_STATIC_CLASS(PrefStore, "OstrelLua")

 public:
  /// The engine's store takes the place of none, and of a table whose interpreter has gone.
  static Ref<IPrefStore>& prefStoreImp();

  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float defaultValue = 0);
  static void DeleteAll();
  static void DeleteKey(std::string_view key);
  static bool HasKey(std::string_view key);
  static void Save();
};

}  // namespace ostrel::host
