#include "sdk_infra/patch/game_patch_sdk2.h"

#include "base/files.h"
#include "engine/device/application.h"
#include "engine/device/preferences.h"
#include "engine/scene/console.h"
#include "sdk_infra/http/network.h"
#include "sdk_infra/log.h"
#include "sdk_infra/panels/panels.h"
#include "sdk_infra/patch/patch_folder.h"
#include "sdk_infra/patch/zip_helper.h"
#include "sdk_infra/text/text_code.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk_infra {
namespace {

using Events = GamePatchListener2;

/// The completion marks: a finished file's digest, under its bare name.
struct DBUtl {
  static void insert(const std::string& key, const std::string& value) {
    Preferences::SetString(key, value);
    Preferences::Save();
  }
  static std::string query(const std::string& key) { return Preferences::GetString(key); }
  static void delete_(const std::string& key) { Preferences::DeleteKey(key); }
};

std::string BackupPath() { return PatchFolder::Path() + "list-setting-backup"; }

BeansByName ParseText(std::string_view text, std::string_view baseUrl = {}) {
  return ByName(ParseList(text, ListFormat::Plain, PatchFolder::Path(), baseUrl));
}

BeansByName ReadBackup() { return ParseText(ReadList(BackupPath()).value_or("")); }

/// Marks and backup entries of files that have gone would vouch for their partial successors.
void ForgetAsPresent(const std::vector<DownloadBean>& needed, BeansByName backup) {
  bool hadMark = false;
  bool hadEntry = false;
  for (const DownloadBean& bean : needed) {
    hadEntry |= backup.Remove(bean.name);
    if (DBUtl::query(bean.name).empty()) continue;
    DBUtl::delete_(bean.name);
    hadMark = true;
  }
  if (hadMark) Preferences::Save();
  if (!hadEntry) return;
  std::string text;
  for (const auto& [name, bean] : backup)
    text += fmt::format("{}|{}|{}\n", bean.md5, name, bean.size);
  files::ReplaceAtomically(BackupPath(), text);
}

std::vector<DownloadBean> GetDownloadBeans(const BeansByName& web, const BeansByName& backup,
                                           const BeansByName& packed) {
  std::vector<DownloadBean> needed;
  for (const auto& [name, bean] : web) {
    const bool wasFetched = backup.Contains(name) || !DBUtl::query(name).empty();
    if (packed.Contains(name) || (wasFetched && files::Exists(bean.localPath))) continue;
    needed.push_back(bean);
  }
  return needed;
}

}  // namespace

GamePatchSDK2& GamePatchSDK2::GetInstance() {
  static auto& instance = *new GamePatchSDK2;
  return instance;
}

void GamePatchSDK2::GetGamePatchInfo(const std::string& url) {
  const auto listUrl = [this] {
    return TovinUtils::Join(source_.GetBaseCdn(),
                            {"listsetting", source_.GetHotVer(), "listsetting.zip"});
  };
  Query(url, std::bind_front(&GamePatchSDK2::ChooseVersion, this), listUrl, "listsetting.zip",
        std::bind_front(&GamePatchSDK2::UnpackList, this));
}

void GamePatchSDK2::ChooseVersion(const Json& data) {
  const Json& servers = data.At("hot_update_url");
  for (const Json& entry : data.At("hot_update_list").Items()) {
    // The service offers only what suits this app, so "main" takes no part in the choice.
    const std::string sub = entry.At("sub").Text();
    SdkLog::i("find cur version hot update   main:" + entry.At("main").Text() + " sub:" + sub);
    if (!sub.empty()) return void(source_.Init(servers, sub));
  }
}

