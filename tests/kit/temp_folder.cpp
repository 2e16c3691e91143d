#include "kit/temp_folder.h"

#include <cstdlib>
#include <filesystem>

#include "base/files.h"

namespace ostrel::kit {

TempFolder::TempFolder() : path_(std::filesystem::temp_directory_path() / "ostrel-test-XXXXXX") {
  if (!::mkdtemp(path_.data())) Throw(ErrorKind::Io, "cannot create " + path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Path(std::string_view relative) const {
  return path::Combine(path_, relative);
}

std::string TempFolder::Write(std::string_view relative, std::string_view bytes) const {
  std::string file = Path(relative);
  files::CreateFolderOf(file);
  files::Write(file, bytes);
  return file;
}

}  // namespace ostrel::kit
