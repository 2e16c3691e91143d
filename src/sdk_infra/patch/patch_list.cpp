#include "sdk_infra/patch/patch_list.h"

#include "base/files.h"
#include "base/number.h"
#include "sdk_infra/log.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk_infra {
namespace {

std::optional<DownloadBean> Line2Bean(std::string_view line, ListFormat format,
                                      std::string_view folder, std::string_view baseUrl) {
  const std::vector<std::string_view> fields = SplitViews(line, "|");
  const size_t first = format == ListFormat::Prefixed ? 1 : 0;
  const bool isShort = fields.size() < first + 3;
  if (line.empty() || (isShort && format == ListFormat::Plain)) return std::nullopt;

  if (!isShort) {
    const std::string path = TovinUtils::DealPath(fields[first + 1]);
    const std::optional<std::string> localPath = ConfinedPath(folder, path);
    const std::optional<int64_t> size = TryParse<int64_t>(fields[first + 2]);
    if (localPath && size && *size >= 0) {
      return DownloadBean{.url = baseUrl.empty() ? "" : fmt::format("{}/{}", baseUrl, path),
                          .localPath = *localPath,
                          .md5 = std::string(fields[first]),
                          .name = std::string(fields[first + 1]),
                          .size = *size};
    }
  }
  SdkLog::e(fmt::format("list.settings 解析出错: {}", line));
  return std::nullopt;
}

}  // namespace

std::vector<DownloadBean> ParseList(std::string_view text, ListFormat format,
                                    std::string_view folder, std::string_view baseUrl) {
  std::vector<DownloadBean> beans;
  for (const std::string& line : SplitLines(text)) {
    if (auto bean = Line2Bean(line, format, folder, baseUrl)) beans.push_back(std::move(*bean));
  }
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

bool HasItsSize(const DownloadBean& bean) {
  return files::Exists(bean.localPath) && files::Size(bean.localPath) == bean.size;
}

}  // namespace ostrel::sdk_infra
