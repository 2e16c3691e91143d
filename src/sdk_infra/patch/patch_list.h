#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ordered_map.h"
#include "sdk_infra/http/download_task.h"

// The list files of the update flows, one file a line.
namespace ostrel::sdk_infra {

enum class ListFormat {
  Plain,     ///< md5|name|size
  Prefixed,  ///< anything|md5|name|size
};

/// A repeated name keeps its place and takes the later line.
using BeansByName = OrderedMap<std::string, DownloadBean>;

/// A line gives a file below `folder`, and its address below `baseUrl`. One that is malformed (a
/// negative size too), or whose name would leave the folder, is logged and skipped.
std::vector<DownloadBean> ParseList(std::string_view text, ListFormat format,
                                    std::string_view folder, std::string_view baseUrl = {});
BeansByName ByName(std::vector<DownloadBean> beans);

/// Nothing, and a line in the log, when the file is missing or cannot be read. The line about a
/// missing file names it as `shownAs`, or by its path.
std::optional<std::string> ReadList(const std::string& file, std::string_view shownAs = {});

/// Whether its file is there with exactly its size.
bool HasItsSize(const DownloadBean& bean);

}  // namespace ostrel::sdk_infra
