#include "packages/groups/package_group.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "engine/scene/console.h"
#include "packages/queues/download_queue.h"
#include "reflect/type_builder.h"

// Contents and state. The control operations, the figures and queries, and what the downloads
// report each have a file of their own.
namespace ostrel::packages {

PackageGroup::PackageGroup(std::string name)
    : packageManager(PackageManager::Instance()), Name(std::move(name)) {}

PackageGroup::PackageGroup(const PackageGroupInfo& info) : PackageGroup(info.Name) {
  GroupNesting nesting;
  Fill(info, nesting);
}

void PackageGroup::Fill(const PackageGroupInfo& info, GroupNesting& nesting) {
  const auto level = nesting.Enter(&info, info.Name);
  for (const auto& package : info.AbList) AddDownloadFile(package);
  for (const auto& record : info.Children) {
    auto child = New<PackageGroup>(record->Name);
    child->Fill(*record, nesting);
    AddGroup(child);
  }
}

PackageGroup::~PackageGroup() = default;

Ref<PackageManager> PackageGroup::Manager() const {
  auto manager = packageManager.Lock();
  if (!manager) throw std::runtime_error("PackageManager is gone");
  return manager;
}

// ---- contents ----

void PackageGroup::AddGroup(const Ref<PackageGroup>& child) {
  if (!child) throw std::invalid_argument("child");
  std::lock_guard lock(locker);
  int childDepth = 0;
  for (const PackageGroup* above = this; above; above = above->parent.Get()) {
    if (above == child.Get()) ThrowGroupContainsItself(child->Name);
    ++childDepth;
  }
  // With one parent to each group, the walk up finds every group that would contain the child. The
  // holder is asked by identity, as the child may have been renamed since.
  if (const auto holder = child->parent.Lock(); holder && holder->Holds(*child)) {
    Throw(ErrorKind::InvalidOperation,
          fmt::format("the package group \"{}\" is a child of \"{}\"", child->Name, holder->Name));
  }
  child->CheckDepth(childDepth);
  children.Add(child->Name, child);
  child->parent = this;
}

bool PackageGroup::Holds(const PackageGroup& child) const {
  std::lock_guard lock(locker);
  return std::ranges::any_of(children.Values(),
                             [&](const Ref<PackageGroup>& held) { return held.Get() == &child; });
}

void PackageGroup::CheckDepth(int depth) const {
  if (depth > kMaxGroupDepth) ThrowGroupsNestTooDeeply();
  std::lock_guard lock(locker);
  for (const auto& child : children.Values()) child->CheckDepth(depth + 1);
}

Ref<PackageGroup> PackageGroup::GetGroup(const std::string& name) const {
  std::lock_guard lock(locker);
  const auto* child = children.Find(name);
  return child ? *child : nullptr;
}

Ref<PackageGroup> PackageGroup::GetGroupByPath(const std::string& path) const {
  const auto slash = path.find('/');
  if (path.empty() || slash == std::string::npos || path.front() == '/' || path.back() == '/') {
    return nullptr;
  }
  const auto child = GetGroup(path.substr(0, slash));
  if (!child) return nullptr;
  const auto rest = path.substr(slash + 1);
  // The last name is a child of the group that the names before it lead to.
  return rest.find('/') == std::string::npos ? child->GetGroup(rest) : child->GetGroupByPath(rest);
}

void PackageGroup::AddDownloadFile(const Ref<PackageInfo>& package) {
  if (!package) throw std::invalid_argument("package");
  std::lock_guard lock(locker);
  downloadInfoMap.Add(package->Path, package);
  downloadInfoList.push_back(package);
  totalLength += package->Size;
}

void PackageGroup::AddDownloadFile(const std::string& path) {
  const auto package = Manager()->GetPackageByPath(path);
  if (!package) {
    engine::Console::LogError("未找到package信息:" + path);
    return;
  }
  AddDownloadFile(package);
}

void PackageGroup::AddDownloadFiles(const std::vector<Ref<PackageInfo>>& packages) {
  for (const auto& package : packages) AddDownloadFile(package);
}

void PackageGroup::AddDownloadFiles(const std::vector<std::string>& paths) {
  for (const auto& path : paths) AddDownloadFile(path);
}

bool PackageGroup::TryAddDownloadFile(const Ref<PackageInfo>& package) {
  if (!package) return false;
  std::lock_guard lock(locker);
  if (downloadInfoMap.Contains(package->Path)) return false;
  AddDownloadFile(package);
  return true;
}

void PackageGroup::Clear(bool clearSubGroups) {
  Stop();
  std::lock_guard lock(locker);
  const auto kids = children.Values();
  for (const auto& child : kids) child->Clear(clearSubGroups);
  if (clearSubGroups) {
    for (const auto& child : kids) child->parent = nullptr;
    children.Clear();
  }
  downloadInfoMap.Clear();
  downloadInfoList.clear();
  waitDownloadList.clear();
  waitDownloadMap.clear();
  downloadingMap.Clear();
  retries_.clear();
  retryWake_ = {};
  downloadProgressChanged = false;
  downloadedCount = 0;
  totalLength = 0;
  speedInvoker.Reset();
}

// ---- state ----

void PackageGroup::SetDownloadState(DownloadState state) {
  if (downloadState == state) return;
  downloadState = state;
  if (auto changed = OnStateChanged) engine::Guarded([&] { changed(state); });
}

bool PackageGroup::IsActive() const {
  return static_cast<int32_t>(downloadState.load()) >= static_cast<int32_t>(DownloadState::Paused);
}

bool PackageGroup::IsRunningOrFinished() const {
  return static_cast<int32_t>(downloadState.load()) > static_cast<int32_t>(DownloadState::Stoped);
}

void PackageGroup::MarkLoaded(const Ref<PackageInfo>& package) {
  std::lock_guard lock(loadedLock_);
  if (!currentGroupLoadedMap.Contains(package->Path)) {
    currentGroupLoadedMap.Set(package->Path, package);
  }
}

bool PackageGroup::IsLoaded(const std::string& path) const {
  std::lock_guard lock(loadedLock_);
  return currentGroupLoadedMap.Contains(path);
}

void PackageGroup::MarkProgress() {
  downloadProgressChanged = true;
  if (const auto up = parent.Lock()) up->OnChildProgressChanged();
}

void PackageGroup::Describe(TypeBuilder<PackageGroup>& type) {
  type.Constructor<std::string>()
      .Constructor([](const PackageGroupInfo& info) { return New<PackageGroup>(info); })
      .Implements<IPackageDownloadReceiver>()
      .Method("AddGroup", &PackageGroup::AddGroup)
      .Method("GetGroup", &PackageGroup::GetGroup)
      .Method("GetGroupByPath", &PackageGroup::GetGroupByPath)
      .Method("AddDownloadFile", Overload<const Ref<PackageInfo>&>(&PackageGroup::AddDownloadFile))
      .Method("AddDownloadFile", Overload<const std::string&>(&PackageGroup::AddDownloadFile))
      .Method("AddDownloadFiles",
              Overload<const std::vector<Ref<PackageInfo>>&>(&PackageGroup::AddDownloadFiles))
      .Method("AddDownloadFiles",
              Overload<const std::vector<std::string>&>(&PackageGroup::AddDownloadFiles))
      .Method("TryAddDownloadFile", &PackageGroup::TryAddDownloadFile)
      .Method("Clear", &PackageGroup::Clear)
      .Method("Start", &PackageGroup::Start)
      .Method("Stop", &PackageGroup::Stop)
      .Method("Pause", &PackageGroup::Pause)
      .Method("Resume", &PackageGroup::Resume)
      .Method("GetCurrentProgressAsync", &PackageGroup::GetCurrentProgressAsync)
      .Method("GetProgressAsync", &PackageGroup::GetProgressAsync)
      .Method("IsCurrentComplete", &PackageGroup::IsCurrentComplete)
      .Method("IsComplete", &PackageGroup::IsComplete)
      .Method("IsCurrentCompleteAsync", &PackageGroup::IsCurrentCompleteAsync)
      .Method("IsCompleteAsync", &PackageGroup::IsCompleteAsync)
      .Method("Tick", &PackageGroup::Tick)
      .Property("Name", &PackageGroup::GetName, &PackageGroup::SetName)
      .Property("ExpectQueue", &PackageGroup::GetExpectQueue, &PackageGroup::SetExpectQueue)
      .Property("CurrentGroupTotalCount", &PackageGroup::GetCurrentGroupTotalCount)
      .Property("TotalCount", &PackageGroup::GetTotalCount)
      .Property("CurrentGroupDownloadedCount", &PackageGroup::GetCurrentGroupDownloadedCount)
      .Property("DownloadedCount", &PackageGroup::GetDownloadedCount)
      .Property("CurrentGroupTotalLength", &PackageGroup::GetCurrentGroupTotalLength)
      .Property("TotalLength", &PackageGroup::GetTotalLength)
      .Property("CurrentGroupDownloadedLength", &PackageGroup::GetCurrentGroupDownloadedLength)
      .Property("DownloadedLength", &PackageGroup::GetDownloadedLength)
      .Property("Progress", &PackageGroup::GetProgress)
      .Property("CurrentGroupProgress", &PackageGroup::GetCurrentGroupProgress)
      .Property("DownloadState", &PackageGroup::GetDownloadState)
      .Property("Speed", &PackageGroup::GetSpeed)
      .Property("Parent", &PackageGroup::GetParent)
      .Field("ConcurrentCount", &PackageGroup::ConcurrentCount)
      .Field("ErrorHandMethod", &PackageGroup::ErrorHandMethod)
      .Field("SortPriority", &PackageGroup::SortPriority)
      .Field("StartClearDownloadedList", &PackageGroup::StartClearDownloadedList)
      .Field("OnStateChanged", &PackageGroup::OnStateChanged)
      .Field("OnProgressChanged", &PackageGroup::OnProgressChanged_)
      .Field("OnSpeedChanged", &PackageGroup::OnSpeedChanged)
      .Field("OnCompleted", &PackageGroup::OnCompleted)
      .Field("OnError", &PackageGroup::OnError);
}

}  // namespace ostrel::packages
