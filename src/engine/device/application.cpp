#include "engine/device/application.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "base/crypto.h"
#include "base/files.h"
#include "base/text.h"
#include "engine/engine.h"
#include "engine/scene/console.h"
#include "engine/scene/frame.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

std::atomic<RuntimePlatform> currentPlatform = RuntimePlatform::Desktop;
std::atomic<Reachability> currentReachability = Reachability::LocalNetwork;
std::atomic<bool> quitRequested = false;
int targetFrameRate = 60;
bool hasFocus = true;
bool isPaused = false;

/// The first line of a file that describes the machine, or nothing.
std::string MachineFact(std::string_view file) {
  try {
    File source(file, File::Mode::Read);
    char start[256];
    const std::string_view text(start, source.Read(start));
    return std::string(Trim(text.substr(0, text.find('\n'))));
  } catch (const Error&) {
    return {};
  }
}

utsname Kernel() {
  utsname names{};
  uname(&names);
  return names;
}

}  // namespace

const std::string& Application::GetProductName() { return Engine::Settings().game.productName; }
const std::string& Application::GetPackageId() { return Engine::Settings().game.packageId; }
const std::string& Application::GetVersion() { return Engine::Settings().game.version; }
const std::string& Application::GetDataPath() { return Engine::Settings().gameFolder; }
const std::string& Application::GetPersistentDataPath() { return Engine::Settings().dataFolder; }

const std::string& Application::GetPackedAssetsPath() {
  static const std::string& folder = *new std::string(GetDataPath() + "/Packed");
  return folder;
}

const std::string& Application::GetTemporaryCachePath() {
  static const std::string& folder = *new std::string(GetPersistentDataPath() + "/TemporaryCache");
  files::CreateFolder(folder);
  return folder;
}

RuntimePlatform Application::GetPlatform() { return currentPlatform; }
void Application::SetPlatform(RuntimePlatform platform) { currentPlatform = platform; }
Reachability Application::GetReachability() { return currentReachability; }
void Application::SetReachability(Reachability reachability) { currentReachability = reachability; }
int Application::GetTargetFrameRate() { return targetFrameRate; }
void Application::SetTargetFrameRate(int rate) { targetFrameRate = rate > 0 ? rate : 60; }
bool Application::IsFocused() { return hasFocus; }

void Application::SetFocused(bool focused) {
  if (std::exchange(hasFocus, focused) != focused) Frame::NotifyFocus(focused);
}

void Application::SetPaused(bool paused) {
  if (std::exchange(isPaused, paused) != paused) Frame::NotifyPause(paused);
}

void Application::OpenURL(std::string_view address) {
  std::string argument(address);
  // The query may hold a token.
  const std::string shown = argument.substr(0, argument.find('?'));
  if (address.empty() || address.starts_with('-')) {
    return Console::LogError("Refusing to open the address \"" + shown + "\".");
  }
  if (Engine::Settings().headless) return Console::Log("Open in the browser: " + shown);
  char opener[] = "xdg-open";
  char* arguments[] = {opener, argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, opener, nullptr, nullptr, arguments, environ) != 0) {
    return Console::LogError("Cannot open a browser: xdg-open is missing.");
  }
  // It may last as long as the browser does, and touches nothing of ours.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
}

void Application::Quit() { quitRequested = true; }
bool Application::IsQuitRequested() { return quitRequested; }

void Application::Describe(TypeBuilder<Application>& type) {
  type.StaticProperty("productName", &GetProductName)
      .StaticProperty("packageId", &GetPackageId)
      .StaticProperty("version", &GetVersion)
      .StaticProperty("platform", &GetPlatform)
      .StaticProperty("isEditor", &IsEditor)
      .StaticProperty("isPlaying", &IsPlaying)
      .StaticProperty("isFocused", &IsFocused)
      .StaticProperty("dataPath", &GetDataPath)
      .StaticProperty("packedAssetsPath", &GetPackedAssetsPath)
      .StaticProperty("persistentDataPath", &GetPersistentDataPath)
      .StaticProperty("temporaryCachePath", &GetTemporaryCachePath)
      .StaticProperty("reachability", &GetReachability)
      .StaticProperty("targetFrameRate", &GetTargetFrameRate, &SetTargetFrameRate)
      .StaticMethod("OpenURL", &OpenURL)
      .StaticMethod("Quit", &Quit);
}

std::string Device::GetUniqueId() {
  const std::string machine = MachineFact("/etc/machine-id");
  return Md5Hex(Application::GetPackageId() + ":" + (machine.empty() ? GetName() : machine));
}

std::string Device::GetName() { return Kernel().nodename; }

std::string Device::GetModel() {
  const std::string product = MachineFact("/sys/class/dmi/id/product_name");
  return product.empty() ? Kernel().machine : product;
}

std::string Device::GetKind() {
  const RuntimePlatform platform = Application::GetPlatform();
  const bool inHand = platform == RuntimePlatform::Android || platform == RuntimePlatform::MiniGame;
  return inHand ? "Handheld" : "Desktop";
}

std::string Device::GetOperatingSystem() {
  return fmt::format("{} {}", +Kernel().sysname, +Kernel().release);
}

int Device::GetMemoryMegabytes() {
  return static_cast<int>(sysconf(_SC_PHYS_PAGES) * sysconf(_SC_PAGESIZE) >> 20);
}

std::string Device::GetLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    const std::string language(value, std::strcspn(value, ".@"));
    return language == "C" || language == "POSIX" ? "en" : language;
  }
  return "en";
}

void Device::Describe(TypeBuilder<Device>& type) {
  type.StaticProperty("uniqueId", &GetUniqueId)
      .StaticProperty("name", &GetName)
      .StaticProperty("model", &GetModel)
      .StaticProperty("kind", &GetKind)
      .StaticProperty("operatingSystem", &GetOperatingSystem)
      .StaticProperty("memoryMegabytes", &GetMemoryMegabytes)
      .StaticProperty("language", &GetLanguage);
}

}  // namespace ostrel::engine
