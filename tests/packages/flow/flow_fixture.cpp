/*
 * Gives the flow tests a package manager with its cache in the test's data folder, a loopback
 * server and the catalogue that ties them together. Size and checksum of an added package are
 * taken from the very bytes the server hands out, so a download passes its checks unless a test
 * alters one side. Packages are added first, Initialize then passes the catalogue to the manager,
 * and queues can be asked for after that. The receiver logs its calls under a lock, so a test can
 * read the log while a download runs.
 */
#include "flow_fixture.h"

#include "base/files.h"
#include "base/stream.h"
#include "base/workers.h"
#include "packages/catalog/package_utils.h"
#include "packages/collections/simple_object_pool.h"
#include "packages/queues/download_policy.h"
#include "packages/queues/download_queue.h"
#include "packages/queues/download_queue_manager.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {

// Code and message are stored before the word is noted. A test that has seen "failed" or a later
// word through the lock can therefore read both.
void RecordingReceiver::OnFailed(PackageDownloadHandler&, int32_t errorCode,
                                 const std::string& text) {
  code = errorCode;
  message = text;
  Note("failed");
}

std::vector<std::string> RecordingReceiver::Events() const {
  std::lock_guard lock(lock_);
  return events_;
}

bool RecordingReceiver::Has(const std::string& event) const {
  // Both iterators must come from one copy; two calls of Events would give iterators into
  // different vectors.
  const auto events = Events();
  return std::ranges::find(events, event) != events.end();
}

void RecordingReceiver::Note(std::string event) {
  std::lock_guard lock(lock_);
  events_.push_back(std::move(event));
}

void RecordingReceiver::Describe(TypeBuilder<RecordingReceiver>& type) {
  type.Implements<IPackageDownloadReceiver>();
}

FlowTest::FlowTest() { Register<RecordingReceiver>(); }

void FlowTest::SetUp() {
  EngineTest::SetUp();
  manager = PackageManager::Instance();
  manager->CacheDir = dataFolder.Path("cache");
  manager->SetRemoteURLRoot(server.Url("/cdn/"));
  // An HTTP error then ends a download after a single request, which the tests rely on when they
  // count requests.
  manager->RetryTimes = 0;
  config = New<RemoteResConfig>();
}

void FlowTest::TearDown() {
  // Downloads are stopped while the server and the engine still exist. The weak reference may be
  // empty here.
  if (manager) manager->StopAll();
  server.Stop();
  EngineTest::TearDown();
}

Ref<PackageInfo> FlowTest::AddPackage(const std::string& path, const std::string& bytes,
                                      int32_t priority) {
  // The id is the number of packages already listed: 0, 1, 2 and so on. The list may be null
  // before the first one.
  auto package = New<SingleABPackageInfo>();
  package->Path = path;
  package->Size = static_cast<int32_t>(bytes.size());
  package->Crc = Crc(bytes);
  package->Priority = priority;
  package->SetId(
      static_cast<int32_t>(config->GetPackageList() ? config->GetPackageList()->size() : 0));
  config->AddRemotePackage(package);
  server.Serve("/cdn/" + path, bytes);
  return package;
}

Ref<PackageInfo> FlowTest::AddPacked(
    const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
    const Ref<IPackagePacker>& packer) {
  std::vector<PackFile> files;
  std::vector<std::string> names;
  for (const auto& [name, bytes] : entries) {
    // Source files are named by index, so an entry name such as "../../outside.ab" has no say in
    // where its source is written.
    const auto source = dataFolder.Path("sources/" + std::to_string(files.size()));
    files::CreateFolderOf(source);
    files::Write(source, bytes);
    files.emplace_back(name, source);
    names.push_back(name);
  }
  // Size and checksum describe the packed stream, since that is what is transferred, not the
  // entries in it.
  MemoryStream packed;
  (packer ? packer : Ref<IPackagePacker>(New<PackageDefaultPacker>()))->Pack(files, packed);
  auto package = New<MultiABPackageInfo>();
  package->Path = path;
  package->SetAbList(names);
  package->Size = static_cast<int32_t>(packed.Bytes().size());
  package->Crc = Crc(packed.Bytes());
  package->SetId(
      static_cast<int32_t>(config->GetPackageList() ? config->GetPackageList()->size() : 0));
  config->AddRemotePackage(package);
  server.Serve("/cdn/" + path, packed.Bytes());
  return package;
}

void FlowTest::Initialize() {
  manager->InitFromConfig(config, nullptr);
  // A failed assertion leaves only this helper; the calling test runs on.
  ASSERT_TRUE(manager->GetQueueManager());
}

Ref<PackageDownloadHandlerProxy> FlowTest::Proxy(const Ref<PackageInfo>& package,
                                                 const Ref<DownloadQueue>& queue) {
  auto proxy = New<PackageDownloadHandlerProxy>(package);
  // Without a queue the proxy keeps its own default.
  if (queue) proxy->SetExpectQueue(queue);
  return proxy;
}

// The queues are reached through the queue manager, so call these after Initialize.
Ref<DownloadQueue> FlowTest::LoadQueue() const {
  return manager->GetQueueManager()->GetPolicy()->GetLoadQueue();
}
Ref<DownloadQueue> FlowTest::NormalQueue() const {
  return manager->GetQueueManager()->GetPolicy()->GetNormalQueue();
}
Ref<DownloadQueue> FlowTest::SilentQueue() const {
  return manager->GetQueueManager()->GetPolicy()->GetSilentQueue();
}

std::string FlowTest::CachePath(const std::string& path) const {
  return dataFolder.Path("cache/" + path);
}

uint32_t FlowTest::Crc(const std::string& bytes) {
  MemoryStream stream(bytes);
  return PackageUtils::StreamCrc(stream);
}

std::string FlowTest::Bytes(size_t count, char fill) { return std::string(count, fill); }

}  // namespace ostrel::packages
