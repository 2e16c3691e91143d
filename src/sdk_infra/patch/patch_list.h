#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/ordered_map.h"
#include "sdk_infra/http/download_task.h"

// The list files of the update flows, one file a line.
namespace ostrel::sdk_infra {

enum class ListFormat {
  Plain,     ///< md5|name|size
  Prefixed,  ///< anything|md5|name|size
};

/// The most lines that a downloaded list may have, besides the byte bound of its download or its
/// archive. Real patches have a few thousand files; each line costs a stat and a record, so a list
/// past this is refused whole, before any of it is parsed, as a list that cannot be read is.
inline int64_t LIST_MAX_LINES = 100000;

/// Raises an InvalidData error when the text has more than LIST_MAX_LINES lines.
void CheckListLines(std::string_view text);

/// A repeated name keeps its place and takes the later line.
using BeansByName = OrderedMap<std::string, DownloadBean>;

/// A line gives a file below `folder`, and its address below `baseUrl`. One that is malformed (a
/// negative size too), or whose name would leave the folder, is logged and skipped.
std::vector<DownloadBean> ParseList(std::string_view text, ListFormat format,
                                    std::string_view folder, std::string_view baseUrl = {});
BeansByName ByName(std::vector<DownloadBean> beans);

/// A list held as its text, with each line's fields as views into it, so that it costs little more
/// than the text; DownloadBeans are made only for the lines that are wanted. Its lines are those
/// that ParseList keeps, a repeated name keeping its place and taking the later line. It may be
/// made and read on any thread.
class PatchList {
 public:
  struct Line {
    std::string_view md5;
    std::string_view name;
    int64_t size = 0;
  };

  PatchList() = default;
  PatchList(std::string text, ListFormat format, std::string_view folder);

  const std::string& Text() const { return *text_; }
  const std::vector<Line>& Lines() const { return lines_; }
  const Line* Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }

  /// Without an address when `baseUrl` is empty.
  static DownloadBean Line2Bean(const Line& line, std::string_view folder,
                                std::string_view baseUrl = {});

 private:
  // Shared, so that the views stay where they point when the list moves.
  std::shared_ptr<const std::string> text_ = std::make_shared<const std::string>();
  std::vector<Line> lines_;
  std::unordered_map<std::string_view, size_t> byName_;
};

/// Nothing, and a line in the log, when the file is missing or cannot be read. The line about a
/// missing file names it as `shownAs`, or by its path.
std::optional<std::string> ReadList(const std::string& file, std::string_view shownAs = {});

/// ReadList of a list from a server: one past LIST_MAX_LINES is logged and read as nothing too.
std::optional<std::string> ReadDownloadedList(const std::string& file, std::string_view shownAs);

/// Whether its file is there with exactly its size.
bool HasItsSize(const DownloadBean& bean);

}  // namespace ostrel::sdk_infra