void GamePatchSDK2::UnpackList(const ContentSource& source, const std::string& zip) {
  if (patch_records::RememberDigest(PatchFolder::LIST_FILE_MD5_TAG, zip)) Preferences::Save();
  const auto onUnpacked = [this, source](const std::string&) { CompareWithPacked(source); };
  // Games go on with what they have after a bad list, so it counts as "nothing to do".
  const auto onFault = [this, zip](const std::string&) {
    Guarded([&] { files::Delete(zip); });  // a refused archive must not stay on the disk
    SdkLog::w("listsetting.zip unzip failed");
    TovinTips::Toast(TovinTextCode::CONGIF_FILE_DOWNLOAD_ERROR);
    Notify(&Events::OnGetGamePatchInfoSuc, PatchFolder::Path(), 0);
  };
  TovinZipHelper::Instance()->UnZipFiles({zip}, false, {}, onUnpacked, onFault,
                                         TovinZipHelper::LIST_LIMITS);
}

void GamePatchSDK2::CompareWithPacked(const ContentSource& source) {
  const auto adopt = [this, source,
                      text = ReadList(PatchFolder::Path() + "listsetting").value_or("")](
                         const std::string& packedList) {
    Adopt({source.GetHotVer(), text, ParseText(text, source.GetBaseCdn())}, packedList);
  };
  const auto onError = [adopt](const std::string& error) {
    SdkLog::i("downloadBeans err");
    SdkLog::e(error);
    adopt("");
  };
  TovinNetwork::Instance()->DoGetOwnFile(Application::GetPackedAssetsPath() + "/listsetting", adopt,
                                         onError);
}

void GamePatchSDK2::Adopt(Plan plan, std::string_view packedList) {
  BeansByName backup = ReadBackup();
  plan.needDownloadBeans = GetDownloadBeans(plan.web, backup, ParseText(packedList));
  SdkLog::i(fmt::format("downloadBeans:{}", plan.needDownloadBeans.size()));
  Guarded([&] { ForgetAsPresent(plan.needDownloadBeans, std::move(backup)); });

  plan_ = std::make_shared<const Plan>(std::move(plan));
  if (plan_->needDownloadBeans.empty() && !isDowning) DeleteDropped(*plan_);
  Notify(&Events::OnGetGamePatchInfoSuc, PatchFolder::Path(),
         TotalSizeOf(plan_->needDownloadBeans));
}

void GamePatchSDK2::DeleteDropped(const Plan& plan) const {
  for (const auto& [name, bean] : ReadBackup()) {
    // The newest query may count on a file that this one drops.
    if (plan.web.Contains(name) || (plan_ && plan_->web.Contains(name))) continue;
    Guarded([&] { files::Delete(bean.localPath); });
  }
}

void GamePatchSDK2::StartHotUpdate() {
  if (!MayStart(plan_ && !plan_->needDownloadBeans.empty())) return;
  if (isDowning) {
    SdkLog::w("file isdowning");
    return FailInfo("正在下载！");
  }

  const auto onSuccess = [this, plan = plan_](const std::string&) { Install(plan); };
  const auto onProgress = [this](int64_t downloaded, int64_t total, int64_t speed) {
    Notify(&Events::OnDownloadgamePatching, downloaded, total, speed);
  };
  const auto onError = [this](const std::string& message) {
    isDowning = false;
    FailDownload(message);
  };
  // The last file gets no mark. If the process dies before the version is saved, the next query
  // must still need something, or the version would never be saved.
  const auto onFile = [unmarked =
                           plan_->needDownloadBeans.size()](const DownloadBean& bean) mutable {
    if (--unmarked > 0) DBUtl::insert(bean.name, bean.md5);
  };
  isDowning = true;
  const auto task = std::make_shared<DownloadTask>("", plan_->needDownloadBeans, onSuccess,
                                                   onProgress, onError, onFile);
  if (!TovinNetwork::Instance()->MultiDownload(task)) onError(TovinNetwork::kBusyText);
}

void GamePatchSDK2::Install(const std::shared_ptr<const Plan>& plan) {
  isDowning = false;
  const auto record = [&] {
    patch_records::SaveHotVersion(plan->hotVer);
    DeleteDropped(*plan);
    files::ReplaceAtomically(BackupPath(), plan->listText);
  };
  if (!Conclude(record)) return;
  for (const auto& [name, bean] : plan->web) DBUtl::delete_(name);
  if (plan_ == plan) plan_ = nullptr;
}

}  // namespace ostrel::sdk_infra
