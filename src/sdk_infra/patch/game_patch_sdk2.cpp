#include "sdk_infra/patch/game_patch_sdk2.h"

#include <limits>
#include <unordered_set>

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

/// The completion marks: a finished file's digest, under its bare name. A list's marks are looked
/// up, and deleted, in one call of the preferences for them all. They are saved in batches on a
/// worker: a kill loses those of the last files, which the next query needs again, and whose
/// files, whole on the disk, are then counted by their digest without a request.
struct DBUtl {
  static void insert(const std::string& key, const std::string& value) {
    Preferences::SetString(key, value);
    Preferences::SaveInBackground();
  }
};

constexpr const char* kBackupName = "list-setting-backup";

std::string BackupPath() { return PatchFolder::Path() + kBackupName; }

PatchList ParseText(std::string text, const std::string& folder = PatchFolder::Path()) {
  return PatchList(std::move(text), ListFormat::Plain, folder);
}

std::vector<std::string_view> NamesOf(const PatchList& list) {
  std::vector<std::string_view> names;
  names.reserve(list.Lines().size());
  for (const PatchList::Line& line : list.Lines()) names.push_back(line.name);
  return names;
}

int64_t SaturatedSum(int64_t total, int64_t size) {
  return size > std::numeric_limits<int64_t>::max() - total ? std::numeric_limits<int64_t>::max()
                                                            : total + size;
}

}  // namespace

/// A query's comparison of its list with the backup, the app's own list and the marks. A worker
/// makes it, reading files and the preferences alone; the main thread then applies it.
struct GamePatchSDK2::Survey {
  // What the main thread gives.
  std::string hotVer;
  std::string baseCdn;
  std::string packedList;
  std::string folder = PatchFolder::Path();
  uint64_t backupRevision = 0;

  // What the worker finds.
  std::shared_ptr<Plan> plan = {};
  PatchList backup = {};
  /// The marks of needed files, and the backup without its needed files when it held any: both
  /// would vouch for their partial successors.
  std::vector<std::string_view> staleMarks = {};
  OptionalText staleFreeBackup = {};

  void Run() {
    std::string text = ReadList(folder + "listsetting").value_or("");
    CheckListLines(text);
    plan = std::make_shared<Plan>(Plan{hotVer, baseCdn, ParseText(std::move(text), folder)});
    backup = ParseText(ReadList(folder + kBackupName).value_or(""), folder);
    const PatchList packed = ParseText(packedList, folder);
    GetDownloadBeans(packed, Preferences::HaveTexts(NamesOf(plan->web)));
  }

  void GetDownloadBeans(const PatchList& packed, const std::vector<bool>& marked) {
    const auto& lines = plan->web.Lines();
    std::unordered_set<std::string_view> neededInBackup;
    for (size_t index = 0; index < lines.size(); ++index) {
      const PatchList::Line& line = lines[index];
      const bool wasFetched = backup.Contains(line.name) || marked[index];
      if (packed.Contains(line.name) ||
          (wasFetched && files::Exists(PatchList::Line2Bean(line, folder).localPath))) {
        continue;
      }
      plan->needed.push_back(index);
      plan->totalSize = SaturatedSum(plan->totalSize, line.size);
      if (marked[index]) staleMarks.push_back(line.name);
      if (backup.Contains(line.name)) neededInBackup.insert(line.name);
    }
    if (neededInBackup.empty()) return;
    std::string kept;
    for (const PatchList::Line& line : backup.Lines()) {
      if (!neededInBackup.contains(line.name))
        kept += fmt::format("{}|{}|{}\n", line.md5, line.name, line.size);
    }
    staleFreeBackup = std::move(kept);
  }
};

std::vector<DownloadBean> GamePatchSDK2::Plan::NeededBeans() const {
  std::vector<DownloadBean> beans;
  beans.reserve(needed.size());
  const std::string folder = PatchFolder::Path();
  for (const size_t index : needed) {
    beans.push_back(PatchList::Line2Bean(web.Lines()[index], folder, baseCdn));
  }
  return beans;
}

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

// The archive may be as large as any download: a worker takes its digest.
void GamePatchSDK2::UnpackList(const ContentSource& source, const std::string& zip) {
  const auto remember = [this, source, zip](const std::string& digest) {
    const auto record = [&] {
      if (patch_records::RememberDigest(PatchFolder::LIST_FILE_MD5_TAG, digest)) {
        Preferences::Save();
      }
    };
    if (const OptionalText fault = FaultOf(record)) return FailList(*fault);
    Unpack(source, zip);
  };
  lane_.WorkThenAnswer([zip] { return TovinUtils::GetMD5HashFromFile(zip); }, remember,
                       [this](const std::string& error) { FailList(error); });
}

void GamePatchSDK2::Unpack(const ContentSource& source, const std::string& zip) {
  const auto onUnpacked = [this, source](const std::string&) { CompareWithPacked(source); };
  const auto onFault = [this, zip](const std::string&) {
    Guarded([&] { files::Delete(zip); });  // a refused archive must not stay on the disk
    RefuseList("listsetting.zip unzip failed");
  };
  TovinZipHelper::Instance()->UnZipFiles({zip}, false, {}, onUnpacked, onFault,
                                         TovinZipHelper::LIST_LIMITS);
}

