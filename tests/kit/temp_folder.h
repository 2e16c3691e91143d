#pragma once

#include <string>
#include <string_view>

namespace ostrel::kit {

/// A new, empty folder that is removed with all it holds when the object dies.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  /// Absolute, without a final "/".
  const std::string& Path() const { return path_; }
  std::string Path(std::string_view relative) const;

  /// Creates the folders above the file too, and returns its path.
  std::string Write(std::string_view relative, std::string_view bytes) const;

 private:
  std::string path_;
};

}  // namespace ostrel::kit
