/*
 * Resource paths become assets in three steps: an index of folder listings gives the candidate
 * files, a store ranks the game's root before the built-in one and caches what it imports, and the
 * public functions pick the objects of the wanted type. They share one store for the whole
 * process, so a file that one call has loaded serves the next while its asset is alive.
 * Asynchronous requests are posted to the main thread and run the same lookup there.
 */
#include "engine/assets/resources.h"

#include <algorithm>
#include <set>

#include "base/files.h"
#include "base/ordered_map.h"
#include "base/text.h"
#include "base/workers.h"
#include "engine/assets/asset_file.h"
#include "engine/engine.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

struct ResourceFile {
  std::string file;
  /// Below its root, in its authored case.
  std::string path;
};

/// Finds names in folders without regard to case. A folder is listed once, and again whenever a
/// name is not found in it, so that new files show.
class FolderIndex {
 public:
  /// The folders that a path below `root` names.
  std::vector<std::string> Folders(const std::string& root, std::string_view below) {
    // Each name in the path replaces the set by the matches one level down: "UI/Icons" looks for
    // "ui" in the root and then for "icons" in each folder found. Folders that differ only in case
    // all stay in the set. An empty path gives the root itself, whether or not it exists.
    std::vector<std::string> folders{root};
    for (const std::string_view name : SplitViews(below, "/", SplitMode::DropEmpty)) {
      folders = Find(folders, name, &Listing::folders);
    }
    return folders;
  }

  /// The files that a path names, with or without their extension.
  std::vector<std::string> Files(const std::string& root, std::string_view below) {
    return Find(Folders(root, path::Folder(below)), path::FileName(below), &Listing::files);
  }

  void Forget() { listings_.clear(); }

 private:
  using Entries = TextMap<std::vector<std::string>>;  // by lower-case name
  // The keys are lower-case, but the values keep the authored case and still begin with the root,
  // which the store cuts off later.
  struct Listing {
    Entries files;
    Entries folders;
  };

  static Listing List(const std::string& folder) {
    Listing listing;
    // A missing folder gives an empty listing instead of an error, so a root that is not there
    // simply has no matches.
    if (!files::FolderExists(folder)) return listing;
    for (const std::string& below : files::ListFolders(folder)) {
      listing.folders[ToLower(path::FileName(below))].push_back(below);
    }
    for (const std::string& file : files::List(folder)) {
      if (!IsAssetFile(file)) continue;
      listing.files[ToLower(path::FileName(file))].push_back(file);
      // "Icon.png" answers to both "icon.png" and "icon", and "icon" may also hold an "Icon.json"
      // beside it. A file without an extension has equal name and stem, so it is entered once or
      // it would be found twice.
      if (!path::Extension(file).empty()) listing.files[ToLower(path::Stem(file))].push_back(file);
    }
    return listing;
  }

  std::vector<std::string> Find(const std::vector<std::string>& folders, std::string_view name,
                                Entries Listing::* kind) {
    const std::string key = ToLower(name);
    std::vector<std::string> found;
    for (const std::string& folder : folders) {
      // A folder not seen before gets an empty listing here, which lacks the key and so is filled
      // from disk by the next line.
      Listing& listing = listings_[folder];
      // Each miss lists the folder again. A hit comes from the cache until Forget, even if the
      // file has gone in the meantime.
      if (!(listing.*kind).contains(key)) listing = List(folder);
      if (const auto entry = (listing.*kind).find(key); entry != (listing.*kind).end()) {
        found.insert(found.end(), entry->second.begin(), entry->second.end());
      }
    }
    return found;
  }

  TextMap<Listing> listings_;
};

// `Own` leaves out the game's Resources folder and searches the built-in root alone.
enum class Roots { GameAndOwn, Own };

class ResourceStore {
 public:
  static ResourceStore& Get() {
    // The store is allocated and never freed, so its assets are not destroyed among the other
    // static objects at exit.
    static ResourceStore& store = *new ResourceStore;
    return store;
  }

  /// The game's files before the runtime's own; a file of the game hides one at the same path.
  std::vector<ResourceFile> Find(std::string_view below, bool withFolders,
                                 Roots roots = Roots::GameAndOwn) {
    std::vector<ResourceFile> found;
    std::set<std::string> seen;
    for (const std::string& root : RootFolders(roots)) {
      std::vector<std::string> matches = index_.Files(root, below);
      if (withFolders) AddFilesBelow(index_.Folders(root, below), matches);
      for (std::string& file : matches) {
        std::string relative(TrimStart(std::string_view(file).substr(root.size()), "/"));
        // The key is the path below the root with its extension, so the game's "ui/icon.png" hides
        // a built-in "UI/Icon.png" but not a "UI/Icon.jpg".
        if (seen.insert(ToLower(relative)).second) found.push_back({file, std::move(relative)});
      }
      // A lookup of one name stops at the first root that has a match, whatever the type of that
      // file. A folder lookup goes on and merges the roots.
      if (!withFolders && !found.empty()) break;
    }
    return found;
  }

  ImportedAsset Load(const ResourceFile& resource) {
    if (const auto known = loaded_.find(resource.file);
        known != loaded_.end() && known->second.IsAlive()) {
      return known->second;
    }
    try {
      // LoadResourceFile leads back into this store, so an import that calls it may add entries to
      // `loaded_`. The iterator from above is therefore not used again, and the new entry goes in
      // by key.
      ImportedAsset asset(AssetFile::Read(resource.file, resource.path), &LoadResourceFile);
      loaded_.insert_or_assign(resource.file, asset);
      return asset;
    } catch (const Error& error) {
      // The failure is not remembered, so a later request reads the file and logs the error again.
      Console::LogError(error.what());
      return {};
    }
  }

