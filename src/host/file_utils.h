#pragma once

#include <string>
#include <string_view>

#include "base/text.h"
#include "reflect/object.h"

namespace ostrel::host {

/// Text files by relative paths; a script's table can serve as this.
class IFileUtils {
  OSTREL_INTERFACE(IFileUtils, "")

 public:
  virtual OptionalText ReadAllText(std::string_view relativePath) = 0;
  virtual void WriteAllText(std::string_view relativePath, std::string_view text) = 0;
  virtual bool Exists(std::string_view relativePath) = 0;
};

/// The files of the persistent data folder. A failure is only logged, and reads as the empty text.
/// Paths are joined as they are, and no folder is created.
class StagehostFileUtils final : public Object, public IFileUtils {
  OSTREL_CLASS(StagehostFileUtils, Object, "")

 public:
  OptionalText ReadAllText(std::string_view relativePath) override;
  void WriteAllText(std::string_view relativePath, std::string_view text) override;
  bool Exists(std::string_view relativePath) override;
};

/// The game's own text files, through an implementation that can be replaced. Without one, a read
/// gives nothing and the rest is an error. Main thread only.
class FileUtils {
  OSTREL_STATIC_CLASS(FileUtils, "OstrelLua")

 public:
  /// A StagehostFileUtils at first, and again once the interpreter of a script's has gone.
  static Ref<IFileUtils>& fileUtils();

  static OptionalText ReadAllText(std::string_view relativePath);
  static void WriteAllText(std::string_view relativePath, std::string_view text);
  static bool Exists(std::string_view relativePath);
};

}  // namespace ostrel::host
