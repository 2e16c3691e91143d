#include "sdk_infra/patch/game_zip_sdk.h"

#include "base/files.h"
#include "engine/device/preferences.h"
#include "engine/scene/console.h"
#include "sdk_infra/http/network.h"
#include "sdk_infra/log.h"
#include "sdk_infra/patch/patch_folder.h"
#include "sdk_infra/patch/patch_list.h"
#include "sdk_infra/patch/zip_helper.h"
#include "sdk_infra/text/text_code.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk_infra {
namespace {

using Events = GameZipListener;

std::string ListPath() { return PatchFolder::Path() + "zip_list_setting.txt"; }
std::string UnpackedRecord() { return Preferences::GetString(PatchFolder::DECOMPRESSED_FILES_TAG); }

/// The main flow's list zip counts too.
std::vector<std::string> ArchivesToUnpack() {
  const std::vector<std::string> unpacked = Split(UnpackedRecord(), "|");
  std::vector<std::string> archives = files::List(PatchFolder::GetCacheDir());
  std::erase_if(archives, [&](const std::string& file) {
    return !ToLower(file).ends_with(".zip") || TovinUtils::isIn(unpacked, path::FileName(file));
  });
  return archives;
}

}  // namespace

GameZipSDK& GameZipSDK::GetInstance() {
  static auto& instance = *new GameZipSDK;
  return instance;
}

void GameZipSDK::GetGameZipInfo(const std::string& url, const std::string& version) {
  const auto read = [this, version](const Json& data) {
    SdkLog::i("OnInnerGetGameZipInfoSuc " + MaskSecrets(data.Dump()));
    if (source_.Init(data.At("hot_update_url"), version) &&
        patch_records::IsOfAnotherAppVersion("GameZipCache")) {
      patch_records::ClearZips();
    }
    return true;
  };
  const UpdateQuery query{read, [this] { FetchList(); },
                          std::bind_front(&GameZipSDK::FailInfo, this),
                          TovinTextCode::GET_GAME_ZIP_UPDATE_INFO_FAILED};
  query.Send(url);
}

void GameZipSDK::FetchList() {
  if (!source_.IsInit()) return Notify(&Events::OnGameZipGetInfoSuc, PatchFolder::GetCacheDir(), 0);
  const auto onFetched = [this](const std::string& file) {
    if (!Guarded([&] { OnList(file); })) FailInfo(TovinTextCode::GET_GAME_ZIP_UPDATE_INFO_FAILED);
  };
  TovinNetwork::Instance()->DoDownload(source_.GetGameResListUrl(), ListPath(), {}, onFetched,
                                       std::bind_front(&GameZipSDK::FailInfo, this));
}

void GameZipSDK::OnList(const std::string& file) {
  SdkLog::i("OnDownloadListSettingSuc " + file);
  struct Found {
    std::string digest;
    std::optional<Beans> listed = {};
    Beans needed = {};
  };
  const auto work = [file, stored = Preferences::GetString(PatchFolder::kZipListMd5Key),
                     isModified = LIST_FILE_MODIFY,
                     isDownloading = TovinNetwork::Instance()->IsDownloading(), list = ListPath(),
                     folder = PatchFolder::Path(), baseUrl = source_.GetGameResUrl()] {
    Found found{TovinUtils::GetMD5HashFromFile(file)};
    found.listed = ParseListSetting(list, folder, baseUrl);
    if (found.listed) {
      const bool deletesStale = (isModified || found.digest != stored) && !isDownloading;
      found.needed = GetNeedDownloadZip(*found.listed, deletesStale);
    }
    return found;
  };
  const auto then = [this](const Found& found) {
    const auto report = [&] {
      if (patch_records::RememberDigest(PatchFolder::kZipListMd5Key, found.digest)) {
        LIST_FILE_MODIFY = true;
        // The digest names no archive, and unlike the empty text says that a list has been seen.
        Preferences::SetString(PatchFolder::DECOMPRESSED_FILES_TAG, found.digest);
      }
      patch_records::RememberAppVersion();
      if (!found.listed) return FailInfo("list.setting 文件错误");
      int64_t total = TotalSizeOf(found.needed);
      SdkLog::i(fmt::format("需下载zip包大小={}  存储路径：{}", total, PatchFolder::Path()));
      // A game that saw 0 would skip the start, and with it the unpacking.
      if (total == 0 && !UnpackedRecord().empty() && !ArchivesToUnpack().empty()) {
        total = TotalSizeOf(*found.listed);
      }
      Notify(&Events::OnGameZipGetInfoSuc, PatchFolder::Path(), total);
    };
    if (!Guarded(report)) FailInfo(TovinTextCode::GET_GAME_ZIP_UPDATE_INFO_FAILED);
  };
  lane_.WorkThenAnswer(work, then, [this](const std::string& error) {
    SdkLog::e(error);
    FailInfo(TovinTextCode::GET_GAME_ZIP_UPDATE_INFO_FAILED);
  });
}

