/*
 * Opens bundles and loads objects from them, at once or through requests. Each way in makes an
 * Opener, run by the caller or a worker, and the resulting BundleFile becomes an AssetBundle
 * listed by name in OpenBundles. Loads go to its Contents, which keeps what it has imported and
 * follows references into its own files, linked open bundles or the resources folder. Asset
 * requests share the Contents, so they can finish after Unload has destroyed the bundle object.
 */
#include "engine/assets/asset_bundle.h"

#include "base/text.h"
#include "base/url.h"
#include "base/workers.h"
#include "engine/assets/bundle_file.h"
#include "engine/device/application.h"
#include "engine/device/web_request.h"
#include "engine/scene/console.h"
#include "engine/scene/worker_job.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr std::string_view kFromMemory = "in memory";

/// By name. Several of one name may be open, and then the latest serves references.
TextMap<std::vector<Ref<AssetBundle>>>& OpenBundles() {
  // Never freed, so a bundle that is torn down while static objects are being destroyed still
  // finds the map.
  static auto& bundles = *new TextMap<std::vector<Ref<AssetBundle>>>;
  return bundles;
}

/// "<data path>!assets/" is how Android names the inside of the app's package: the Packed/ folder.
std::string OutsidePackage(std::string_view file) {
  constexpr std::string_view kInside = "!assets/";
  const size_t mark = file.find(kInside);
  // Only the app's own package maps to the folder; a path into any other archive stays as it is.
  // With a data path of "/app/base.apk", "/app/base.apk!assets/ui/main" becomes "ui/main" under
  // the packed assets path.
  if (mark == file.npos || file.substr(0, mark) != Application::GetDataPath())
    return std::string(file);
  return fmt::format("{}/{}", Application::GetPackedAssetsPath(),
                     file.substr(mark + kInside.size()));
}

auto FileOpener(std::string_view file, uint64_t offset) {
  // The path is worked out here, but the file is opened when the opener runs, so on a worker both
  // the reading and its errors happen there.
  return [file = OutsidePackage(file), offset] {
    return std::make_unique<BundleFile>(File(file, File::Mode::Read), offset);
  };
}

auto MemoryOpener(std::string bytes, uint64_t offset) {
  // Good for one call, since that call moves the bytes out; hence the mutable lambda.
  return [bytes = std::move(bytes), offset]() mutable {
    return std::make_unique<BundleFile>(std::move(bytes), offset);
  };
}

}  // namespace

/// The file and what has been loaded from it. Requests in flight share it with the bundle.
class AssetBundle::Contents {
 public:
  // The slots are counted through file_, as the parameter has been moved from by then; file_ must
  // stay declared before slots_.
  explicit Contents(std::unique_ptr<BundleFile> file)
      : file_(std::move(file)), slots_(file_->Entries().size()) {}

  const BundleFile& Stored() const { return *file_; }

  Ref<StageObject> Load(std::string_view name, const Type& type) {
    // Several files can share a short name. Asked for a TextAsset called "hero", this imports
    // hero.png, finds none in it and goes on to hero.txt.
    for (const uint32_t index : file_->Find(name)) {
      if (!ImportedAsset::CanHold(file_->Entries()[index].path, type)) continue;
      if (Ref<StageObject> asset = Import(index).Select(type)) return asset;
    }
    return nullptr;
  }

