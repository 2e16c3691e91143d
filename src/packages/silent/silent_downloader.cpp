/*
 * Walks a sorted package list one entry per TryDownload call, with all its state static: the list,
 * the index of the last package taken, the loading state and one reusable group. Each call
 * advances the index, asks whether that package is already there and, if not, downloads it through
 * the group; completion saves the index, and the next call moves on. While the state is Loading,
 * further calls do nothing. A separate class writes the package paths of a catalogue group to a
 * JSON file.
 */
#include "packages/silent/silent_downloader.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/files.h"
#include "base/number.h"
#include "base/text.h"
#include "engine/scene/console.h"
#include "host/file_utils.h"
#include "host/launch_records.h"
#include "host/launcher.h"
#include "packages/groups/package_group.h"
#include "packages/manager/package_manager.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"

namespace ostrel::packages {
namespace {

using engine::Console;
using host::FileUtils;

constexpr std::string_view kRootGroup = "root_group";

template <class Hook, class... A>
void Raise(const Hook& hook, A&&... arguments) {
  // Calls a copy, so a hook that replaces or clears itself while running does not destroy the
  // function being executed. An unset hook is skipped.
  if (const auto copy = hook) engine::Guarded([&] { copy(std::forward<A>(arguments)...); });
}

/// Lowest priority first; equal ones keep their order, which the resume index depends on.
void SortByPriority(std::vector<Ref<PackageInfo>>& packages) {
  // Packages a, b, c with priorities 2, 1, 1 come out as b, c, a every time, so a saved index
  // means the same package as long as the catalogue is unchanged.
  std::ranges::stable_sort(packages, {}, [](const Ref<PackageInfo>& p) { return p->Priority; });
}

bool UsesRemotePackages() {
  const auto record = host::Launcher::GetConfigration<host::RemotePackageConfigration>();
  return record && record->Enable && resources::ResourceManager::IS_BUNDLE;
}

// A tree that a script has made cyclic, too deep or holding a group twice is refused.
void CollectGroup(const PackageGroupInfo& group, std::vector<Ref<PackageInfo>>& into,
                  GroupNesting& nesting) {
  // Has to stay a named variable, so that it lives until the children below have been walked.
  const auto level = nesting.Enter(&group, group.Name);
  into.insert(into.end(), group.AbList.begin(), group.AbList.end());
  for (const auto& child : group.Children) CollectGroup(*child, into, nesting);
}

}  // namespace

// isInit is set only at the very end, so after an early return the next TryDownload runs this
// again and notices a configuration that has arrived since.
void SilentDownloader::Initialize() {
  IsRemote = UsesRemotePackages();
  if (!IsRemote) return;
  const auto manager = PackageManager::Existing();
  const Ref<RemoteResConfig> config = manager ? manager->GetConfig() : nullptr;
  const Ref<PackageGroupInfo> root = config ? config->GetGroup(kRootGroup) : nullptr;
  if (!root) {
    Console::LogError("没有配置root_group无法进行静默下载");
    return;
  }
  abList.clear();
  // Takes the packages of the root's direct children only, not the root's own or those of deeper
  // groups.
  for (const auto& child : root->Children) {
    abList.insert(abList.end(), child->AbList.begin(), child->AbList.end());
  }
  SortByPriority(abList);
  if (abList.empty()) Console::Log("静默下载的资源数量为0");

  if (FileUtils::Exists(saveFileName)) {
    const std::string text(Trim(FileUtils::ReadAllText(saveFileName).value_or("")));
    // An index below the list would read before it.
    lastDownloadIndex = std::max(TryParse<int32_t>(text).value_or(0), -1);
    Console::Log("上次下载的位置:" + text);
  }
  // The index names the last package dealt with, so a saved 4 makes the next call take 5.
  currentDownloadIndex = lastDownloadIndex;
  // A finished list starts over: with 10 packages and a saved 9, 10 >= 10 resets the index to -1,
  // and packages already present are then passed over one by one. The sum is 64-bit because the
  // number comes from a file and may be the largest int32_t.
  if (int64_t{lastDownloadIndex} + 1 >= ListLength()) {
    currentDownloadIndex = -1;
    SaveIndex(currentDownloadIndex);
  }
  isInit = true;
  Console::Log("静默下载初始化完成");
}

void SilentDownloader::TryDownload() {
  if (!isInit) Initialize();
  if (!IsRemote || !canRun || state == SilentDownloadState::Loading) return;
  if (!isInit) {
    Console::LogError("静默下载AB列表信息为空，初始化有问题");
    return;
  }
  if (int64_t{currentDownloadIndex} + 1 >= ListLength()) {
    EndOfPass();
    return;
  }
  // Advanced before TakeNext, which reads the index and remembers it for the delayed answer.
  ++currentDownloadIndex;
  TakeNext();
}

void SilentDownloader::TakeNext() {
  // Set before the question is asked, so that an answer given at once is not overwritten by
  // Loading.
  state = SilentDownloadState::Loading;
  // A reference of its own, because the list may be cleared or reordered before the answer comes.
  const Ref<PackageInfo> package = abList[currentDownloadIndex];
  const auto manager = PackageManager::Existing();
  if (!manager) return;
  const int32_t taken = currentDownloadIndex;
  manager->IsDownloadedAsync(package, [package, taken](bool downloaded) {
    // A Stop or a MoveToEnd in the meantime has let go of this package.
    if (state != SilentDownloadState::Loading || currentDownloadIndex != taken) return;
    // Already present, so no hook is raised and no index saved; the next real download saves a
    // later position that covers this one.
    if (downloaded) {
      state = SilentDownloadState::Complete;
      return;
    }
    StartGroup(package);
  });
}

void SilentDownloader::StartGroup(const Ref<PackageInfo>& package) {
  // The group and its callbacks are reused from package to package, and are made anew only after
  // ForgetGroup.
  if (currentGroup) {
    currentGroup->Clear(true);
  } else {
    currentGroup = New<PackageGroup>("temp_group");
    // An error leaves the state at Loading, so TryDownload does nothing until RetryDownload
    // succeeds or MoveToEnd or Stop lets go of the package.
    currentGroup->OnError = [](int32_t code, const std::string& message, const std::string& path,
                               const std::string& url) {
      Raise(OnErrorAction, code, message, path, url);
    };
    currentGroup->OnCompleted = &OnPackageCompleted;
    currentGroup->OnSpeedChanged = [](int32_t speed) { Raise(OnSpeedChangedAction, speed); };
  }
  currentGroup->AddDownloadFile(package);
  currentGroup->Start();
  Raise(OnTempStartAction, currentGroup->GetTotalLength(), package->Path);
}

// Progress counts positions, not bytes: in a list of 5, index 2 gives 2 / 4 = 0.5 and index 4
// gives 1.
void SilentDownloader::OnPackageCompleted() {
  state = SilentDownloadState::Complete;
  Raise(OnTempCompletedAction);
  const int32_t length = ListLength();
  if (int64_t{currentDownloadIndex} + 1 >= length) Raise(OnCompletedAction);
  // A list of one is whole once its package is.
  const float progress =
      length > 1 ? static_cast<float>(currentDownloadIndex) / static_cast<float>(length - 1) : 1.f;
  Raise(OnTotalProgressChangedAction, progress);
  // Saved only after completion, so a package interrupted by the end of the process is taken again
  // at the next launch.
  SaveIndex(currentDownloadIndex);
  Console::Log(fmt::format("保存下载位置成功:{}", currentDownloadIndex));
}

// isInit stays true and the list is not rebuilt, so further TryDownload calls come straight back
// here.
void SilentDownloader::EndOfPass() {
  Console::Log("静默下载完成");
  abList.clear();
  ForgetGroup();
  Raise(OnCompletedAction);
}

void SilentDownloader::ForgetGroup() {
  // Emptied first: a stopped group still holds the requests that hold it.
  if (const Ref<PackageGroup> group = std::exchange(currentGroup, nullptr)) group->Clear(true);
}

// Plain decimal text, which Initialize trims and parses.
void SilentDownloader::SaveIndex(int32_t index) {
  FileUtils::WriteAllText(saveFileName, std::to_string(index));
}

// Only lifts the block; the next TryDownload does the work. IsRemote is false until the first
// TryDownload has run Initialize, so before that this call, like Pause, Resume and Stop, has no
// effect.
void SilentDownloader::Start() {
  if (!IsRemote) return;
  canRun = true;
  Console::Log("静默下载开始");
}

void SilentDownloader::Pause() {
  if (!IsRemote) return;
  // Keeps the next package from being taken, while the group's own pause below deals with the
  // current one. The state is left as it is, so Resume can carry on.
  canRun = false;
  if (currentGroup) currentGroup->Pause();
  Raise(OnPauseAction);
  Console::Log("静默暂停下载");
}

void SilentDownloader::Resume() {
  if (!IsRemote) return;
  canRun = true;
  if (currentGroup) currentGroup->Resume();
  Raise(OnResumeAction);
  Console::Log("静默恢复下载");
}

void SilentDownloader::Stop() {
  if (!IsRemote) return;
  Console::Log("静默停止下载");
  canRun = false;
  if (currentGroup) currentGroup->Stop();
  Raise(OnStopAction);
  ForgetGroup();
  // Left Loading, nothing would ever be taken again; the package is taken again instead.
  if (state == SilentDownloadState::Loading) {
    // Stopped while loading index 3, the index falls back to 2 and the next take is 3 again.
    // Leaving Loading also makes a pending answer from TakeNext be ignored.
    state = SilentDownloadState::None;
    --currentDownloadIndex;
  }
}

void SilentDownloader::RetryDownload() {
  if (!currentGroup) {
    Console::LogWarning("当前组为空，不应该触发重试");
    return;
  }
  // Restarts the same group with its package; index and state stay as they are.
  currentGroup->Start();
}

void SilentDownloader::MoveToEnd() {
  if (currentGroup) currentGroup->Stop();
  ForgetGroup();
  // With a, b, c and index 1, the list becomes a, c, b and the index 0, so the next take is c. The
  // last package keeps its place and is simply taken again. At index -1 there is nothing to move.
  if (currentDownloadIndex >= 0 && currentDownloadIndex < ListLength()) {
    const Ref<PackageInfo> moved = abList[currentDownloadIndex];
    abList.erase(abList.begin() + currentDownloadIndex);
    abList.push_back(moved);
    --currentDownloadIndex;
  }
  state = SilentDownloadState::None;
}

bool CreatePreloadFile::Create(const std::string& groupName, const Ref<RemoteResConfig>& config,
                               const std::string& outputPath, const std::string& rootDir) {
  RootDir = rootDir;
  std::vector<Ref<PackageInfo>> packages;
  // Without a config or the named group the list stays empty, and a file holding {"list":[]} is
  // still written and counts as success.
  if (config) {
    if (const auto group = config->GetGroup(groupName)) {
      GroupNesting nesting;
      CollectGroup(*group, packages, nesting);
    }
  }
  SortByPriority(packages);
  std::string text = "{\"list\":[";
  for (size_t i = 0; i < packages.size(); ++i) {
    if (i) text += ',';
    // Root "res" with paths "a" and "b" gives {"list":["res/a","res/b"]}.
    text += fmt::format("\"{}/{}\"", RootDir, packages[i]->Path);
  }
  text += "]}";
  try {
    files::Write(outputPath, text);
    return true;
  } catch (const Error& error) {
    Console::LogError(fmt::format("预加载列表写入失败:{}\n{}", outputPath, error.what()));
    return false;
  }
}

void SilentDownloader::Describe(TypeBuilder<SilentDownloader>& type) {
  // State is exposed through getters only, whereas the hooks and the file name are fields that
  // scripts can assign.
  type.StaticMethod("TryDownload", &TryDownload)
      .StaticMethod("Start", &Start)
      .StaticMethod("Pause", &Pause)
      .StaticMethod("Resume", &Resume)
      .StaticMethod("Stop", &Stop)
      .StaticMethod("RetryDownload", &RetryDownload)
      .StaticMethod("MoveToEnd", &MoveToEnd)
      .StaticProperty("state", &GetState)
      .StaticProperty("IsRemote", &GetIsRemote)
      .StaticProperty("currentDownloadIndex", &GetCurrentDownloadIndex)
      .StaticProperty("abList", &GetAbList)
      .StaticField("saveFileName", &saveFileName)
      .StaticField("OnPauseAction", &OnPauseAction)
      .StaticField("OnResumeAction", &OnResumeAction)
      .StaticField("OnStopAction", &OnStopAction)
      .StaticField("OnCompletedAction", &OnCompletedAction)
      .StaticField("OnTempCompletedAction", &OnTempCompletedAction)
      .StaticField("OnTempStartAction", &OnTempStartAction)
      .StaticField("OnSpeedChangedAction", &OnSpeedChangedAction)
      .StaticField("OnTotalProgressChangedAction", &OnTotalProgressChangedAction)
      .StaticField("OnErrorAction", &OnErrorAction);
}

void CreatePreloadFile::Describe(TypeBuilder<CreatePreloadFile>& type) {
  type.StaticField("RootDir", &RootDir).StaticMethod("Create", &Create);
}

}  // namespace ostrel::packages
