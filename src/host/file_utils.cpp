/*
 * Reads and writes text files through one replaceable implementation, held in a static slot. The
 * static calls fetch the implementation from the slot and forward to it: either the built-in one,
 * which works under the persistent data folder, or a script's table behind an adapter. Scripts
 * reach the slot through the type description, so it can change between two calls or during one.
 */
#include "host/file_utils.h"

#include "base/files.h"
#include "engine/device/application.h"
#include "engine/scene/console.h"
#include "lua/handles.h"
#include "reflect/type_builder.h"

namespace ostrel::host {
namespace {

struct ScriptedFileUtils final : lua::TableAdapter, IFileUtils {
  using Self = TableAdapter;
  using TableAdapter::TableAdapter;

  OptionalText ReadAllText(std::string_view relativePath) override {
    return table->Invoke<OptionalText>("ReadAllText", relativePath);
  }
  void WriteAllText(std::string_view relativePath, std::string_view text) override {
    table->Invoke("WriteAllText", relativePath, text);
  }
  bool Exists(std::string_view relativePath) override {
    return table->Invoke<bool>("Exists", relativePath);
  }
};

std::string FullPath(std::string_view relativePath) {
  return Application::GetPersistentDataPath() + "/" + std::string(relativePath);
}

/// A copy, since a script's implementation may replace itself.
Ref<IFileUtils> Implementation() { return FileUtils::fileUtils(); }

}  // namespace

// An unreadable file and an empty one give the same result, never nothing; Exists can tell a
// missing file from an empty one.
OptionalText StagehostFileUtils::ReadAllText(std::string_view relativePath) {
  const std::string file = FullPath(relativePath);
  try {
    std::string text = files::ReadText(file);
    Console::Log(file);
    return text;
  } catch (const Error& error) {
    Console::LogError("读取文件" + file + "异常," + error.what());
    return "";
  }
}

void StagehostFileUtils::WriteAllText(std::string_view relativePath, std::string_view text) {
  const std::string file = FullPath(relativePath);
  try {
    files::Write(file, text);
  } catch (const Error& error) {
    Console::LogError("写入文件" + file + "异常," + error.what());
  }
}

bool StagehostFileUtils::Exists(std::string_view relativePath) {
  return files::Exists(FullPath(relativePath));
}

Ref<IFileUtils>& FileUtils::fileUtils() {
  // Made with new and never deleted, so it stays usable while other statics are destroyed at exit.
  static auto& implementation = *new Ref<IFileUtils>(New<StagehostFileUtils>());
  // A slot that was set to none is empty and stays so. One whose script object has died tests
  // false without being empty, and gets the built-in implementation back.
  if (!implementation && !implementation.IsEmpty()) implementation = New<StagehostFileUtils>();
  return implementation;
}

OptionalText FileUtils::ReadAllText(std::string_view relativePath) {
  return fileUtils() ? Implementation()->ReadAllText(relativePath) : std::nullopt;
}

void FileUtils::WriteAllText(std::string_view relativePath, std::string_view text) {
  Implementation()->WriteAllText(relativePath, text);
}

bool FileUtils::Exists(std::string_view relativePath) {
  return Implementation()->Exists(relativePath);
}

void IFileUtils::Describe(TypeBuilder<IFileUtils>& type) {
  type.AdaptedBy<ScriptedFileUtils>()
      .Method("ReadAllText", &IFileUtils::ReadAllText)
      .Method("WriteAllText", &IFileUtils::WriteAllText)
      .Method("Exists", &IFileUtils::Exists);
}

void StagehostFileUtils::Describe(TypeBuilder<StagehostFileUtils>& type) {
  type.Implements<IFileUtils>().Constructor<>();
}

void FileUtils::Describe(TypeBuilder<FileUtils>& type) {
  // Described by the accessor itself, so a script's access also goes through the check for a dead
  // implementation.
  type.StaticField("fileUtils", &fileUtils)
      .StaticMethod("ReadAllText", &ReadAllText)
      .StaticMethod("WriteAllText", &WriteAllText)
      .StaticMethod("Exists", &Exists);
}

}  // namespace ostrel::host
