/*
 * Packs a folder tree of assets into bundles and writes a manifest bundle that describes them.
 * Build first assigns every asset file to a bundle and gathers faults, then stops if there are
 * any, and only afterwards works out dependencies and writes. Dependencies need the complete table
 * of sources, since a reference may lead to an asset of any bundle. Ordered maps and sets keep
 * bundles and dependencies in the same order on each run. The manifest goes last because it
 * carries the hashes of the finished bundles.
 */
#include "pack/bundle_build.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/binary.h"
#include "base/crypto.h"
#include "base/files.h"
#include "engine/assets/bundle_writer.h"
#include "engine/assets/serialization.h"

namespace ostrel::pack {
namespace {

using resources::CustomAssetBundleManifest;
using resources::CustomMainManifest;

constexpr std::string_view kRootBundle = "root";

std::string Padded(uint64_t offset, std::string_view bundle) {
  return std::string(offset, '\0').append(bundle);
}

// The 16 bytes of the digest become four 32-bit words. Braces evaluate their items from left to
// right, which matters because each Read moves the reader on.
resources::Hash128 HashOf(std::string_view bundle) {
  const std::string digest = Md5(bundle);
  BinaryReader words(digest);
  return {words.Read<uint32_t>(), words.Read<uint32_t>(), words.Read<uint32_t>(),
          words.Read<uint32_t>()};
}

class Build {
 public:
  explicit Build(const BuildOptions& options) : options_(options) {
    // Groups are brought to the form of the asset keys, so "UI/Icons/" is stored as "ui/icons". A
    // group given twice is kept once, and starts as unused.
    for (const std::string& group : options.groups)
      groups_.emplace(ToLower(Trim(group, "/")), false);
  }

  BuildResult Run() {
    for (const std::string& file : files::List(options_.source, files::Depth::Recursive)) {
      if (!IsAssetFile(file)) continue;
      // One unreadable file does not end the pass; its message is kept so that CheckAssets can
      // report it with the others.
      try {
        AddFile(file);
      } catch (const Error& error) {
        faults_.emplace_back(error.what());
      }
    }
    CheckGroups();
    CheckAssets();
    for (auto& [name, bundle] : bundles_) Describe(bundle);
    result_.manifest->OptimizeDada("", options_.hashKeys);
    result_.manifest->Initialize();

    // WriteBundle puts each hash into the record that the manifest was given, so every bundle must
    // be written before the manifest is serialized.
    for (const auto& [name, bundle] : bundles_) WriteBundle(bundle);
    Write(kManifestBundle, ManifestBundleOf(*result_.manifest, options_.offset));
    return std::move(result_);
  }

 private:
  struct Bundle {
    Bundle(const std::string& name, BundleWriter::TextSource texts)
        : writer(name, std::move(texts)) {
      record->Name = name;
    }

    BundleWriter writer;
    Ref<CustomAssetBundleManifest> record = New<CustomAssetBundleManifest>();
  };

  // Where an asset is read from on disk, and the name of the bundle it went into.
  struct Source {
    std::string file;
    std::string bundle;
  };

  void AddFile(const std::string& file) {
    // Trimming the slash makes a source work with or without one at its end. From the source
    // "game/Resources", the file "game/Resources/UI/Icon.png" becomes the asset "UI/Icon.png" with
    // the key "ui/icon.png", and without groups goes to "ui.stagehost3d".
    const std::string asset(TrimStart(std::string_view(file).substr(options_.source.size()), "/"));
    const std::string key = ToLower(asset);
    const std::string name = GroupOf(key) + std::string(kBundleExtension);
    if (name == kManifestBundle) {
      Throw(ErrorKind::InvalidData,
            fmt::format("{}: its bundle would be named as the manifest's", asset));
    }
    // The first asset of a bundle creates it, and later ones find it.
    Bundle& bundle = bundles_.try_emplace(name, name, Texts()).first->second;
    // Reading comes first: if it throws, neither the record nor sources_ names the asset.
    AddTo(bundle.writer, file, asset);
    bundle.record->Assets.push_back(asset);
    sources_[key] = {file, name};
  }

  // The returned function refers to this object and looks files up when called, so writers can be
  // created before sources_ is complete. It must not outlive the Build.
  BundleWriter::TextSource Texts() const {
    return [this](std::string_view other) { return BytesOf(other); };
  }

  static void AddTo(BundleWriter& writer, const std::string& file, const std::string& asset) {
    AssetFile read = AssetFile::Read(file, asset);
    writer.Add(std::move(read.path), std::move(read.bytes), std::move(read.settings));
  }

