#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "core/names.h"
#include "reflect/object.h"

namespace ostrel::core {

/// A file or a folder, where a plain text would be taken for something else.
struct FileEntry {
  OSTREL_STRUCT(FileEntry, "Ostrel.Utils")

  std::string path;

  bool operator==(const FileEntry&) const = default;
};

struct FileUtils {
  // These log a failure and give nothing.
  static std::optional<std::string> ReadAllBytes(std::string_view file);
  static OptionalText ReadAllText(std::string_view file);
  static std::optional<std::vector<std::string>> ReadAllLines(std::string_view file);

  // These log a missing folder and give nothing. The pattern knows "*" and "?".
  static std::optional<std::vector<FileEntry>> GetFiles(std::string_view folder,
                                                        std::string_view pattern = "*",
                                                        files::Depth depth = files::Depth::TopOnly);
  static std::optional<std::vector<FileEntry>> GetDirs(std::string_view folder,
                                                       std::string_view pattern = "*");

  static void CreateDir(std::string_view folder) { files::CreateFolder(folder); }

  /// Creates the folder and replaces the file. A missing source is ignored.
  static void CopyFile(const FileEntry& source, std::string_view folder, std::string_view name);
  /// The same, but a missing source is a warning.
  static void CopyFile(std::string_view source, std::string_view folder, std::string_view name);
};

/// Digests as 32 lower-case hexadecimal digits.
class Md5Utils {
  OSTREL_STATIC_CLASS(Md5Utils, "Ostrel.Utils")

 public:
  /// Of a text or of bytes.
  static std::string GetMd5(std::string_view bytes);
  /// Nothing for a file whose name begins with ".".
  static OptionalText GetMd5(const FileEntry& file);
};

}  // namespace ostrel::core
