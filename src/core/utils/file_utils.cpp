#include "core/utils/file_utils.h"

#include "base/crypto.h"
#include "core/log/log.h"
#include "reflect/type_builder.h"

namespace ostrel::core {
namespace {

template <class Read>
auto LoggingFailure(const char* message, Read read) -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const std::exception& error) {
    Log::Error(message, error);
    return std::nullopt;
  }
}

template <class List>
std::optional<std::vector<FileEntry>> EntriesOf(std::string_view folder, List list) {
  if (!files::FolderExists(folder)) {
    Log::Error("文件夹不存在", folder);
    return std::nullopt;
  }
  std::vector<FileEntry> entries;
  for (std::string& path : list()) entries.push_back({std::move(path)});
  return entries;
}

}  // namespace

void FileEntry::Describe(TypeBuilder<FileEntry>& type) {
  type.Constructor<std::string>().Field("path", &FileEntry::path);
}

std::optional<std::string> FileUtils::ReadAllBytes(std::string_view file) {
  return LoggingFailure("ReadAllBytes error", [=] { return files::ReadBytes(file); });
}

OptionalText FileUtils::ReadAllText(std::string_view file) {
  return LoggingFailure("ReadAllText error", [=] { return files::ReadText(file); });
}

std::optional<std::vector<std::string>> FileUtils::ReadAllLines(std::string_view file) {
  return LoggingFailure("ReadAllLines error", [=] { return SplitLines(files::ReadText(file)); });
}

std::optional<std::vector<FileEntry>> FileUtils::GetFiles(std::string_view folder,
                                                          std::string_view pattern,
                                                          files::Depth depth) {
  return EntriesOf(folder, [=] { return files::List(folder, depth, pattern); });
}

std::optional<std::vector<FileEntry>> FileUtils::GetDirs(std::string_view folder,
                                                         std::string_view pattern) {
  return EntriesOf(folder,
                   [=] { return files::ListFolders(folder, files::Depth::TopOnly, pattern); });
}

void FileUtils::CopyFile(const FileEntry& source, std::string_view folder, std::string_view name) {
  if (!files::Exists(source.path)) return;
  CreateDir(folder);
  files::Copy(source.path, fmt::format("{}/{}", folder, name));
}

void FileUtils::CopyFile(std::string_view source, std::string_view folder, std::string_view name) {
  if (!files::Exists(source)) return Log::Warning("源文件不存在", source);
  CopyFile(FileEntry{std::string(source)}, folder, name);
}

std::string Md5Utils::GetMd5(std::string_view bytes) { return Md5Hex(bytes); }

OptionalText Md5Utils::GetMd5(const FileEntry& file) {
  if (path::FileName(file.path).starts_with('.')) return std::nullopt;
  return FileMd5Hex(file.path);
}

void Md5Utils::Describe(TypeBuilder<Md5Utils>& type) {
  type.StaticMethod("GetMd5", Overload<std::string_view>(&GetMd5))
      .StaticMethod("GetMd5", Overload<const FileEntry&>(&GetMd5));
}

}  // namespace ostrel::core
