/*
 * Turns the bytes of a file into objects, with the importer chosen by extension; a file that has
 * none becomes a TextAsset. ImportedAsset runs the importer on a FileImport, which supplies bytes,
 * settings and references and gathers the sub-assets. A reference goes out through the caller's
 * resolver, which may import another file before the first is done. ImportChain records this
 * nesting for all imports together and has no lock, so imports must not run on two threads at
 * once.
 */
#include "engine/assets/asset_file.h"

#include <algorithm>

#include "base/files.h"
#include "base/ordered_map.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "engine/assets/asset.h"
#include "engine/assets/builtin_importers.h"
#include "engine/scene/console.h"

namespace ostrel::engine {
namespace {

constexpr std::string_view kSettingsExtension = ".import";
constexpr size_t kLongestChainOfReferences = 16;

TextMap<Importer>& Importers() {
  static TextMap<Importer> importers{{".asset", &ImportDataAsset},
                                     {".blueprint", &ImportBlueprint},
                                     {".jpeg", &ImportPicture},
                                     {".jpg", &ImportPicture},
                                     {".png", &ImportPicture}};
  return importers;
}

Importer ImporterOf(std::string_view file) {
  // The keys are in lower case with their dot, so "Hero.PNG" finds ".png".
  const auto found = Importers().find(ToLower(path::Extension(file)));
  return found == Importers().end() ? nullptr : found->second;
}

/// The files that are being imported, each for a reference of the one before it.
std::vector<std::string_view>& ImportChain() {
  // The views point into the paths of imports still running, so an entry must not outlive its Run.
  static std::vector<std::string_view> chain;
  return chain;
}

void CheckChain(std::string_view next) {
  // Case is ignored, as in bundle lookups: a.blueprint, b.blueprint, A.blueprint is a circle.
  const auto isNext = [next](std::string_view file) { return EqualsIgnoreCase(file, next); };
  if (std::ranges::any_of(ImportChain(), isNext)) {
    Throw(ErrorKind::Format, fmt::format("the reference to {} closes a circle", next));
  }
  // The file that began the chain counts too: with 16 files being imported, a reference to a
  // seventeenth fails. This bounds the recursion.
  if (ImportChain().size() >= kLongestChainOfReferences) {
    Throw(ErrorKind::Format, fmt::format("the chain of references to {} is too long", next));
  }
}

Json ParseSettings(std::string_view text) {
  // A file without settings gets an empty object, so importers need no special case.
  if (text.empty()) return Json::Object();
  try {
    return Json::Parse(WithoutBom(text));
  } catch (const Error& error) {
    Throw(ErrorKind::Format, fmt::format("import settings: {}", error.what()));
  }
}

class FileImport final : public ImportContext {
 public:
  FileImport(const AssetFile& file, const ImportedAsset::Resolver& resolver,
             ImportedAsset::Missing missing)
      : file_(file),
        settings_(ParseSettings(file.settings)),
        resolver_(resolver),
        missing_(missing) {}

  const std::string& Path() const override { return file_.path; }
  std::string_view Bytes() const override { return file_.bytes; }
  const Json& Settings() const override { return settings_; }

  Ref<StageObject> Resolve(std::string_view reference, const Type& type) override {
    return ResolveReference(file_.path, reference, type, resolver_, missing_);
  }
  void AddSubAsset(Ref<StageObject> asset) override { objects_.push_back(std::move(asset)); }

  std::vector<Ref<StageObject>> Run(Importer importer) {
    // Entered before the importer runs, so that references it resolves are checked against this
    // file too. The guard takes the entry out even when the importer throws; otherwise later
    // imports would see a false circle.
    ImportChain().push_back(file_.path);
    const ScopeExit leave([] { ImportChain().pop_back(); });
    Ref<StageObject> main = importer(*this);
    // The rest of the code takes the first object to be the main one, so an importer may not
    // return null.
    if (!main) Throw(ErrorKind::Format, "it holds no asset");
    // Sub-assets were added while the importer ran; the main object still has to come before them.
    objects_.insert(objects_.begin(), std::move(main));
    return std::move(objects_);
  }

