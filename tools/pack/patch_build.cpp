/*
 * Compares the manifests of two builds and writes the files that take a client from the shipped
 * one to the current one. BuildPatch reads both manifests, publishes each changed bundle under a
 * new name, then the manifest that records those names, and finally the list of what was
 * published. The same padding offset serves for reading both manifests and writing the new one.
 */
#include "pack/patch_build.h"

#include <algorithm>

#include "base/crypto.h"
#include "base/zip.h"
#include "engine/assets/bundle_file.h"
#include "pack/bundle_build.h"
#include "resources/bundles/ab_manager.h"

namespace ostrel::pack {
namespace {

using resources::AbManager;
using resources::CustomMainManifest;

Ref<CustomMainManifest> ReadManifest(const std::string& build, uint64_t offset) {
  const std::string file = path::Combine(build, kManifestBundle);
  const BundleFile bundle(File(file, File::Mode::Read), offset);
  Ref<CustomMainManifest> manifest;
  if (!bundle.Entries().empty()) {
    // The manifest is the first entry of its bundle. References to other assets resolve to empty
    // ones, as only the manifest object is wanted.
    const ImportedAsset asset(bundle.Read(0), [](std::string_view) { return ImportedAsset(); });
    manifest = Cast<CustomMainManifest>(asset.Select(TypeOf<CustomMainManifest>()));
  }
  if (!manifest) Throw(ErrorKind::InvalidData, file + " holds no manifest");
  manifest->Initialize();
  return manifest;
}

void Write(const std::string& file, std::string_view bytes) {
  files::CreateFolderOf(file);
  files::ReplaceAtomically(file, bytes);
}

}  // namespace

std::vector<std::string> BuildPatch(const PatchOptions& options) {
  // Clients take the highest number that the server lists; a name is never taken.
  const std::string& version = options.version;
  // Nine digits at most keep the number below 2^31. The ban on a leading zero refuses both "0" and
  // "07", so a number has one spelling.
  if (version.empty() || version.size() > 9 || version.front() == '0' ||
      !std::ranges::all_of(version, [](char c) { return c >= '0' && c <= '9'; })) {
    Throw(ErrorKind::Argument,
          fmt::format("VERSION {}: the hot version is a whole number above 0, such as 7", version));
  }
  const Ref<CustomMainManifest> shipped = ReadManifest(options.shipped, options.offset);
  const Ref<CustomMainManifest> manifest = ReadManifest(options.current, options.offset);

  std::vector<std::string> names;
  std::string list;
  // Writes one file and adds its line to the list, as digest, name and size: a file of 2048 bytes
  // ends in "|2048".
  const auto publish = [&](std::string_view file, std::string_view bytes) {
    const std::string& name = names.emplace_back(path::Combine(AbManager::AB_FOLDER, file));
    Write(path::Combine(options.output, name), bytes);
    list += fmt::format("{}|{}|{}\n", Md5Hex(bytes), name, bytes.size());
  };

  for (const auto& bundle : manifest->abInfos) {
    const auto old = shipped->GetABInfo(bundle->Name);
    // A bundle that the shipped build lacks counts as changed. One that only the shipped build has
    // is not visited.
    if (old && old->Hash == bundle->Hash) continue;
    // The client compares names only, so other content must have another name.
    const std::string bytes = files::ReadBytes(path::Combine(options.current, bundle->Name));
    bundle->HotfixName = fmt::format("{}_{}{}", path::WithoutExtension(bundle->Name),
                                     Md5Hex(bytes).substr(0, 12), kBundleExtension);
    publish(bundle->HotfixName, bytes);
  }
  // This must follow the loop, since the manifest is written out with the HotfixName values set
  // there. It is published even if no bundle changed.
  publish(AbManager::VersionedManifestName(std::string(kManifestBundle), options.version),
          ManifestBundleOf(*manifest, options.offset));

  // The list is written after the files that it names, and it names neither itself nor its zip.
  const std::string listFile =
      fmt::format("{}/listsetting/{}/listsetting", options.output, options.version);
  ZipWriter zip;
  zip.Add("listsetting", list);
  Write(listFile, list);
  Write(listFile + ".zip", zip.Finish());
  return names;
}

}  // namespace ostrel::pack