  // If A is all that holds B, the first pass may erase just A, and the next one then finds B
  // unheld. The loop ends with a pass that erases nothing.
  void DropUnused() {
    // One asset may be all that holds another.
    while (std::erase_if(loaded_, [](const auto& entry) { return !entry.second.IsHeld(); }) > 0) {
    }
    index_.Forget();
  }

 private:
  // The order is the priority, since Find keeps the first file at a path. A setting that is empty
  // adds no root.
  static std::vector<std::string> RootFolders(Roots roots) {
    const EngineSettings& settings = Engine::Settings();
    std::vector<std::string> folders;
    if (roots == Roots::GameAndOwn && !settings.gameFolder.empty())
      folders.push_back(path::Combine(settings.gameFolder, "Resources"));
    if (!settings.builtInFolder.empty()) folders.push_back(settings.builtInFolder);
    return folders;
  }

  static void AddFilesBelow(const std::vector<std::string>& folders,
                            std::vector<std::string>& into) {
    for (const std::string& folder : folders) {
      if (!files::FolderExists(folder)) continue;
      std::ranges::copy_if(files::List(folder, files::Depth::Recursive), std::back_inserter(into),
                           IsAssetFile);
    }
  }

  FolderIndex index_;
  TextMap<ImportedAsset> loaded_;
};

// CanHold gets just the path and the type, so a file that it refuses is not imported. A candidate
// without a fitting object does not end the search; the next one is tried.
Ref<StageObject> LoadFrom(Roots roots, std::string_view path, const Type& type) {
  ResourceStore& store = ResourceStore::Get();
  for (const ResourceFile& resource : store.Find(path, false, roots)) {
    if (!ImportedAsset::CanHold(resource.path, type)) continue;
    if (Ref<StageObject> asset = store.Load(resource).Select(type)) return asset;
  }
  return nullptr;
}

std::vector<Ref<StageObject>> LoadAllFrom(Roots roots, std::string_view path, const Type& type) {
  ResourceStore& store = ResourceStore::Get();
  std::vector<Ref<StageObject>> assets;
  for (const ResourceFile& resource : store.Find(path, true, roots)) {
    if (ImportedAsset::CanHold(resource.path, type)) store.Load(resource).SelectAll(type, assets);
  }
  return assets;
}

}  // namespace

ImportedAsset LoadResourceFile(std::string_view file) {
  ResourceStore& store = ResourceStore::Get();
  for (const ResourceFile& resource : store.Find(file, false)) {
    // Find also accepts a name without its extension, but here the whole path must match:
    // "ui/icon" finds "ui/icon.png" and is refused by this comparison.
    if (EqualsIgnoreCase(resource.path, file)) return store.Load(resource);
  }
  return {};
}

Ref<StageObject> AssetRequest::GetAsset() const { return assets_.empty() ? nullptr : assets_[0]; }

Ref<AssetRequest> AssetRequest::Start(std::function<std::vector<Ref<StageObject>>()> load) {
  Ref<AssetRequest> request = New<AssetRequest>();
  // The posted function holds a reference of its own, which keeps the request alive until it has
  // run, even if the caller drops it.
  MainThread::Post([request, load = std::move(load)] {
    Guarded([&] { request->assets_ = load(); });
    // LoadAsync gives a list with one null when nothing is found. Without this step GetAllAssets
    // would show that null as an asset.
    std::erase_if(request->assets_, [](const Ref<StageObject>& asset) { return !asset; });
    request->Complete();
  });
  return request;
}

void AssetRequest::Describe(TypeBuilder<AssetRequest>& type) {
  type.Property("asset", &AssetRequest::GetAsset)
      .Property("allAssets", &AssetRequest::GetAllAssets);
}

Ref<StageObject> Resources::Load(std::string_view path, const Type& type) {
  return LoadFrom(Roots::GameAndOwn, path, type);
}

bool Resources::Exists(std::string_view path) {
  return !ResourceStore::Get().Find(path, false).empty();
}

Ref<AssetRequest> Resources::LoadAsync(std::string_view path, const Type& type) {
  // The path is copied, because the caller's view may be gone when the load runs. The type is
  // captured by reference and has to outlive the request.
  return AssetRequest::Start(
      [path = std::string(path), &type] { return std::vector{Load(path, type)}; });
}

std::vector<Ref<StageObject>> Resources::LoadAll(std::string_view path, const Type& type) {
  return LoadAllFrom(Roots::GameAndOwn, path, type);
}

Ref<StageObject> Resources::LoadOwn(std::string_view path, const Type& type) {
  return LoadFrom(Roots::Own, path, type);
}

bool Resources::ExistsOwn(std::string_view path) {
  return !ResourceStore::Get().Find(path, false, Roots::Own).empty();
}

std::vector<Ref<StageObject>> Resources::LoadAllOwn(std::string_view path, const Type& type) {
  return LoadAllFrom(Roots::Own, path, type);
}

void Resources::UnloadUnusedAssets() { ResourceStore::Get().DropUnused(); }

void Resources::Describe(TypeBuilder<Resources>& type) {
  const Type& any = TypeOf<StageObject>();
  // Load also exists as a template, so its bare name would be ambiguous here; the lambda settles
  // on the form that takes a type.
  type.StaticMethod("Load", [](std::string_view path, const Type& of) { return Load(path, of); })
      .Defaults(any)
      .StaticMethod("LoadAsync", &Resources::LoadAsync)
      .Defaults(any)
      .StaticMethod("LoadAll", &Resources::LoadAll)
      .Defaults(any)
      .StaticMethod("UnloadUnusedAssets", &Resources::UnloadUnusedAssets);
}

}  // namespace ostrel::engine
