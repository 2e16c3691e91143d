#include "sdk_infra/patch/patch_list.h"

#include "base/files.h"
#include "base/number.h"
#include "sdk_infra/log.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk_infra {
namespace {

/// Calls `each` with every line, as SplitLines cuts them, without copying any.
template <class Each>
void ForEachLine(std::string_view text, Each each) {
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    each(text.substr(0, end));
    if (end == text.npos) break;
    text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
  }
}

std::optional<PatchList::Line> ParseLine(std::string_view line, ListFormat format,
                                         std::string_view folder) {
  const std::vector<std::string_view> fields = SplitViews(line, "|");
  const size_t first = format == ListFormat::Prefixed ? 1 : 0;
  const bool isShort = fields.size() < first + 3;
  if (line.empty() || (isShort && format == ListFormat::Plain)) return std::nullopt;

  if (!isShort) {
    const std::optional<std::string> localPath =
        ConfinedPath(folder, TovinUtils::DealPath(fields[first + 1]));
    const std::optional<int64_t> size = TryParse<int64_t>(fields[first + 2]);
    if (localPath && size && *size >= 0) {
      return PatchList::Line{.md5 = fields[first], .name = fields[first + 1], .size = *size};
    }
  }
  SdkLog::e(fmt::format("list.settings 解析出错: {}", line));
  return std::nullopt;
}

}  // namespace

void CheckListLines(std::string_view text) {
  int64_t lines = 0;
  ForEachLine(text, [&](std::string_view) { ++lines; });
  if (lines > LIST_MAX_LINES) {
    Throw(ErrorKind::InvalidData,
          fmt::format("the list has {} lines, more than the {} allowed", lines, LIST_MAX_LINES));
  }
}

std::vector<DownloadBean> ParseList(std::string_view text, ListFormat format,
                                    std::string_view folder, std::string_view baseUrl) {
  std::vector<DownloadBean> beans;
  ForEachLine(text, [&](std::string_view line) {
    if (auto parsed = ParseLine(line, format, folder)) {
      beans.push_back(PatchList::Line2Bean(*parsed, folder, baseUrl));
    }
  });
  return beans;
}

BeansByName ByName(std::vector<DownloadBean> beans) {
  BeansByName table;
  for (DownloadBean& bean : beans) {
    DownloadBean& slot = table[bean.name];
    slot = std::move(bean);
  }
  return table;
}

PatchList::PatchList(std::string text, ListFormat format, std::string_view folder)
    : text_(std::make_shared<const std::string>(std::move(text))) {
  ForEachLine(*text_, [&](std::string_view text) {
    const std::optional<Line> line = ParseLine(text, format, folder);
    if (!line) return;
    const auto [place, isNew] = byName_.try_emplace(line->name, lines_.size());
    if (isNew) {
      lines_.push_back(*line);
    } else {
      lines_[place->second] = *line;
    }
  });
  lines_.shrink_to_fit();
}

const PatchList::Line* PatchList::Find(std::string_view name) const {
  const auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : &lines_[found->second];
}

DownloadBean PatchList::Line2Bean(const Line& line, std::string_view folder,
                                  std::string_view baseUrl) {
  const std::string path = TovinUtils::DealPath(line.name);
  return DownloadBean{.url = baseUrl.empty() ? "" : fmt::format("{}/{}", baseUrl, path),
                      .localPath = ConfinedPath(folder, path).value_or(""),
                      .md5 = std::string(line.md5),
                      .name = std::string(line.name),
                      .size = line.size};
}

std::optional<std::string> ReadList(const std::string& file, std::string_view shownAs) {
  try {
    if (files::Exists(file)) return files::ReadText(file);
    SdkLog::i(fmt::format("{} is not exist,so do not need download patch",
                          shownAs.empty() ? file : shownAs));
  } catch (const std::exception& error) {
    SdkLog::e(fmt::format("parseListSetting:{}", error.what()));
  }
  return std::nullopt;
}

std::optional<std::string> ReadDownloadedList(const std::string& file, std::string_view shownAs) {
  std::optional<std::string> text = ReadList(file, shownAs);
  try {
    if (text) CheckListLines(*text);
    return text;
  } catch (const std::exception& error) {
    SdkLog::e(fmt::format("parseListSetting:{}", error.what()));
    // A refused list leaves nothing of itself.
    try {
      files::Delete(file);
    } catch (const std::exception& failure) {
      SdkLog::e(failure.what());
    }
    return std::nullopt;
  }
}

bool HasItsSize(const DownloadBean& bean) {
  return files::Exists(bean.localPath) && files::Size(bean.localPath) == bean.size;
}

}  // namespace ostrel::sdk_infra