// Games go on with what they have after a bad list, so it counts as "nothing to do".
void GamePatchSDK2::RefuseList(std::string_view why) {
  SdkLog::w(why);
  TovinTips::Toast(TovinTextCode::CONGIF_FILE_DOWNLOAD_ERROR);
  Notify(&Events::OnGetGamePatchInfoSuc, PatchFolder::Path(), 0);
}

void GamePatchSDK2::CompareWithPacked(const ContentSource& source) {
  const auto survey = [this, hotVer = source.GetHotVer(),
                       baseCdn = source.GetBaseCdn()](const std::string& packedList) {
    StartSurvey(std::make_shared<Survey>(Survey{hotVer, baseCdn, packedList}));
  };
  const auto onError = [survey](const std::string& error) {
    SdkLog::i("downloadBeans err");
    SdkLog::e(error);
    survey("");
  };
  TovinNetwork::Instance()->DoGetOwnFile(Application::GetPackedAssetsPath() + "/listsetting",
                                         survey, onError);
}

// The list may be large: it is read, parsed and compared on a worker, which co-owns the survey.
void GamePatchSDK2::StartSurvey(std::shared_ptr<Survey> survey) {
  survey->backupRevision = backupRevision_;
  lane_.WorkThenAnswer(
      [survey] {
        survey->Run();
        return survey;
      },
      [this](const std::shared_ptr<Survey>& done) { Adopt(done); },
      [this, folder = survey->folder](const std::string& error) {
        // A refused list leaves nothing of itself, neither the list nor its archive.
        for (const char* name : {"listsetting", "listsetting.zip"}) {
          Guarded([&] { files::Delete(folder + name); });
        }
        RefuseList("listsetting refused: " + error);
      });
}

void GamePatchSDK2::Adopt(const std::shared_ptr<Survey>& survey) {
  // What the worker read of the backup has been replaced since: it looks again.
  if (survey->backupRevision != backupRevision_) {
    return StartSurvey(std::make_shared<Survey>(
        Survey{survey->hotVer, survey->baseCdn, survey->packedList, survey->folder}));
  }
  SdkLog::i(fmt::format("downloadBeans:{}", survey->plan->needed.size()));
  Guarded([&] {
    if (!survey->staleMarks.empty()) {
      Preferences::DeleteKeys(survey->staleMarks);
      Preferences::Save();
    }
    if (survey->staleFreeBackup) {
      ++backupRevision_;
      files::ReplaceAtomically(BackupPath(), *survey->staleFreeBackup);
    }
  });

  plan_ = survey->plan;
  if (plan_->needed.empty() && !isDowning) {
    DeleteDropped(*plan_, plan_.get(), survey->backup, PatchFolder::Path());
  }
  Notify(&Events::OnGetGamePatchInfoSuc, PatchFolder::Path(), plan_->totalSize);
}

void GamePatchSDK2::DeleteDropped(const Plan& plan, const Plan* newest, const PatchList& backup,
                                  const std::string& folder) {
  for (const PatchList::Line& line : backup.Lines()) {
    // The newest query may count on a file that this one drops.
    if (plan.web.Contains(line.name) || (newest && newest->web.Contains(line.name))) continue;
    Guarded([&] { files::Delete(PatchList::Line2Bean(line, folder).localPath); });
  }
}

void GamePatchSDK2::StartHotUpdate() {
  if (!MayStart(plan_ && !plan_->needed.empty())) return;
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
  const auto onFile = [unmarked = plan_->needed.size()](const DownloadBean& bean) mutable {
    if (--unmarked > 0) DBUtl::insert(bean.name, bean.md5);
  };
  isDowning = true;
  // The job alone holds the files' records, which go with it.
  const auto task = std::make_shared<DownloadTask>("", plan_->NeededBeans(), onSuccess, onProgress,
                                                   onError, onFile);
  if (!TovinNetwork::Instance()->MultiDownload(task)) onError(TovinNetwork::kBusyText);
}

// The backup and the files that the patch drops may be as large as the list: a worker records
// them, in the order that a kill must find.
void GamePatchSDK2::Install(const std::shared_ptr<const Plan>& plan) {
  ++backupRevision_;
  const auto record = [plan, newest = plan_, folder = PatchFolder::Path()] {
    return FaultOf([&] {
      patch_records::SaveHotVersion(plan->hotVer);
      DeleteDropped(*plan, newest.get(),
                    ParseText(ReadList(folder + kBackupName).value_or(""), folder), folder);
      files::ReplaceAtomically(folder + kBackupName, plan->web.Text());
    });
  };
  const auto then = [this, plan](const OptionalText& fault) {
    ++backupRevision_;
    isDowning = false;
    if (!Concluded(fault)) return;
    Preferences::DeleteKeys(NamesOf(plan->web));
    if (plan_ == plan) plan_ = nullptr;
  };
  lane_.WorkThenAnswer(record, then, [then](const std::string& error) { then(error); });
}

}  // namespace ostrel::sdk_infra