 private:
  // References, not copies: the file and the resolver have to last as long as this object, which
  // lives for one statement in the ImportedAsset constructor.
  const AssetFile& file_;
  const Json settings_;
  const ImportedAsset::Resolver& resolver_;
  const ImportedAsset::Missing missing_;
  std::vector<Ref<StageObject>> objects_;
};

}  // namespace

bool IsAssetFile(std::string_view file) {
  return !path::FileName(file).starts_with('.') && !file.ends_with(kSettingsExtension);
}

bool IsTextFile(std::string_view file) { return !ImporterOf(file); }

AssetFile AssetFile::Read(const std::string& file, std::string path) {
  // The settings of "hero.png" are in "hero.png.import"; having none is no error.
  const std::string settings = file + std::string(kSettingsExtension);
  return {std::move(path), files::ReadBytes(file),
          files::Exists(settings) ? files::ReadBytes(settings) : ""};
}

void RegisterImporter(std::string_view extension, Importer importer) {
  // Replaces an importer already there, built-in ones included. The extension must come in lower
  // case with its dot, or ImporterOf will not find it.
  Importers()[std::string(extension)] = importer;
}

ImportedAsset::ImportedAsset(AssetFile file, const Resolver& resolver, Missing missing) {
  try {
    if (const Importer importer = ImporterOf(file.path)) {
      objects_ = FileImport(file, resolver, missing).Run(importer);
    } else {
      objects_.emplace_back(New<TextAsset>(std::move(file.bytes)));
    }
  } catch (const std::exception& error) {
    Throw(ErrorKind::Format, fmt::format("{}: {}", file.path, error.what()));
  }
  // Only the main object is named after the file; sub-assets keep the names their importer gave
  // them.
  objects_.front()->SetName(path::Stem(file.path));
  // The baseline for IsHeld, taken once the importer's own references are gone. If the main object
  // is held by this list and by two sub-assets, and each of those by the list, it is 3 + 1 + 1 =
  // 5, and a count of 6 means an outside holder. A copy of this record counts as one.
  ownHolders_ = CountHolders();
}

bool ImportedAsset::CanHold(std::string_view file, const Type& type) {
  const Importer importer = ImporterOf(file);
  if (!importer) return TypeOf<TextAsset>().DerivesFrom(type);
  // A blueprint's main object is a node, so a request for a sprite can skip it unread. Other
  // importers can give types that the extension does not tell, so the answer for them is yes.
  return importer != &ImportBlueprint || TypeOf<StageNode>().DerivesFrom(type);
}

Ref<StageObject> ImportedAsset::Select(const Type& type, std::string_view subAsset) const {
  // With a name, the search starts after the main object, which may be called the same:
  // "hero.png#hero" is the sprite, not the texture. Without one, the type alone decides.
  for (size_t i = subAsset.empty() ? 0 : 1; i < objects_.size(); ++i) {
    const Ref<StageObject>& object = objects_[i];
    if (!object || !type.IsInstance(*object)) continue;
    if (subAsset.empty() || EqualsIgnoreCase(object->GetName(), subAsset)) return object;
  }
  return nullptr;
}

void ImportedAsset::SelectAll(const Type& type, std::vector<Ref<StageObject>>& into) const {
  for (const Ref<StageObject>& object : objects_) {
    if (object && type.IsInstance(*object)) into.push_back(object);
  }
}

uint64_t ImportedAsset::CountHolders() const {
  uint64_t count = 0;
  for (const Ref<StageObject>& object : objects_) count += ObjectHeader::Of(object.Get()).strong;
  return count;
}

Ref<StageObject> ResolveReference(std::string_view referrer, std::string_view reference,
                                  const Type& type, const ImportedAsset::Resolver& resolver,
                                  ImportedAsset::Missing missing) {
  // "hero.png#idle" splits into "hero.png" and "idle". Without a mark, or with nothing after it,
  // the whole file is searched by type.
  const size_t mark = reference.find('#');
  const std::string_view file = reference.substr(0, mark);
  const std::string_view subAsset = mark == reference.npos ? "" : reference.substr(mark + 1);
  if (path::Extension(file).empty()) {
    Throw(ErrorKind::Format, fmt::format("the asset path \"{}\" has no extension", file));
  }
  // Checked before the resolver is called, since that call could already start the import that
  // closes the circle.
  CheckChain(file);

  Ref<StageObject> asset = resolver(file).Select(type, subAsset);
  // A miss gives null and lets the referring file go on loading, unlike a malformed path or a
  // circle, which throws.
  if (!asset && missing == ImportedAsset::Missing::Log) {
    Console::LogError(fmt::format("{}: there is no {} at {}", referrer, type.Name(), reference));
  }
  return asset;
}

}  // namespace ostrel::engine
