#include "sdk_infra/patch/update_flow.h"

#include "base/files.h"
#include "base/number.h"
#include "base/scope_exit.h"
#include "engine/device/application.h"
#include "engine/device/preferences.h"
#include "engine/scene/console.h"
#include "sdk_infra/hooks.h"
#include "sdk_infra/http/network.h"
#include "sdk_infra/log.h"
#include "sdk_infra/panels/panels.h"
#include "sdk_infra/patch/patch_folder.h"
#include "sdk_infra/results/listener_handler.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/text/localization.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk_infra {
namespace {

/// These compare as versions do: "1.2" is below "1.2.0".
std::vector<int> VersionNumbers(std::string_view version) {
  std::vector<int> numbers;
  for (const std::string_view part : SplitViews(version, ".")) numbers.push_back(Parse<int>(part));
  if (numbers.size() < 2 || numbers.size() > 4 || std::ranges::min(numbers) < 0) {
    Throw(ErrorKind::Format, fmt::format("\"{}\" is no version", version));
  }
  return numbers;
}

void DeclineForcedUpdate() {
  SdkLog::i("user choose cancel force update, close app");
  TovinUtils::Exit();
}

void AcceptForcedUpdate(const std::string& type, const std::string& version,
                        const std::string& url) {
  SdkLog::i("user choose confirm force update");
  if (type == "download") {
    SdkLog::i("type is download, start android download and install apk");
    if (SdkHooks::downloadAndInstallApk) SdkHooks::downloadAndInstallApk(version, url);
    return;
  }
  SdkLog::i("type is web, close app and skip download url");
  Application::OpenURL(url);
  TovinUtils::Exit();
}

void DeletePatchFolder() {
  if (const auto network = TovinNetwork::Existing()) network->AbortDownload("FILE_DOWNLOAD_FAILED");
  files::DeleteFolder(PatchFolder::Path());
}

}  // namespace

struct WorkLane::State {
  std::deque<Job> waiting;
  bool isBusy = false;
  /// While an answer runs: where the next job that it asks goes.
  std::optional<size_t> answerInsert;
};

void WorkLane::Enqueue(Job job) {
  if (!state_) state_ = std::make_shared<State>();
  State& lane = *state_;
  if (lane.answerInsert) {
    lane.waiting.insert(lane.waiting.begin() + static_cast<ptrdiff_t>((*lane.answerInsert)++),
                        std::move(job));
  } else {
    lane.waiting.push_back(std::move(job));
  }
  if (!lane.isBusy) StartNext(state_);
}

void WorkLane::Answer(const std::shared_ptr<State>& state, const std::function<void()>& answer) {
  state->answerInsert = 0;
  const ScopeExit next([&] {
    state->answerInsert.reset();
    state->isBusy = false;
    StartNext(state);
  });
  answer();
}

void WorkLane::StartNext(const std::shared_ptr<State>& state) {
  if (state->isBusy || state->waiting.empty()) return;
  state->isBusy = true;
  const Job job = std::move(state->waiting.front());
  state->waiting.pop_front();
  job(state);
}

OptionalText FaultOf(const std::function<void()>& step) {
  try {
    step();
    return std::nullopt;
  } catch (const std::exception& error) {
    SdkLog::e(error);
    return error.what();
  }
}

bool ContentSource::Init(const Json& servers, std::string version) {
  if (servers.IsNull() || servers.Items().empty()) {
    SdkLog::e("cdn地址无效！");
    return false;
  }
  ++requestCount;
  for (const Json& server : servers.Items()) {
    std::string base = server.IsNull() ? "" : server.Text();
    if (base.empty()) continue;
    if (base.ends_with('/')) base.pop_back();
    baseCdns.push_back(std::move(base));
  }
  hotVer = std::move(version);
  return true;
}

const std::string& ContentSource::GetBaseCdn() const {
  // Replies that name one server each therefore stay with the first.
  const int64_t turn = CheckedRemainder(static_cast<int64_t>(requestCount), std::ssize(baseCdns));
  return At(baseCdns, std::max<int64_t>(turn - 1, 0));
}

std::string ContentSource::GetGameResUrl() const {
  return TovinUtils::Join(GetBaseCdn(), {Application::GetVersion(), hotVer, "GameRes"});
}

std::string ContentSource::GetGameResListUrl() const {
  return fmt::format("{}/list.settings?time={}", GetGameResUrl(), TovinUtils::GetTimestamp());
}

void UpdateQuery::Send(const std::string& url) const {
  const auto onReply = [query = *this](const std::string& text) {
    const TovinNetworkBean reply = TovinNetworkBean::Parse(text);
    if (!reply.IsSuccess()) return query.fail(reply.GetMsg());
    const auto handle = [&] {
      if (query.read(reply.GetData())) query.proceed();
    };
    if (FaultOf(handle)) query.fail(query.unusableText);
  };
  const auto onError = [fail = fail](const std::string& error) {
    SdkLog::w("OnGetHotUpdateFail" + error);
    fail(error);
  };
  TovinNetwork::Instance()->DoGet(url, onReply, onError, true, true);
}

