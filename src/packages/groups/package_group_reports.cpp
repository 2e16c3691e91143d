#include <fmt/format.h>

#include "engine/scene/console.h"
#include "packages/collections/simple_object_pool.h"
#include "packages/downloads/package_download_handler.h"
#include "packages/groups/package_group.h"

// What the downloads of a group report to it, and what it passes up to its parent.
namespace ostrel::packages {
namespace {

using ProxyPool = SimpleObjectPool<PackageDownloadHandlerProxy>;

}  // namespace

// Every failure is logged by the group that saw it, so that a package that can never succeed (a
// pack without a packer, an address the server refuses) shows in the log, and not only to a
// script that set OnError.
void PackageGroup::LogFailure(const std::string& path, const std::string& url, int32_t code,
                              const std::string& message, const std::string& then) const {
  engine::Console::LogWarning(fmt::format("package group \"{}\": {} failed with {} ({}) from {}{}",
                                          Name, path, code, message, url, then));
}

void PackageGroup::OnSuccess(PackageDownloadHandler& handler) {
  const auto package = handler.GetPackage();
  if (!package) return;
  std::lock_guard lock(locker);
  if (const auto* proxy = downloadingMap.Find(package->Path)) {
    const auto done = *proxy;
    downloadingMap.Remove(package->Path);
    ProxyPool::Global().Recycle(done);
  }
  retries_.erase(package->Path);
  ++downloadedCount;
  MarkLoaded(package);
  MarkProgress();
}

void PackageGroup::OnFailed(PackageDownloadHandler& handler, int32_t errorCode,
                            const std::string& message) {
  const auto package = handler.GetPackage();
  const std::string path = package ? package->Path : std::string();
  const std::string url = handler.GetUrl();
  std::lock_guard lock(locker);
  std::string then;
  if (ErrorHandMethod == DownloadFileErrorHandMethod::None) {
    if (const auto* found = downloadingMap.Find(path)) {
      const auto proxy = *found;
      downloadingMap.Remove(path);
      proxy->Stop();
      ProxyPool::Global().Recycle(proxy);
      // At the front, so that it comes again after every other waiting package, and no earlier
      // than its pause allows.
      waitDownloadList.insert(waitDownloadList.begin(), package);
      waitDownloadMap.insert_or_assign(path, package);
      then = fmt::format("; tried again in {} s", NoteFailure(path));
    }
  } else {
    Stop();
    then = "; the group stops until it is started again";
  }
  LogFailure(path, url, errorCode, message, then);
  QueueError(errorCode, message, path, url);
  if (const auto up = parent.Lock()) up->OnClildOnFailed(*this, handler, errorCode, message);
}

void PackageGroup::OnClildOnFailed(PackageGroup&, PackageDownloadHandler& handler, int32_t code,
                                   const std::string& message) {
  const auto package = handler.GetPackage();
  const std::string path = package ? package->Path : std::string();
  std::lock_guard lock(locker);
  if (ErrorHandMethod != DownloadFileErrorHandMethod::None) Stop();
  QueueError(code, message, path, handler.GetUrl());
  if (const auto up = parent.Lock()) up->OnClildOnFailed(*this, handler, code, message);
}

void PackageGroup::QueueError(int32_t code, const std::string& message, const std::string& path,
                              const std::string& url) {
  // The report keeps the group, which a script may have let go of.
  Manager()->MainThreadDelayInvoke([self = Ref(this), code, message, path, url] {
    if (auto error = self->OnError) error(code, message, path, url);
  });
}

void PackageGroup::OnProgressChanged(PackageDownloadHandler&) { MarkProgress(); }

void PackageGroup::OnReceiveData(PackageDownloadHandler&, uint64_t length, bool fromCache) {
  if (fromCache) return;
  speedInvoker.AddLength(static_cast<int64_t>(length));
  if (const auto up = parent.Lock()) up->OnChildReceiveData(length, fromCache);
}

void PackageGroup::OnChildSuccess(PackageDownloadHandler&) { downloadProgressChanged = true; }

void PackageGroup::OnChildProgressChanged() { downloadProgressChanged = true; }

void PackageGroup::OnChildReceiveData(uint64_t length, bool fromCache) {
  if (!fromCache) speedInvoker.AddLength(static_cast<int64_t>(length));
}

}  // namespace ostrel::packages