  std::vector<Ref<StageObject>> LoadAll(const Type& type) {
    std::vector<Ref<StageObject>> assets;
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (ImportedAsset::CanHold(file_->Entries()[i].path, type)) Import(i).SelectAll(type, assets);
    }
    return assets;
  }

  void DestroyAssets() {
    for (Slot& slot : slots_) {
      // The slot is emptied before anything is destroyed, so a later load, as from a request still
      // in flight, imports the file again.
      const ImportedAsset asset = std::exchange(slot.asset, {});
      for (const Ref<StageObject>& object : asset.Objects()) DestroyImmediate(object);
    }
  }

 private:
  struct Slot {
    ImportedAsset asset;
    /// Why it did not load; a second try would end the same way.
    std::string fault;
  };

  const ImportedAsset& Import(size_t index) {
    Slot& slot = slots_[index];
    // Imports on first use, and again once the main object is gone. The slot is filled only when
    // the import is complete, so files that refer to each other would recurse without end if the
    // chain check in ResolveReference did not throw.
    if (!slot.asset.IsAlive() && slot.fault.empty()) {
      try {
        slot.asset = ImportedAsset(file_->Read(index),
                                   [this](std::string_view path) { return Resolve(path); });
      } catch (const Error& error) {
        slot.fault = fmt::format("bundle {}: {}", file_->Name(), error.what());
      }
    }
    // Logged at each attempt, not just the first, so every load that comes back empty has its
    // reason in the console.
    if (!slot.fault.empty()) Console::LogError(slot.fault);
    return slot.asset;
  }

  std::optional<ImportedAsset> ImportPath(std::string_view path) {
    const std::span<const uint32_t> found = file_->Find(path);
    // Find also matches file names and stems, but lists full paths first, so looking at the first
    // match is enough. A reference to "a.png" does not take "ui/a.png". No value means the bundle
    // lacks the file; an empty asset means the file is there but did not load.
    if (found.empty() || !EqualsIgnoreCase(file_->Entries()[found[0]].path, path)) return {};
    return Import(found[0]);
  }

  ImportedAsset Resolve(std::string_view path) {
    if (std::optional<ImportedAsset> own = ImportPath(path)) return *own;
    const std::string* link = file_->FindLink(path);
    // A path that is neither in this bundle nor linked to another is looked for in the resources
    // folder.
    if (!link) return LoadResourceFile(path);
    const auto open = OpenBundles().find(*link);
    if (open == OpenBundles().end()) return {};
    // The copy keeps the other bundle's contents alive through the import, even if that bundle is
    // unloaded meanwhile.
    const std::shared_ptr<Contents> other = open->second.back()->contents_;
    return other->ImportPath(path).value_or(ImportedAsset());
  }

  const std::unique_ptr<BundleFile> file_;
  std::vector<Slot> slots_;
};

AssetBundle::AssetBundle(std::unique_ptr<BundleFile> file)
    : contents_(std::make_shared<Contents>(std::move(file))) {
  SetName(contents_->Stored().Name());
  // This reference keeps the bundle open after callers have dropped theirs; Teardown takes it out.
  OpenBundles()[GetName()].emplace_back(this);
}

Ref<AssetBundle> AssetBundle::Open(std::string_view source, const Opener& open,
                                   std::string& error) {
  // The opener runs inside the try, so a missing file, a damaged index and a rethrown worker error
  // all end as a logged message and a null bundle.
  try {
    return New<AssetBundle>(open());
  } catch (const std::exception& failure) {
    error = fmt::format("cannot open the bundle {}: {}", source, failure.what());
    Console::LogError(error);
    return nullptr;
  }
}

void AssetBundle::OpenOnWorker(Ref<BundleRequest> request, std::string source, Opener open) {
  // Shared by the worker, which fills it, and the callback, which empties it. The worker only
  // reads the file; the AssetBundle is made in the callback.
  const auto file = std::make_shared<std::unique_ptr<BundleFile>>();
  const Ref<WorkerJob> job = WorkerJob::Start([file, open = std::move(open)] { *file = open(); });
  // The callback refers to its job weakly, since a job that held a callback holding the job would
  // never be freed.
  job->WhenDone([request = std::move(request), source = std::move(source), file,
                 opened = Weak<WorkerJob>(job)] {
    // Stands in for the opener: it raises the worker's error or hands over the finished file, so
    // that Open treats both as in a direct load.
    const Opener outcome = [&] {
      opened->RethrowError();
      return std::move(*file);
    };
    // The bundle and the error are set before Complete, so whoever it notifies can read them.
    request->bundle_ = Open(source, outcome, request->error_);
    request->Complete();
  });
}

Ref<AssetBundle> AssetBundle::LoadFromFile(std::string_view file, uint64_t offset) {
  std::string error;
  return Open(file, FileOpener(file, offset), error);
}

Ref<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes) {
  std::string error;
  return Open(kFromMemory, MemoryOpener(std::move(bytes), 0), error);
}

Ref<BundleRequest> AssetBundle::LoadFromFileAsync(std::string_view file, uint64_t offset) {
  Ref<BundleRequest> request = New<BundleRequest>();
  OpenOnWorker(request, std::string(file), FileOpener(file, offset));
  return request;
}

Ref<BundleRequest> AssetBundle::LoadFromMemoryAsync(std::string bytes) {
  Ref<BundleRequest> request = New<BundleRequest>();
  OpenOnWorker(request, std::string(kFromMemory), MemoryOpener(std::move(bytes), 0));
  return request;
}