  /// A bundle reads its assets to find their references, and stops at the first fault; so the
  /// assets of one that has a fault are read again one by one, and every fault is told at once.
  void CheckAssets() {
    for (const auto& [name, bundle] : bundles_) {
      try {
        bundle.writer.References();
      } catch (const Error&) {
        FindFaults(bundle);
      }
    }
    if (faults_.empty()) return;
    Throw(ErrorKind::InvalidData,
          fmt::format("{}\n{} asset{} cannot be packed, so nothing was written",
                      Join(faults_, "\n"), faults_.size(), faults_.size() == 1 ? "" : "s"));
  }

  void FindFaults(const Bundle& bundle) {
    for (const std::string& asset : bundle.record->Assets) {
      BundleWriter alone(bundle.record->Name, Texts());
      // The lookup cannot miss, because AddFile enters an asset in the record and in sources_
      // together.
      AddTo(alone, sources_.at(ToLower(asset)).file, asset);
      try {
        alone.References();
      } catch (const Error& error) {
        faults_.emplace_back(error.what());
      }
    }
  }

  /// The innermost group that the asset lies in, or else its folder.
  std::string GroupOf(std::string_view asset) {
    // The search climbs from the asset towards the root and stops at the first group. With groups
    // "ui" and "ui/icons", "ui/icons/a.png" goes to "ui/icons". A group that is the file itself
    // loses its extension, so "ui/logo.png" gives "ui/logo".
    for (std::string_view place = asset; !place.empty(); place = path::Folder(place)) {
      const auto group = groups_.find(std::string(place));
      if (group == groups_.end()) continue;
      group->second = true;
      return std::string(place == asset ? path::WithoutExtension(place) : place);
    }
    // Files directly in the source have no folder to name their bundle after, so they share the
    // root one.
    return std::string(path::Folder(asset).empty() ? kRootBundle : path::Folder(asset));
  }

  void CheckGroups() const {
    for (const auto& [group, isUsed] : groups_) {
      if (!isUsed) Throw(ErrorKind::Argument, "there are no assets for the bundle " + group);
    }
  }

  std::optional<std::string> Locate(std::string_view asset) const {
    const auto found = sources_.find(ToLower(asset));
    return found == sources_.end() ? std::nullopt : std::optional(found->second.bundle);
  }

  bool IsBuiltIn(std::string_view asset) const {
    if (options_.builtIn.empty()) return false;
    // A reference that would lead out of the built-in folder has no confined path and does not
    // count as built in.
    const auto file = ConfinedPath(options_.builtIn, asset);
    return file && files::Exists(*file);
  }

  std::string BytesOf(std::string_view asset) const {
    const auto found = sources_.find(ToLower(asset));
    return found == sources_.end() ? "" : files::ReadBytes(found->second.file);
  }

  void Describe(Bundle& bundle) {
    const std::string& name = bundle.record->Name;
    // The set drops repeated references to the same bundle and sorts the names. References within
    // the bundle are no dependency, and those to built-in assets need neither an entry nor a
    // warning.
    std::set<std::string> depends;
    for (const std::string& reference : bundle.writer.References()) {
      if (const std::optional<std::string> holder = Locate(reference)) {
        if (*holder != name) depends.insert(*holder);
      } else if (!IsBuiltIn(reference)) {
        result_.warnings.push_back(
            fmt::format("{} refers to {}, which is not packed", name, reference));
      }
    }
    bundle.record->Depends.assign(depends.begin(), depends.end());
    result_.manifest->AddABInfo(bundle.record);
  }

  void WriteBundle(const Bundle& bundle) const {
    const std::string bytes =
        bundle.writer.Finish([this](std::string_view asset) { return Locate(asset); });
    // The hash covers the bundle without its padding, so a different offset leaves it unchanged.
    bundle.record->Hash = HashOf(bytes);
    Write(bundle.record->Name, Padded(options_.offset, bytes));
  }

  void Write(std::string_view name, std::string_view bytes) const {
    const std::string file = path::Combine(options_.output, name);
    files::CreateFolderOf(file);
    files::Write(file, bytes);
  }

  // Only a reference is kept, so the options must outlive the Build; BuildBundles uses it up
  // within one expression.
  const BuildOptions& options_;
  std::map<std::string, bool> groups_;  // with whether any asset lies in it
  std::map<std::string, Bundle> bundles_;
  std::map<std::string, Source> sources_;  // by lower-case asset path
  BuildResult result_{New<CustomMainManifest>(), {}};
  std::vector<std::string> faults_;
};

}  // namespace

BuildResult BuildBundles(const BuildOptions& options) { return Build(options).Run(); }

std::string ManifestBundleOf(const CustomMainManifest& manifest, uint64_t offset) {
  // The manifest is the only asset in this bundle and is stored uncompared with others, so the
  // writer gets no text source and Finish no lookup.
  BundleWriter writer{std::string(kManifestBundle)};
  writer.Add("manifest.asset", WriteAsset(manifest).Dump());
  return Padded(offset, writer.Finish());
}

}  // namespace ostrel::pack
