#pragma once

#include <string>
#include <string_view>

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

/// What the runtime acts as. It is a setting, so that every branch runs on one machine.
enum class RuntimePlatform { Desktop, Android, MiniGame, Editor };
OSTREL_ENUM(RuntimePlatform, "Stagehost", Desktop, Android, MiniGame, Editor)

enum class Reachability { NotReachable, Carrier, LocalNetwork };
OSTREL_ENUM(Reachability, "Stagehost", NotReachable, Carrier, LocalNetwork)

/// The running game. Its texts and its platform may be read from any thread.
class Application {
  OSTREL_STATIC_CLASS(Application, "Stagehost")

 public:
  static const std::string& GetProductName();
  static const std::string& GetPackageId();
  static const std::string& GetVersion();

  static RuntimePlatform GetPlatform();
  static void SetPlatform(RuntimePlatform platform);
  static bool IsEditor() { return GetPlatform() == RuntimePlatform::Editor; }
  /// False before Engine::Start, and so in the build tools.
  static bool IsPlaying();

  // Absolute, and without a final "/".
  static const std::string& GetDataPath();          ///< the game folder
  static const std::string& GetPackedAssetsPath();  ///< its Packed/
  static const std::string& GetPersistentDataPath();
  static const std::string& GetTemporaryCachePath();

  static Reachability GetReachability();
  /// The machine is taken to be on a local network until told otherwise.
  static void SetReachability(Reachability reachability);

  /// 60 for a rate of 0 or less.
  static int GetTargetFrameRate();
  static void SetTargetFrameRate(int rate);

  static bool IsFocused();
  /// For the window and for replayed input. A change reaches the components.
  static void SetFocused(bool focused);
  static void SetPaused(bool paused);

  /// Opens the system's browser, without a shell. An address that starts with "-" is refused with
  /// a console error. A headless run only logs the address.
  static void OpenURL(std::string_view address);

  /// Takes effect after the frame. Safe in a signal handler.
  static void Quit();
  static bool IsQuitRequested();
};

/// The machine.
class Device {
  OSTREL_STATIC_CLASS(Device, "Stagehost")

 public:
  /// The same in every run on this machine, and tells nothing about it.
  static std::string GetUniqueId();
  static std::string GetName();
  static std::string GetModel();
  /// "Handheld" or "Desktop", by the platform.
  static std::string GetKind();
  static std::string GetOperatingSystem();
  static int GetMemoryMegabytes();
  /// From the locale, such as "zh_CN"; "en" when it names none.
  static std::string GetLanguage();
};

}  // namespace ostrel::engine