Ref<BundleRequest> AssetBundle::LoadFromAddress(std::string_view url, uint64_t offset) {
  if (const std::optional<std::string> file = LocalFileOf(url)) {
    return LoadFromFileAsync(*file, offset);
  }
  Ref<BundleRequest> request = New<BundleRequest>();
  const Ref<WebRequest> download = WebRequest::Get(std::string(url));
  download->WhenDone([request, offset, done = Weak<WebRequest>(download)] {
    // Until the download proves good, the opener just throws its error, so a network failure
    // reaches the request the same way as a corrupt bundle.
    Opener open = [error = done->GetError()]() -> std::unique_ptr<BundleFile> {
      Throw(ErrorKind::Network, error);
    };
    if (done->Succeeded()) open = MemoryOpener(done->GetData(), offset);
    OpenOnWorker(request, done->url, std::move(open));
  });
  return request;
}

// Teardown clears the contents, so using a bundle after Unload throws here instead of following a
// null pointer.
const std::shared_ptr<AssetBundle::Contents>& AssetBundle::OpenContents() const {
  if (!contents_) Throw(ErrorKind::InvalidOperation, "the bundle " + GetName() + " is unloaded");
  return contents_;
}

bool AssetBundle::Contains(std::string_view name) const {
  return !OpenContents()->Stored().Find(name).empty();
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (const BundleFile::Entry& entry : OpenContents()->Stored().Entries()) {
    names.push_back(ToLower(entry.path));
  }
  return names;
}

Ref<StageObject> AssetBundle::LoadAsset(std::string_view name, const Type& type) {
  // Holds a copy of the pointer, because code that runs during the load may unload this bundle and
  // clear the member.
  return std::shared_ptr(OpenContents())->Load(name, type);
}

Ref<AssetRequest> AssetBundle::LoadAssetAsync(std::string_view name, const Type& type) {
  // The capture is made now, so an unloaded bundle throws here and not in the request. The name is
  // copied as its view may not last; the type is held by reference and has to outlive the request.
  return AssetRequest::Start([contents = OpenContents(), name = std::string(name), &type] {
    return std::vector{contents->Load(name, type)};
  });
}

std::vector<Ref<StageObject>> AssetBundle::LoadAllAssets(const Type& type) {
  return std::shared_ptr(OpenContents())->LoadAll(type);
}

Ref<AssetRequest> AssetBundle::LoadAllAssetsAsync(const Type& type) {
  return AssetRequest::Start(
      [contents = OpenContents(), &type] { return contents->LoadAll(type); });
}

void AssetBundle::Unload(bool destroyAssets) {
  // Taken first, as destroying the bundle runs Teardown, which clears contents_.
  const std::shared_ptr<Contents> contents = contents_;
  DestroyImmediate(this);
  if (contents && destroyAssets) contents->DestroyAssets();
}

void AssetBundle::Teardown() {
  // Uses the stored name, under which the constructor listed the bundle, because SetName can
  // change the object's own. It must be read before the contents are released.
  const auto namesakes = OpenBundles().find(contents_->Stored().Name());
  contents_.reset();
  std::erase(namesakes->second, this);
  // Resolve takes the last bundle of any list it finds, so an empty list must not stay behind.
  if (namesakes->second.empty()) OpenBundles().erase(namesakes);
}

void AssetBundle::Describe(TypeBuilder<AssetBundle>& type) {
  const Type& any = TypeOf<StageObject>();
  type.StaticMethod("LoadFromFile", &AssetBundle::LoadFromFile)
      .Defaults(0)
      .StaticMethod("LoadFromFileAsync", &AssetBundle::LoadFromFileAsync)
      .Defaults(0)
      .StaticMethod("LoadFromAddress", &AssetBundle::LoadFromAddress)
      .Defaults(0)
      .StaticMethod("LoadFromMemory", &AssetBundle::LoadFromMemory)
      .StaticMethod("LoadFromMemoryAsync", &AssetBundle::LoadFromMemoryAsync)
      .Method("Contains", &AssetBundle::Contains)
      .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
      .Method("LoadAsset", &AssetBundle::LoadAsset)
      .Defaults(any)
      .Method("LoadAssetAsync", &AssetBundle::LoadAssetAsync)
      .Defaults(any)
      .Method("LoadAllAssets", &AssetBundle::LoadAllAssets)
      .Defaults(any)
      .Method("LoadAllAssetsAsync", &AssetBundle::LoadAllAssetsAsync)
      .Defaults(any)
      .Method("Unload", &AssetBundle::Unload);
}

void BundleRequest::Describe(TypeBuilder<BundleRequest>& type) {
  type.Property("bundle", &BundleRequest::GetBundle).Property("error", &BundleRequest::GetError);
}

}  // namespace ostrel::engine
