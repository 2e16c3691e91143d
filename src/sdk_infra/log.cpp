/*
 * Writes the SDK's log lines to the console, to a file for each hour, or to both, and masks
 * private values in texts. Write drops what the switch holds back, then stamps, colours and stores
 * a line under one lock, so lines from several threads stay whole and in order. It does not mask
 * by itself: callers pass a text through MaskSecrets first.
 */
#include "sdk_infra/log.h"

#include <mutex>

#include "base/clock.h"
#include "base/files.h"
#include "base/pattern.h"
#include "base/text.h"
#include "engine/device/application.h"
#include "engine/scene/console.h"

namespace ostrel::sdk_infra {
namespace {

const char* ColorOf(SdkLog::LogType type) {
  switch (type) {
    case SdkLog::LogType::Trace:
      return "green";
    case SdkLog::LogType::Warn:
      return "yellow";
    case SdkLog::LogType::Error:
    case SdkLog::LogType::Fatal:
      return "#ff0000";
    default:
      return "#ffffff";
  }
}

template <class Action>
void ReportFailure(std::string_view heading, Action action) {
  // Reports to Console directly, not through SdkLog: Write still holds its lock here, and
  // std::mutex cannot be locked again by its holder.
  try {
    action();
  } catch (const Error& error) {
    Console::Log(fmt::format("{}\n{}\n{}", heading, error.what(), error.StackText()));
  }
}

void AppendToFile(const std::string& file, const std::string& line) {
  ReportFailure("Create Directory Failured", [&] { files::CreateFolderOf(file); });
  // Only a new file gets the UTF-8 byte order mark, so each hour's file starts with one. Write's
  // lock keeps two threads from both finding the file absent.
  ReportFailure("Write Log Failured",
                [&] { files::Append(file, files::Exists(file) ? line : "\xEF\xBB\xBF" + line); });
}

}  // namespace

std::string SdkLog::LogFilePath() {
  return fmt::format("{}/Log/{}.txt", Application::GetDataPath(),
                     DateTime::Now().Format("yyyyMMddHH"));
}

void SdkLog::Write(Entry log, LogType type, LogDevice device) {
  if (type != LogType::Error && !enable) return;
  if (log.error) return Console::Log(FullText(*log.error));

  // Never freed, so that a log call during static destruction still finds its mutex.
  static auto& lockObj = *new std::mutex;
  const std::lock_guard lock(lockObj);
  const std::string line =
      fmt::format("[{}] {}\r\n", DateTime::Now().Format("yyyy-MM-dd HH:mm:ss"), log.text);
  if (device != LogDevice::File) {
    Console::Log(fmt::format("{}<color={}>{}</color>", TOVIN_SDK_TAG, ColorOf(type), line));
  }
  if (device != LogDevice::Console) AppendToFile(LogFilePath(), line);
}

std::string MaskSecrets(std::string_view text) {
  // JSON may spell an ampersand as an escape, and may hold JSON as a text.
  static const Pattern inQuery(R"re(((?:[?&]|\\u0026)(?:tovin_|login_)?token=)[^&"\s]*+)re");
  // Turns "token":"abc" into "token":"***". In JSON held as a text, the value starts with a
  // backslash, so the second branch takes it up to the next comma or brace.
  static const Pattern inJson(R"re(("(?:tovin_|login_)?token\\*+"\s*+:\s*+))re"
                              R"re((?:"(?:[^"\\]++|\\.)*+"?|[^,}]*+))re");
  static const Pattern identity(R"(([?&](?:card_id|name|sign)=)[^&]*+)");

  std::string masked(text);
  if (Contains(masked, "token")) {
    masked = inJson.Replace(inQuery.Replace(masked, "$1***"), "$1\"***\"");
  }
  // Without card_id= the name and sign of an address stay readable.
  return Contains(masked, "card_id=") ? identity.Replace(masked, "$1***") : masked;
}

}  // namespace ostrel::sdk_infra
