#pragma once

#include <string>
#include <string_view>

#include "reflect/object.h"

namespace ostrel::devtools {

/// Dump files for scripts, beside the data folder: one holds a compressed dump, or text lines.
/// File errors reach the caller.
class WriteLog {
  OSTREL_STATIC_CLASS(WriteLog, "")

 public:
  /// The file is the data folder + "/../" + this + ".txt".
  static inline std::string LogFileName = "Log";

  static std::string LogFilePath();
  /// Replaces the whole file with one zlib stream of the bytes.
  static void write(std::string_view bytes);
  /// Appends the text and a line feed, creating the file if needed.
  static void writeStr(std::string_view text);

  static std::string zipData(std::string_view bytes) { return Compress(bytes, false); }
  /// A bad or truncated stream is an InvalidData error.
  static std::string unzipData(std::string_view bytes) { return Decompress(bytes, false); }

  /// The buffered forms reuse one writer each; they are not for concurrent use.
  static std::string Compress(std::string_view bytes, bool isBuffer);
  static std::string Compress(std::string_view bytes, int offset, int size, bool isBuffer);
  static std::string Decompress(std::string_view bytes, bool isBuffer);
  static std::string Decompress(std::string_view bytes, int offset, int size, bool isBuffer);
};

/// Text dumps in the data folder, one file per name, each write a line.
class WriteText {
  OSTREL_STATIC_CLASS(WriteText, "")

 public:
  /// With `isPBData`, a printed message is squeezed into one line between two empty ones.
  static void wirte(std::string_view txtName, std::string_view txt, bool isPBData);

  /// What `isPBData` does to the text.
  static std::string SqueezeMessage(std::string txt);
};

}  // namespace ostrel::devtools
