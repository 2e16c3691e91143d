/*
 * Keeps the registry of settings groups and implements the game group and the remote group. Both
 * follow one path: Init loads the stored values into fields, Show makes rows whose handlers write
 * edits back into those fields, Apply pushes the fields into the running program, and Save stores
 * them. The fields are the only link between these steps, so Show and Apply expect Init to have
 * run. An edit has no effect on the program until Apply.
 */
#include "devtools/settings/runtime_debug_settings.h"

#include <fmt/format.h>

#include "base/number.h"
#include "engine/scene/console.h"
#include "host/app.h"
#include "host/launcher.h"
#include "host/pref_store.h"
#include "net/mini_game/mini_client.h"
#include "reflect/type_builder.h"

#ifndef OSTREL_DEV_CODE_CDN
// Only the fallback for a CodeCDN that is not stored; a build can define the macro itself.
#define OSTREL_DEV_CODE_CDN ""
#endif

namespace ostrel::devtools {
namespace {

using host::Launcher;
using host::PrefStore;
using LogLevelType = Log::LogLevel;

// Booleans are stored as 1 and 0, and anything above 0 reads as true.
bool LoadBool(std::string_view key, bool defaultValue) {
  return PrefStore::GetInt(key, defaultValue ? 1 : 0) > 0;
}

void SaveBool(std::string_view key, bool value) { PrefStore::SetInt(key, value ? 1 : 0); }

constexpr std::string_view kDefaultLogLevel = "8";

// The mask is stored as unsigned decimal text and read back as the low 32 bits of a 64-bit
// integer; text that does not parse counts as the default, Error.
LogLevelType LoadLogLevel() {
  const std::string text = PrefStore::GetString("LogLevel", kDefaultLogLevel);
  const auto parsed = base::TryParse<int64_t>(text);
  // Parsing as 64 bits lets masks above the signed 32-bit range through: 4294967295 keeps all its
  // 32 bits, and -1 gives the same mask. Anything higher is cut off, so 4294967304 becomes 8.
  const auto bits = static_cast<uint64_t>(parsed ? *parsed : 8);
  return static_cast<LogLevelType>(static_cast<uint32_t>(bits & 0xFFFFFFFFu));
}

// Goes through unsigned, so a mask with all bits set is written as 4294967295 and not as -1.
// LoadLogLevel reads that text back to the same bits.
std::string LogLevelText(LogLevelType level) {
  return std::to_string(static_cast<uint32_t>(level));
}

// Must match LevelValues entry by entry, as the dropdown pairs a name and a value by index.
const std::vector<std::string>& LevelNames() {
  static const std::vector<std::string> names = {"All", "Debug", "Info", "Warning", "Error", "Off"};
  return names;
}

const std::vector<Value>& LevelValues() {
  static const std::vector<Value> values = [] {
    std::vector<Value> made;
    // The same order as LevelNames: index 3 is Warning in both. A new level has to go into both
    // lists at the same place.
    for (const auto level : {LogLevelType::All, LogLevelType::Debug, LogLevelType::Info,
                             LogLevelType::Warning, LogLevelType::Error, LogLevelType::Off}) {
      made.emplace_back(level);
    }
    return made;
  }();
  return values;
}

// A selection hands back one of LevelValues; a stored mask outside them comes back as it was.
LogLevelType LevelOf(const Value& value, LogLevelType fallback) {
  // Only these two kinds are read as a number; with any other kind the caller's current level
  // stays.
  if (value.GetKind() != Value::Kind::Enum && value.GetKind() != Value::Kind::Integer) {
    return fallback;
  }
  return static_cast<LogLevelType>(static_cast<uint32_t>(value.RawInteger()));
}

// Gives Init and Apply something to await although their work is already done, so one frame passes
// before the processer goes on.
Frameloop AfterOneFrame() { co_await NextFrame(); }

}  // namespace

// ---- the registry ----

std::vector<RuntimeDebugSettings::Entry>& RuntimeDebugSettings::Settings() {
  // Built on first use, so registration does not depend on the order in which static objects are
  // initialised. The vector keeps the order of registration, in which the processer runs the
  // groups.
  static std::vector<Entry> settings;
  return settings;
}

// A type has at most one group. A second one under the same key is logged and dropped, and the
// first stays in place.
void RuntimeDebugSettings::AddSetting(const Type& key, Ref<BaseRuntimeDebugSettings> setting) {
  for (const Entry& entry : Settings()) {
    if (entry.key == &key) return Log::Error(key.Name() + "，debug设置已经添加过了");
  }
  Settings().push_back({&key, std::move(setting)});
}

// Null when no group is registered under the type, as in a launch that is not a debug launch.
Ref<BaseRuntimeDebugSettings> RuntimeDebugSettings::GetSetting(const Type& key) {
  for (const Entry& entry : Settings()) {
    if (entry.key == &key) return entry.setting;
  }
  return nullptr;
}

// ---- the game group ----

std::string GameRuntimeDebugSettings::DefaultCodeCDN() { return OSTREL_DEV_CODE_CDN; }

// Not a coroutine itself: Load runs during the call, and only the returned frame is left to wait
// for.
Frameloop GameRuntimeDebugSettings::Init() {
  Load();
  return AfterOneFrame();
}

// In the order in which Save writes them.
void GameRuntimeDebugSettings::Load() {
  LogLevel = LoadLogLevel();
  LogLevelEnable = LoadBool("LogLevelEnable", false);
  CodeCDN = PrefStore::GetString("CodeCDN", DefaultCodeCDN());
  // The one switch of this group that is on when nothing is stored.
  CodeCDNEnable = LoadBool("CodeCDNEnable", true);
  CodeServer = PrefStore::GetString("CodeServer", "");
  CodeServerEnable = LoadBool("CodeServerEnable", false);
  IsTestFightEnable = LoadBool("IsTestFightEnable", false);
  IsShowFightLogEnable = LoadBool("IsShowFightLogEnable", false);
  IsShowAllServer = LoadBool("IsShowAllServer", false);
  LuaProfilerIP = PrefStore::GetString("LuaProfilerIP", "");
  LuaProfilerEnable = LoadBool("LuaProfilerEnable", false);
  // Port and frame limit stay text until they are applied, so even input that does not parse is
  // stored and shown again as it was typed.
  LuaProfilerPort = PrefStore::GetString("LuaProfilerPort", "9999");
  FPSLimit = PrefStore::GetString("FPSLimit", "30");
  FPSLimitEnable = LoadBool("FPSLimitEnable", false);
  GuideEnable = LoadBool("GuideEnable", false);
  MemoryProfile = LoadBool("MemoryProfile", false);
}

void GameRuntimeDebugSettings::Show() {
  // Without a screen no rows are made, but the loaded values still go through Apply and Save.
  const Ref<IDebugWidget> widget = debugWidget.Get();
  if (!widget) return;
  // The handlers hold the group weakly and check it on each change, so the rows do not keep the
  // group alive.
  const Weak<GameRuntimeDebugSettings> self = this;
  // A stored mask that is none of the six leaves the dropdown without a selection; a toggle change
  // then passes that mask on unchanged.
  widget->CreateItem("LogLevel", LevelNames(), LevelValues(), Value(LogLevel), LogLevelEnable,
                     IDebugWidget::ValueToggleChanged([self](const Value& value, bool isOn) {
                       if (!self) return;
                       // The current level serves as the fallback, so a value of an unexpected
                       // kind changes only the switch.
                       self->LogLevel = LevelOf(value, self->LogLevel);
                       self->LogLevelEnable = isOn;
                     }));
  // The member pointers choose which text and switch a row edits. This helper captures by
  // reference because it is called only within Show; the handler inside it lives on with the row
  // and therefore copies self and both pointers.
  const auto textWithToggle = [&](const std::string& label,
                                  std::string GameRuntimeDebugSettings::* text,
                                  bool GameRuntimeDebugSettings::* isOn) {
    widget->CreateItem(
        label, this->*text, this->*isOn,
        IDebugWidget::TextToggleChanged([self, text, isOn](const std::string& value, bool on) {
          if (!self) return;
          self.Get()->*text = value;
          self.Get()->*isOn = on;
        }));
  };
  const auto toggle = [&](const std::string& label, bool GameRuntimeDebugSettings::* isOn) {
    widget->CreateItem(label, this->*isOn, IDebugWidget::BoolChanged([self, isOn](bool on) {
                         if (self) self.Get()->*isOn = on;
                       }));
  };
  textWithToggle("CodeCDN", &GameRuntimeDebugSettings::CodeCDN,
                 &GameRuntimeDebugSettings::CodeCDNEnable);
  textWithToggle("CodeServer", &GameRuntimeDebugSettings::CodeServer,
                 &GameRuntimeDebugSettings::CodeServerEnable);
  // Labels are not the keys of the store: this row is IsTestFight, while its value is stored as
  // IsTestFightEnable. Renaming a label loses no stored value; renaming a key does.
  toggle("IsTestFight", &GameRuntimeDebugSettings::IsTestFightEnable);
  toggle("ShowAllServer", &GameRuntimeDebugSettings::IsShowAllServer);
  toggle("IsShowFightLog", &GameRuntimeDebugSettings::IsShowFightLogEnable);
  textWithToggle("LuaProfIP", &GameRuntimeDebugSettings::LuaProfilerIP,
                 &GameRuntimeDebugSettings::LuaProfilerEnable);
  // The port has no switch of its own. The toggle of the LuaProfIP row decides for both, since
  // ApplyProfiler sets host and port together.
  widget->CreateItem("LuaProfPort", LuaProfilerPort,
                     IDebugWidget::TextChanged([self](const std::string& value) {
                       if (self) self->LuaProfilerPort = value;
                     }));
  textWithToggle("FPSLimit", &GameRuntimeDebugSettings::FPSLimit,
                 &GameRuntimeDebugSettings::FPSLimitEnable);
  toggle("GuideEnable", &GameRuntimeDebugSettings::GuideEnable);
  toggle("MemoryProfile", &GameRuntimeDebugSettings::MemoryProfile);
}

Frameloop GameRuntimeDebugSettings::Apply() {
  ApplyNow();
  return AfterOneFrame();
}

// Log level, profiler and frame rate take effect only with their switch on; switched off, they
// leave the running values as they are.
void GameRuntimeDebugSettings::ApplyNow() {
  if (LogLevelEnable) {
    // The level lives in two places, the launcher and the log, and both are set to the same mask.
    // The log gets it even when there is no launcher instance.
    if (const auto launcher = Launcher::Instance()) launcher->logLevel = LogLevel;
    Log::LEVEL = LogLevel;
  }
  // The four switches replace the record's in every debug launch, enabled or not.
  if (const auto game = Launcher::GetConfigration<host::GameConfigration>()) {
    game->isTestFight = IsTestFightEnable;
    game->showFightLog = IsShowFightLogEnable;
    game->showGuide = GuideEnable;
    game->showAllServer = IsShowAllServer;
  }
  if (LuaProfilerEnable) ApplyProfiler();
  if (FPSLimitEnable) ApplyFrameRate();
}

// The host is set even when the port fails.
void GameRuntimeDebugSettings::ApplyProfiler() const {
  net::MiniClient::serverHost = LuaProfilerIP;
  // A port that does not parse is logged, and serverPort keeps its earlier value.
  if (const auto port = base::TryParse<int32_t>(LuaProfilerPort)) {
    net::MiniClient::serverPort = *port;
  } else {
    Log::Error("端口输入格式错误");
  }
}

void GameRuntimeDebugSettings::ApplyFrameRate() const {
  // Parse throws on bad text where TryParse would return nothing, and the message of the error
  // goes into the log. The catch also covers an Error from SetFrame; either way the launch goes
  // on.
  try {
    host::IApp::SetFrame(base::Parse<int32_t>(FPSLimit));
  } catch (const Error& error) {
    Log::Error("帧率限制输入格式错误:" + std::string(error.what()));
  }
}

// Writes every value whether its switch is on or off, so a switched-off text is still there at the
// next launch. The keys have to stay the same as in Load, or a value falls back to its default.
void GameRuntimeDebugSettings::Save() {
  PrefStore::SetString("LogLevel", LogLevelText(LogLevel));
  SaveBool("LogLevelEnable", LogLevelEnable);
  PrefStore::SetString("CodeCDN", CodeCDN);
  SaveBool("CodeCDNEnable", CodeCDNEnable);
  PrefStore::SetString("CodeServer", CodeServer);
  SaveBool("CodeServerEnable", CodeServerEnable);
  SaveBool("IsTestFightEnable", IsTestFightEnable);
  SaveBool("IsShowFightLogEnable", IsShowFightLogEnable);
  SaveBool("IsShowAllServer", IsShowAllServer);
  PrefStore::SetString("LuaProfilerIP", LuaProfilerIP);
  SaveBool("LuaProfilerEnable", LuaProfilerEnable);
  PrefStore::SetString("LuaProfilerPort", LuaProfilerPort);
  PrefStore::SetString("FPSLimit", FPSLimit);
  SaveBool("FPSLimitEnable", FPSLimitEnable);
  SaveBool("GuideEnable", GuideEnable);
  SaveBool("MemoryProfile", MemoryProfile);
}

// ---- the remote group ----

Frameloop RemoteRuntimeDebugSettings::Init() {
  Load();
  return AfterOneFrame();
}

// Both switches are off when nothing is stored, so a first launch leaves the remote record alone
// unless the user turns one on.
void RemoteRuntimeDebugSettings::Load() {
  ResCDN = PrefStore::GetString("ResCDN", "");
  ResCDNEnable = LoadBool("ResCDNEnable", false);
  ResVersion = PrefStore::GetString("ResVersion", "");
  ResVersionEnable = LoadBool("ResVersionEnable", false);
}

void RemoteRuntimeDebugSettings::Show() {
  const Ref<IDebugWidget> widget = debugWidget.Get();
  if (!widget) return;
  const Weak<RemoteRuntimeDebugSettings> self = this;
  widget->CreateItem("ResCDN", ResCDN, ResCDNEnable,
                     IDebugWidget::TextToggleChanged([self](const std::string& value, bool on) {
                       if (!self) return;
                       self->ResCDN = value;
                       self->ResCDNEnable = on;
                     }));
  widget->CreateItem("ResVersion", ResVersion, ResVersionEnable,
                     IDebugWidget::TextToggleChanged([self](const std::string& value, bool on) {
                       if (!self) return;
                       self->ResVersion = value;
                       self->ResVersionEnable = on;
                     }));
}

Frameloop RemoteRuntimeDebugSettings::Apply() {
  ApplyNow();
  return AfterOneFrame();
}

// The address and the version are overridden independently, each by its own switch. Without a
// record both are skipped, but the callback still runs.
void RemoteRuntimeDebugSettings::ApplyNow() {
  if (const auto record = Launcher::GetConfigration<host::RemotePackageConfigration>()) {
    if (ResCDNEnable) record->_SDKRemoteUrl = ResCDN;
    if (ResVersionEnable) {
      // Read before the assignment below, so that the comparison sees the version in effect until
      // now. A difference is reported but does not stop the override: with 1.2 in effect and 1.3
      // typed, the error is logged and the record gets 1.3.
      const std::string effective = record->GetRemoteVersion();
      if (effective != ResVersion) {
        // On the console, so that no log level hides it.
        Console::LogError("Hook center version:" + effective +
                          " different with current set version: " + ResVersion +
                          " cannot be used for performance analysis!");
      }
      record->_SDKRemoteVersion = ResVersion;
    }
  }
  // Comes last, so the callee finds the record already changed. The call goes through a copy,
  // which lets the callee replace applyCallBack.
  if (auto callback = applyCallBack) callback();
}

// Stores the typed values, not the record's; switched-off ones are kept too.
void RemoteRuntimeDebugSettings::Save() {
  PrefStore::SetString("ResCDN", ResCDN);
  SaveBool("ResCDNEnable", ResCDNEnable);
  PrefStore::SetString("ResVersion", ResVersion);
  SaveBool("ResVersionEnable", ResVersionEnable);
}

// ---- descriptions ----

void IDebugWidget::Describe(TypeBuilder<IDebugWidget>& /*type*/) {}

void BaseRuntimeDebugSettings::Describe(TypeBuilder<BaseRuntimeDebugSettings>& type) {
  type.Field("debugWidget", &BaseRuntimeDebugSettings::debugWidget).Hidden();
}

// The described names are those of the fields, not the labels of the rows: LuaProfilerIP, not
// LuaProfIP.
void GameRuntimeDebugSettings::Describe(TypeBuilder<GameRuntimeDebugSettings>& type) {
  type.Field("LogLevel", &GameRuntimeDebugSettings::LogLevel)
      .Field("LogLevelEnable", &GameRuntimeDebugSettings::LogLevelEnable)
      .Field("CodeCDN", &GameRuntimeDebugSettings::CodeCDN)
      .Field("CodeCDNEnable", &GameRuntimeDebugSettings::CodeCDNEnable)
      .Field("CodeServer", &GameRuntimeDebugSettings::CodeServer)
      .Field("CodeServerEnable", &GameRuntimeDebugSettings::CodeServerEnable)
      .Field("IsTestFightEnable", &GameRuntimeDebugSettings::IsTestFightEnable)
      .Field("IsShowFightLogEnable", &GameRuntimeDebugSettings::IsShowFightLogEnable)
      .Field("LuaProfilerIP", &GameRuntimeDebugSettings::LuaProfilerIP)
      .Field("LuaProfilerEnable", &GameRuntimeDebugSettings::LuaProfilerEnable)
      .Field("LuaProfilerPort", &GameRuntimeDebugSettings::LuaProfilerPort)
      .Field("FPSLimit", &GameRuntimeDebugSettings::FPSLimit)
      .Field("FPSLimitEnable", &GameRuntimeDebugSettings::FPSLimitEnable)
      .Field("GuideEnable", &GameRuntimeDebugSettings::GuideEnable)
      .Field("MemoryProfile", &GameRuntimeDebugSettings::MemoryProfile)
      .Field("IsShowAllServer", &GameRuntimeDebugSettings::IsShowAllServer);
}

void RemoteRuntimeDebugSettings::Describe(TypeBuilder<RemoteRuntimeDebugSettings>& type) {
  type.Field("ResCDN", &RemoteRuntimeDebugSettings::ResCDN)
      .Field("ResCDNEnable", &RemoteRuntimeDebugSettings::ResCDNEnable)
      .Field("ResVersion", &RemoteRuntimeDebugSettings::ResVersion)
      .Field("ResVersionEnable", &RemoteRuntimeDebugSettings::ResVersionEnable)
      .Field("applyCallBack", &RemoteRuntimeDebugSettings::applyCallBack);
}

void RuntimeDebugSettings::Describe(TypeBuilder<RuntimeDebugSettings>& /*type*/) {}

// Both getters are static, so a caller that comes through reflection needs no instance to reach
// the groups.
void LuaRuntimeDebugSetting::Describe(TypeBuilder<LuaRuntimeDebugSetting>& type) {
  type.StaticMethod("GetGameSetting", &LuaRuntimeDebugSetting::GetGameSetting)
      .StaticMethod("GetRemoteRuntimeSetting", &LuaRuntimeDebugSetting::GetRemoteRuntimeSetting);
}

}  // namespace ostrel::devtools
