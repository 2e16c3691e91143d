#include "sdk_infra/patch/game_patch_sdk.h"

#include "base/files.h"
#include "engine/device/application.h"
#include "engine/device/preferences.h"
#include "engine/scene/console.h"
#include "sdk_infra/http/network.h"
#include "sdk_infra/log.h"
#include "sdk_infra/patch/patch_folder.h"
#include "sdk_infra/patch/patch_list.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk_infra {
namespace {

constexpr const char* kBackupName = "list-setting-backup.txt";

std::string BackupPath() { return PatchFolder::Path() + kBackupName; }

}  // namespace

GamePatchSDK& GamePatchSDK::GetInstance() {
  static auto& instance = *new GamePatchSDK;
  return instance;
}

void GamePatchSDK::GetGamePatchInfo(const std::string& url) {
  Query(
      url, std::bind_front(&GamePatchSDK::ChooseVersion, this),
      [this] { return source_.GetGameResListUrl(); }, "list-setting.txt",
      std::bind_front(&GamePatchSDK::OnList, this));
}

void GamePatchSDK::ChooseVersion(const Json& data) {
  const Json& servers = data.At("hot_update_url");
  // Every match counts, and so the last one wins.
  for (const Json& entry : data.At("hot_update_list").Items()) {
    const std::string main = entry.At("main").Text();
    if (main != Application::GetVersion()) continue;
    const std::string sub = entry.At("sub").Text();
    SdkLog::i("find cur version hot update   main:" + main + " sub:" + sub);
    if (source_.Init(servers, sub) && patch_records::IsOfAnotherAppVersion("GamePatchCache")) {
      patch_records::ClearPatches();
      patch_records::ClearZips();
    }
  }
}

void GamePatchSDK::OnList(const ContentSource& source, const std::string& file) {
  SdkLog::w(file);
  struct Found {
    std::string digest;
    std::string text;
    std::vector<DownloadBean> needed = {};
  };
  const auto work = [file, isModified = LIST_FILE_MODIFY,
                     stored = Preferences::GetString(PatchFolder::LIST_FILE_MD5_TAG),
                     baseUrl = source.GetGameResUrl(), folder = PatchFolder::Path()] {
    Found found{TovinUtils::GetMD5HashFromFile(file),
                ReadDownloadedList(file, "list.setting").value_or("")};
    found.needed =
        GetNeedDownloadPatch(ParseList(found.text, ListFormat::Prefixed, folder, baseUrl),
                             isModified || found.digest != stored, folder);
    return found;
  };
  const auto then = [this, hotVer = source.GetHotVer()](const Found& found) {
    LIST_FILE_MODIFY |= patch_records::RememberDigest(PatchFolder::LIST_FILE_MD5_TAG, found.digest);
    patch_records::RememberAppVersion();
    requireDownloadBeans = found.needed;
    hotVer_ = hotVer;
    listText_ = found.text;
    Notify(&GamePatchListener::OnGetGamePatchInfoSuc, PatchFolder::Path(),
           TotalSizeOf(requireDownloadBeans));
  };
  lane_.WorkThenAnswer(work, then, [this](const std::string& error) { FailList(error); });
}

std::vector<DownloadBean> GamePatchSDK::GetNeedDownloadPatch(
    const std::vector<DownloadBean>& listed, bool isModified, const std::string& folder) {
  const BeansByName backup =
      ByName(ParseList(ReadList(folder + kBackupName).value_or(""), ListFormat::Prefixed, folder));
  std::vector<DownloadBean> needed, changed;
  for (const DownloadBean& bean : listed) {
    if (!HasItsSize(bean)) {
      const bool exists = files::Exists(bean.localPath);
      if (exists && (isModified || files::Size(bean.localPath) > bean.size)) {
        files::Delete(bean.localPath);
      }
      needed.push_back(bean);
    } else if (const DownloadBean* old = backup.Find(bean.name); old && old->md5 != bean.md5) {
      Console::Log(bean.name + " MD5改变，添加进入下载列表");
      files::Delete(bean.localPath);
      changed.push_back(bean);
    }
  }
  needed.insert(needed.end(), changed.begin(), changed.end());
  return needed;
}

void GamePatchSDK::StartHotUpdate() {
  if (!MayStart(!requireDownloadBeans.empty())) return;
  const auto onSuccess = [this, hotVer = hotVer_, listText = listText_](const std::string&) {
    Conclude([&] {
      patch_records::SaveHotVersion(hotVer);
      files::ReplaceAtomically(BackupPath(), listText);
    });
  };
  const auto onProgress = [this](int64_t downloaded, int64_t total, int64_t speed) {
    Notify(&GamePatchListener::OnDownloadGamePatching, downloaded, total, speed);
  };
  const auto onError = [this](const std::string& message) { FailDownload(message); };
  TovinNetwork::Instance()->MultiDownload(
      std::make_shared<DownloadTask>("", requireDownloadBeans, onSuccess, onProgress, onError));
}

}  // namespace ostrel::sdk_infra