bool OfferForcedUpdate(const Json& data) {
  SdkLog::i("check version force update");
  const std::string version = data.At("force_update_version").Text();
  if (version.empty()) {
    SdkLog::i("force version is empty, not need force update");
    return false;
  }
  const std::string url = data.At("force_update_url").Text();
  const std::string type = data.At("force_update_type").Text();
  const std::string notice = data.At("force_update_notice").Text();
  if (VersionNumbers(Application::GetVersion()) >= VersionNumbers(version)) {
    SdkLog::i("app not need force update");
    return false;
  }

  SdkLog::i("app need force update");
  const std::string title =
      TovinLocalizationManager::GetLocalText(TovinTextCode::FIND_NEW_VERSION) + ": " + version;
  const Weak<TovinDialog> dialog = TovinDialog::Instance();
  dialog->SetAll(title, notice, TovinTextCode::EXIT, TovinTextCode::UPDATE);
  dialog->SetCallback(&DeclineForcedUpdate, [=] { AcceptForcedUpdate(type, version, url); });
  dialog->Show();
  SendResult(TovinSDKCode::Force_Update_Find, "");
  return true;
}

namespace patch_records {

bool IsOfAnotherAppVersion(std::string_view cacheName) {
  const std::string stored = Preferences::GetString(PatchFolder::kAppVersionKey);
  SdkLog::i("cache version:" + stored);
  SdkLog::i(Application::GetVersion());
  if (stored == Application::GetVersion()) return false;
  SdkLog::i(fmt::format("{} version not same，delete all patch file ", cacheName));
  return true;
}

void RememberAppVersion() {
  Preferences::SetString(PatchFolder::kAppVersionKey, Application::GetVersion());
  Preferences::Save();
}

bool RememberDigest(const char* key, const std::string& digest) {
  if (digest == Preferences::GetString(key)) return false;
  Preferences::SetString(key, digest);
  return true;
}

void SaveHotVersion(const std::string& version) {
  const std::string before = Preferences::GetString(PatchFolder::kHotVersionKey);
  Preferences::SetString(PatchFolder::kHotVersionKey, version);
  try {
    Preferences::Save();
  } catch (const std::exception&) {
    Preferences::SetString(PatchFolder::kHotVersionKey, before);
    throw;
  }
}

void ClearPatches() {
  Preferences::DeleteKey(PatchFolder::LIST_FILE_MD5_TAG);
  Preferences::DeleteKey(PatchFolder::kHotVersionKey);
  DeletePatchFolder();
}

void ClearZips() {
  DeletePatchFolder();
  Preferences::SetString(PatchFolder::kZipListMd5Key, "");
  Preferences::SetString(PatchFolder::DECOMPRESSED_FILES_TAG, "");
  Preferences::Save();
}

}  // namespace patch_records

template <class Listener>
void PatchFlow<Listener>::Query(
    const std::string& url, std::function<void(const Json&)> choose,
    std::function<std::string()> listUrl, std::string listName,
    std::function<void(const ContentSource&, const std::string&)> onList) {
  const auto read = [choose](const Json& data) {
    if (OfferForcedUpdate(data)) return false;
    choose(data);
    return true;
  };
  const auto failList = [this](const std::string& error) { FailList(error); };
  const auto fetchList = [=, this] {
    if (!source_.IsInit()) {
      SdkLog::w("cur version is not have hot update");
      return Notify(&Listener::OnGetGamePatchInfoSuc, PatchFolder::GetCacheDir(), 0);
    }
    // A later query may change the source before this list is in.
    const auto onFetched = [=, source = source_](const std::string& file) {
      if (const OptionalText fault = FaultOf([&] { onList(source, file); })) failList(*fault);
    };
    const std::string address = listUrl();
    SdkLog::w("download list.setting");
    SdkLog::w(address);
    TovinNetwork::Instance()->DoDownload(address, PatchFolder::Path() + listName, {}, onFetched,
                                         failList);
  };
  const auto fail = [this](const std::string& msg) { FailInfo(msg); };
  UpdateQuery{read, fetchList, fail, TovinTextCode::GET_GAME_UPDATE_INFO_FAILED}.Send(url);
}

template <class Listener>
bool PatchFlow<Listener>::MayStart(bool isAnythingNeeded) {
  if (!source_.IsInit()) {
    FailInfo("开始热更新之前，请先调用获取热更新信息接口");
    return false;
  }
  if (isAnythingNeeded) return true;
  SdkLog::w("all patch file is download!!!");
  Notify(&Listener::OnDownloadGamePatchSuc, PatchFolder::GetCacheDir());
  return false;
}

template <class Listener>
bool PatchFlow<Listener>::Conclude(const std::function<void()>& record) {
  return Concluded(FaultOf(record));
}

template <class Listener>
bool PatchFlow<Listener>::Concluded(const OptionalText& fault) {
  if (fault) {
    FailDownload(*fault);
    return false;
  }
  SdkLog::w("download patch suc,path=" + PatchFolder::Path());
  Notify(&Listener::OnDownloadGamePatchSuc, PatchFolder::Path());
  return true;
}

template <class Listener>
void PatchFlow<Listener>::FailInfo(const std::string& msg) {
  SdkLog::w(msg);
  Notify(&Listener::OnGetGamePatchInfoFail, msg);
}

template <class Listener>
void PatchFlow<Listener>::FailList(const std::string& error) {
  SdkLog::w("OnDownloadListSettingFail: 下载补丁配置文件失败");
  Notify(&Listener::OnGetGamePatchDownloadListFail, error);
}

template <class Listener>
void PatchFlow<Listener>::FailDownload(const std::string& msg) {
  SdkLog::w("download patch failed " + msg);
  Notify(&Listener::OnDownloadGamePatchFail, msg);
}

template class PatchFlow<GamePatchListener>;
template class PatchFlow<GamePatchListener2>;

}  // namespace ostrel::sdk_infra
