/*
 * Collects assets under lower-case paths, learns their references by a trial import of each, and
 * turns them into the bytes of a bundle. Finish asks its locator about each reference that the
 * bundle does not hold itself, and the answers become the links. The list of references is cached
 * until the next Add.
 */
#include "engine/assets/bundle_writer.h"

#include <set>

#include "base/text.h"
#include "engine/assets/bundle_file.h"

namespace ostrel::engine {

BundleWriter::BundleWriter(std::string name, TextSource otherTexts)
    : name_(std::move(name)), otherTexts_(std::move(otherTexts)) {}

void BundleWriter::Add(std::string path, std::string bytes, std::string settings) {
  const std::string key = ToLower(path);
  if (assets_.contains(key)) {
    Throw(ErrorKind::Argument, fmt::format("the bundle {} has {} already", name_, path));
  }
  assets_[key] = {std::move(path), std::move(bytes), std::move(settings)};
  // A new asset can bring new references, so the cached list is dropped and the next call imports
  // again.
  references_.reset();
}

std::vector<std::string> BundleWriter::References() const {
  if (references_) return *references_;
  // Only its importer knows where a kind of file has references, so each file is imported, and
  // every reference is noted. Only texts are delivered; the rest come up empty.
  std::set<std::string> paths;
  const ImportedAsset::Resolver note = [&](std::string_view path) {
    paths.emplace(path);
    if (!IsTextFile(path)) return ImportedAsset();
    return ImportedAsset({std::string(path), TextAt(path), {}}, nullptr);
  };
  for (const auto& [key, file] : assets_) {
    const ImportedAsset trial(file, note, ImportedAsset::Missing::Ignore);
  }
  return references_.emplace(paths.begin(), paths.end());
}

std::string BundleWriter::TextAt(std::string_view path) const {
  // Own assets come first, so the other source is asked only for paths that this bundle lacks.
  if (const auto own = assets_.find(ToLower(path)); own != assets_.end()) return own->second.bytes;
  return otherTexts_ ? otherTexts_(path) : "";
}

std::string BundleWriter::Finish(const Locator& locate) const {
  std::map<std::string, std::string> links;
  // Without a locator no trial import runs, and the links stay empty.
  for (const std::string& path : locate ? References() : std::vector<std::string>()) {
    std::string key = ToLower(path);
    if (assets_.contains(key)) continue;
    if (const std::optional<std::string> bundle = locate(path)) links[std::move(key)] = *bundle;
  }
  return BundleFile::Write(name_, assets_, links);
}

}  // namespace ostrel::engine
