/*
 * Turns a folder of built bundles into downloadable content: package files, a catalogue that
 * describes them and a copy of the manifest. BuildContent sorts each bundle into a pack or leaves
 * it as a package of its own, and checks every pack and group argument before it writes. It then
 * copies or zips the packages, measures the written files for the catalogue, and fills the groups
 * from the finished packages. Output names pass through Target, which keeps them inside the output
 * folder.
 */
#include "pack/content_build.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <ranges>

#include "base/files.h"
#include "base/text.h"
#include "packages/catalog/package_utils.h"

namespace ostrel::pack {
namespace {

using packages::MultiABPackageInfo;
using packages::PackageInfo;
using packages::PackageUtils;
using packages::PackageZIPPacker;
using packages::RemoteResConfig;
using packages::SingleABPackageInfo;

/// Whether the bundle is the folder's own ("text.stagehost3d" for "text"), or lies below it.
bool IsBelow(std::string_view path, std::string_view folder) {
  // An empty folder claims every bundle.
  if (folder.empty() || path == folder) return true;
  if (!path.starts_with(folder) || path.size() == folder.size()) return false;
  const char next = path[folder.size()];
  // The character after the folder's name decides. "text" claims "text/a.stagehost3d" and
  // "text.stagehost3d", but not "texture.stagehost3d", and not "text.old/a.stagehost3d", where a
  // slash follows the dot.
  return folder.ends_with('/') || next == '/' ||
         (next == '.' && path.find('/', folder.size()) == std::string_view::npos);
}

/// Every bundle file, relative to the folder, in order; the manifest is not a package.
std::vector<std::string> ListBundles(const ContentOptions& options) {
  std::vector<std::string> names;
  for (const std::string& file : files::List(options.bundles, files::Depth::Recursive)) {
    if (files::FolderExists(file)) continue;
    // The extra 1 drops the separator, so the bundles folder is expected without a slash at its
    // end.
    std::string name = file.substr(options.bundles.size() + 1);
    if (name != options.manifestName) names.push_back(std::move(name));
  }
  // Sorted names make the contents of each pack independent of the order in which the disk lists
  // files.
  std::ranges::sort(names);
  return names;
}

// Joins the two, and throws when a name such as "../x" would leave the folder.
std::string Target(const std::string& folder, const std::string& name) {
  const auto target = ConfinedPath(folder, name);
  if (!target) Throw(ErrorKind::Argument, fmt::format("\"{}\" would leave {}", name, folder));
  return *target;
}

/// Refuses a pack or a group whose folder holds no bundle, naming the argument: it would write
/// nothing, or an empty group, without a word. Bundle names are lower case, as the build makes
/// them.
void CheckClaims(std::string_view option, const std::pair<std::string, std::string>& entry,
                 const std::vector<std::string>& bundles, bool claimed) {
  if (claimed) return;
  const auto& [name, folder] = entry;
  std::string error =
      fmt::format("{} {}={}: no bundle lies below {}", option, name, folder, folder);
  // A hint is added when the cause can be told. For "UI" with bundles below "ui" it is the case of
  // the letters; for a pack whose folder does hold bundles, an earlier pack took them all. Groups
  // do not compete for bundles, so the second hint is for packs only.
  const std::string lower = ToLower(folder);
  if (lower != folder && std::ranges::any_of(bundles, [&](const std::string& bundle) {
        return IsBelow(bundle, lower);
      })) {
    error += fmt::format("; bundle names are lower case, as in {}", lower);
  } else if (std::string_view(option) == "--pack" &&
             std::ranges::any_of(
                 bundles, [&](const std::string& bundle) { return IsBelow(bundle, folder); })) {
    error += " that an earlier --pack has not taken";
  }
  Throw(ErrorKind::Argument, error);
}

void Describe(PackageInfo& package, const std::string& file, int priority) {
  File stream(file, File::Mode::Read);
  package.Crc = PackageUtils::StreamCrc(stream);
  package.Size = static_cast<int32_t>(files::Size(file));
  package.Priority = priority;
}

}  // namespace

Ref<RemoteResConfig> BuildContent(const ContentOptions& options) {
  if (options.version.empty()) Throw(ErrorKind::Argument, "the content needs a version");
  if (!files::FolderExists(options.bundles)) {
    Throw(ErrorKind::Io, fmt::format("no bundle folder at {}", options.bundles));
  }
  const std::string manifest = path::Combine(options.bundles, options.manifestName);
  if (!files::Exists(manifest)) Throw(ErrorKind::Io, fmt::format("no manifest at {}", manifest));
  // Both roots are resolved up front, so a folder name that leaves the output fails before any
  // file is written.
  const std::string packagesRoot = Target(options.output, options.packagesFolder);
  const std::string versionRoot = Target(options.output, options.version);

  // Each bundle goes to the first pack that claims it, or else is a package of its own.
  std::map<std::string, std::vector<std::string>> packed;
  std::vector<std::string> single;
  const std::vector<std::string> bundles = ListBundles(options);
  for (const std::string& name : bundles) {
    // The order of the pack arguments matters: with "ui/icons" before "ui", the icons go to the
    // first and the rest to the second. In reverse order the first pack takes everything and the
    // check below refuses the other.
    const auto pack = std::ranges::find_if(
        options.packs, [&](const auto& entry) { return IsBelow(name, entry.second); });
    if (pack == options.packs.end()) {
      single.push_back(name);
    } else {
      // Packs are keyed by name, so two entries with the same name fill one file.
      packed[pack->first].push_back(name);
    }
  }

  // Checked before anything is written.
  for (const auto& pack : options.packs) {
    CheckClaims("--pack", pack, bundles, packed.contains(pack.first));
  }
  for (const auto& group : options.groups) {
    // A group is satisfied by any bundle below its folder, whether a pack took it or not.
    CheckClaims("--group", group, bundles, std::ranges::any_of(bundles, [&](const auto& bundle) {
                  return IsBelow(bundle, group.second);
                }));
  }

  std::vector<Ref<PackageInfo>> made;
  for (const std::string& name : single) {
    auto package = New<SingleABPackageInfo>();
    package->Path = name;
    const std::string target = Target(packagesRoot, name);
    files::CreateFolderOf(target);
    files::Copy(path::Combine(options.bundles, name), target);
    made.push_back(package);
  }
  for (const auto& [file, names] : packed) {
    auto package = New<MultiABPackageInfo>();
    package->Path = file;
    package->SetAbList(names);
    std::vector<packages::PackFile> sources;
    for (const std::string& name : names) {
      // Inside the archive a bundle keeps its relative path, the same name that SetAbList has
      // recorded.
      sources.emplace_back(name, path::Combine(options.bundles, name));
    }
    const std::string target = Target(packagesRoot, file);
    files::CreateFolderOf(target);
    // The file leaves scope at the end of each turn, before Describe opens it again to measure it.
    File output(target, File::Mode::Create);
    New<PackageZIPPacker>()->Pack(sources, output);
    made.push_back(package);
  }
  // Single and packed packages were made in separate loops; sorting by path merges them into one
  // order, which the priorities below follow.
  std::ranges::sort(made, {}, [](const Ref<PackageInfo>& package) { return package->Path; });

  auto config = New<RemoteResConfig>();
  for (size_t i = 0; i < made.size(); ++i) {
    // The checksum and size are taken from the copy in the output, so they describe what is
    // delivered. The position in the sorted list becomes the priority, from 0 up.
    Describe(*made[i], Target(packagesRoot, made[i]->Path), static_cast<int>(i));
    config->AddRemotePackage(made[i]);
  }
  for (const auto& [name, folder] : options.groups) {
    // A group name may be given more than once with different folders; later entries extend the
    // same group.
    auto group = config->GetGroup(name);
    if (!group) group = config->AddGroup(name);
    for (const auto& package : made) {
      // One matching bundle brings in the whole package, so a pack can join a group along with
      // bundles from outside the group's folder.
      const bool claimed = std::ranges::any_of(
          std::views::iota(0, package->AbCount()),
          [&](int32_t i) { return IsBelow(package->GetAbPathByIndex(i), folder); });
      // Overlapping folders can claim a package twice, but it is listed once.
      if (claimed && std::ranges::find(group->AbList, package) == group->AbList.end()) {
        group->AbList.push_back(package);
      }
    }
  }

  // Serialized once, after packages and groups are complete, so both copies of the catalogue hold
  // the same bytes.
  const std::string bytes = config->ToBytes();
  files::CreateFolder(versionRoot);
  files::Write(path::Combine(versionRoot, "ABConfig.bytes"), bytes);
  files::Copy(manifest, Target(versionRoot, options.manifestName));
  // The second copy is optional, and its path is used as given, not confined to the output folder.
  if (!options.packedCatalogue.empty()) {
    files::CreateFolderOf(options.packedCatalogue);
    files::Write(options.packedCatalogue, bytes);
  }
  return config;
}

}  // namespace ostrel::pack