std::optional<GameZipSDK::Beans> GameZipSDK::ParseListSetting(const std::string& list,
                                                              const std::string& folder,
                                                              const std::string& baseUrl) {
  const OptionalText text = ReadDownloadedList(list, "list.setting");
  if (!text) return std::nullopt;
  return ParseList(*text, ListFormat::Prefixed, folder, baseUrl);
}

GameZipSDK::Beans GameZipSDK::GetNeedDownloadZip(Beans listed, bool deletesStale) {
  std::erase_if(listed, HasItsSize);
  if (deletesStale) {
    for (const DownloadBean& bean : listed) Guarded([&] { files::Delete(bean.localPath); });
  }
  return listed;
}

void GameZipSDK::StartDownloadZip() {
  if (!source_.IsInit()) return FailDownload("未获取大小包信息");
  const auto work =
      [list = ListPath(), folder = PatchFolder::Path(), baseUrl = source_.GetGameResUrl(),
       deletesStale = LIST_FILE_MODIFY && !TovinNetwork::Instance()->IsDownloading()] {
        std::optional<Beans> listed = ParseListSetting(list, folder, baseUrl);
        return listed ? std::optional(GetNeedDownloadZip(std::move(*listed), deletesStale))
                      : std::nullopt;
      };
  const auto then = [this](const std::optional<Beans>& needDownloadBeans) {
    if (!needDownloadBeans) return FailDownload("解析文件异常");
    if (needDownloadBeans->empty()) return OnDownloaded();
    const auto onProgress = [this](int64_t downloaded, int64_t total, int64_t speed) {
      Notify(&Events::OnGameZipDownloading, downloaded, total, speed);
    };
    TovinNetwork::Instance()->MultiDownload(std::make_shared<DownloadTask>(
        "", *needDownloadBeans, [this](const std::string&) { OnDownloaded(); }, onProgress,
        std::bind_front(&GameZipSDK::FailDownload, this)));
  };
  lane_.WorkThenAnswer(work, then, [this](const std::string& error) { FailDownload(error); });
}

void GameZipSDK::OnDownloaded() {
  Notify(&Events::OnGameZipDownloadSuc, PatchFolder::Path());
  DoUnZip();
}

void GameZipSDK::DoUnZip() {
  Notify(&Events::OnResStartDecompress);
  std::vector<std::string> archives = ArchivesToUnpack();
  if (archives.empty()) {
    SdkLog::i("没有文件需要解压");
    return Notify(&Events::OnResDecompressSuc, PatchFolder::Path());
  }
  TovinZipHelper::Instance()->UnZipFiles(
      std::move(archives), false,
      [this](int64_t done, int64_t total) { Notify(&Events::OnResDecompressIng, done, total); },
      [this](const std::string& path) { Notify(&Events::OnResDecompressSuc, path); },
      [this](const std::string& message) { Notify(&Events::OnResDecompressFail, message); });
}

void GameZipSDK::FailInfo(const std::string& msg) const {
  SdkLog::i("get GameRes info failed " + msg);
  Notify(&Events::OnGameZipGetInfoFail, msg);
}

void GameZipSDK::FailDownload(const std::string& msg) const {
  SdkLog::i("download GameRes zip failed " + msg);
  Notify(&Events::OnGameZipDownloadFail, msg);
}

}  // namespace ostrel::sdk_infra
