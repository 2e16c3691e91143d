#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/log/log.h"
#include "engine/scene/frameloop.h"
#include "reflect/callback.h"
#include "reflect/value.h"

namespace ostrel::devtools {

/// The developer options screen as the settings groups see it. Each CreateItem adds one row at the
/// end of the list; the row's first values are set before its listeners, so making it reports none.
class IDebugWidget {
  OSTREL_INTERFACE(IDebugWidget, "")

 public:
  using BoolChanged = Callback<void(bool isOn)>;
  using TextToggleChanged = Callback<void(const std::string& value, bool isOn)>;
  using TextChanged = Callback<void(const std::string& value)>;
  using ValueChanged = Callback<void(const Value& value)>;
  using ValueToggleChanged = Callback<void(const Value& value, bool isOn)>;

  /// A toggle row.
  virtual void CreateItem(const std::string& label, bool isOn, BoolChanged action) = 0;
  /// A text row with an enable toggle; either change reports both.
  virtual void CreateItem(const std::string& label, const std::string& value, bool isOn,
                          TextToggleChanged action) = 0;
  /// A text row without a toggle.
  virtual void CreateItem(const std::string& label, const std::string& value,
                          TextChanged action) = 0;
  /// A dropdown without a toggle; a selection reports its entry of `valueList`.
  virtual void CreateItem(const std::string& label, const std::vector<std::string>& nameList,
                          const std::vector<Value>& valueList, const Value& value,
                          ValueChanged action) = 0;
  /// A dropdown with an enable toggle; either change reports both.
  virtual void CreateItem(const std::string& label, const std::vector<std::string>& nameList,
                          const std::vector<Value>& valueList, const Value& value, bool isOn,
                          ValueToggleChanged action) = 0;
};

/// One group of developer settings: loaded from the preferences, shown as rows, pushed into the
/// running app and stored again when the game is entered.
class BaseRuntimeDebugSettings : public Object {
  OSTREL_CLASS(BaseRuntimeDebugSettings, Object, "")

 public:
  /// Empty when the options screen is missing; then no rows are made.
  Weak<IDebugWidget> debugWidget;

  explicit BaseRuntimeDebugSettings(Weak<IDebugWidget> widget = nullptr)
      : debugWidget(std::move(widget)) {}

  /// Each of the two routines lasts one frame.
  virtual Frameloop Init() = 0;
  virtual void Show() = 0;
  virtual Frameloop Apply() = 0;
  /// The store is not asked to write itself out.
  virtual void Save() = 0;
};

/// The settings groups of this run, by their class, in the order of their registration. Only the
/// debug launch step fills it, so outside debug launches it stays empty.
class RuntimeDebugSettings {
  OSTREL_STATIC_CLASS(RuntimeDebugSettings, "")

 public:
  /// A second registration of a class is logged as an error; the first stays.
  static void AddSetting(const Type& key, Ref<BaseRuntimeDebugSettings> setting);
  template <class T>
  static void AddSetting(Ref<T> setting) {
    AddSetting(TypeOf<T>(), std::move(setting));
  }

  /// None when the class has no group, or when its group is not a T.
  static Ref<BaseRuntimeDebugSettings> GetSetting(const Type& key);
  template <class T>
  static Ref<T> GetSetting() {
    return Cast<T>(GetSetting(TypeOf<T>()));
  }

  struct Entry {
    const Type* key;
    Ref<BaseRuntimeDebugSettings> setting;
  };
  static const std::vector<Entry>& runtimeDebugSettings() { return Settings(); }

 private:
  static std::vector<Entry>& Settings();
};

/// The game's and the developer's settings: log level, code sources, game switches, the debug
/// client's address, the frame rate. Every field is stored under its own name.
class GameRuntimeDebugSettings final : public BaseRuntimeDebugSettings {
  OSTREL_CLASS(GameRuntimeDebugSettings, BaseRuntimeDebugSettings, "")

 public:
  /// The address of the plain-source archive that a fresh store offers. The build may set it.
  static std::string DefaultCodeCDN();

  Log::LogLevel LogLevel = Log::LogLevel::All;
  bool LogLevelEnable = false;
  /// Where the development source step fetches the plain-source archive from.
  std::string CodeCDN;
  bool CodeCDNEnable = false;
  /// The developer's code server; it wins over the archive when both are enabled.
  std::string CodeServer;
  bool CodeServerEnable = false;
  bool IsTestFightEnable = false;
  bool IsShowFightLogEnable = false;
  /// The host of the mini-game debug client.
  std::string LuaProfilerIP;
  bool LuaProfilerEnable = false;
  std::string LuaProfilerPort;
  std::string FPSLimit;
  bool FPSLimitEnable = false;
  bool GuideEnable = false;
  /// Only scripts read it.
  bool MemoryProfile = false;
  bool IsShowAllServer = false;

  using BaseRuntimeDebugSettings::BaseRuntimeDebugSettings;

  Frameloop Init() override;
  void Show() override;
  Frameloop Apply() override;
  void Save() override;

 private:
  void Load();
  void ApplyNow();
  void ApplyProfiler() const;
  void ApplyFrameRate() const;
};

/// Overrides of the remote packages' address and version.
class RemoteRuntimeDebugSettings final : public BaseRuntimeDebugSettings {
  OSTREL_CLASS(RemoteRuntimeDebugSettings, BaseRuntimeDebugSettings, "")

 public:
  std::string ResCDN;
  bool ResCDNEnable = false;
  std::string ResVersion;
  bool ResVersionEnable = false;
  /// Called at the end of Apply, which is before Lua has started.
  Callback<void()> applyCallBack;

  using BaseRuntimeDebugSettings::BaseRuntimeDebugSettings;

  Frameloop Init() override;
  void Show() override;
  Frameloop Apply() override;
  void Save() override;

 private:
  void Load();
  void ApplyNow();
};

/// The two groups as scripts reach them; none outside debug launches.
class LuaRuntimeDebugSetting {
  OSTREL_STATIC_CLASS(LuaRuntimeDebugSetting, "")

 public:
  static Ref<GameRuntimeDebugSettings> GetGameSetting() {
    return RuntimeDebugSettings::GetSetting<GameRuntimeDebugSettings>();
  }
  static Ref<RemoteRuntimeDebugSettings> GetRemoteRuntimeSetting() {
    return RuntimeDebugSettings::GetSetting<RemoteRuntimeDebugSettings>();
  }
};

}  // namespace ostrel::devtools
