/*
 * Builds and serves the index that tells which bundle holds an asset and which bundles that one
 * needs. For the build, bundles are added and OptimizeDada turns their paths into asset records,
 * filed by key or by hash alone. For loading, Initialize checks the records and fills the lookup
 * tables; until then GetAssetData finds nothing. Both stages share IHashCode, so a change to it
 * makes stored hashes unreachable. Bundles and assets refer to each other by position in their
 * vectors, so reordering either one breaks those links.
 */
#include "resources/bundles/manifest.h"

#include <algorithm>

#include "base/files.h"
#include "base/ordered_map.h"
#include "engine/device/application.h"
#include "reflect/type_builder.h"

namespace ostrel::resources {
namespace {

// The fields are views into the text given to the constructor, which must outlive them. NamesOf
// keeps to this by splitting the caller's strings and copying its results into new ones.
struct AssetSplitInfo {
  explicit AssetSplitInfo(std::string_view file)
      : FullPath(file),
        NameWithoutExt(path::Stem(file)),
        NameWithExt(path::FileName(file)),
        PathWithoutExt(path::WithoutExtension(file)) {}

  std::string_view FullPath;
  std::string_view NameWithoutExt;
  std::string_view NameWithExt;
  std::string_view PathWithoutExt;
};

// Each step is hash * 31 + unit, with "A" to "Z" raised by 32 first, so "AB" and "ab" both give 97
// * 31 + 98 = 3105. Long names overflow, which wraps in uint32_t but would be undefined in int.
template <class Units>
int HashOf(const Units& units) {
  uint32_t hash = 0;
  for (const uint32_t unit : units)
    hash = hash * 31 + (unit >= 'A' && unit <= 'Z' ? unit + 32 : unit);
  return static_cast<int>(hash);
}

// AddABInfo, OptimizeDada and Reset call this before anything else, so a refused call leaves the
// index as it was.
void RequireBuildTime() {
  if (Application::IsPlaying()) Throw(ErrorKind::InvalidOperation, "改方法只能在非运行调用");
}

[[noreturn]] void Refuse(std::string_view fault) { Throw(ErrorKind::InvalidData, fault); }

void CheckIndex(int index, size_t size) {
  if (index < 0 || static_cast<size_t>(index) >= size) {
    Refuse(fmt::format("the index {} is out of range", index));
  }
}

}  // namespace

int CustomMainManifest::IHashCode(std::string_view str) {
  // An ASCII byte equals its UTF-16 unit, so such text is hashed without a conversion. In other
  // text one character takes several bytes, and hashing those would give a different result.
  const bool isAscii = std::ranges::all_of(str, [](unsigned char byte) { return byte < 0x80; });
  return isAscii ? HashOf(str) : HashOf(ToUtf16(str));
}

// The load path grows from stem to file name to full path, as far as the bundle needs. "ui/c.png"
// alone gives the key "ui/c" and the load path "c"; "fx/d.png" with "ui/d.txt" load as "d.png" and
// "d.txt"; "ui/a.png" with "ui/a.txt" need the full path for both key and load path. Other bundles
// are not looked at: if they produce the same key, Initialize refuses the manifest.
std::vector<CustomMainManifest::AssetNames> CustomMainManifest::NamesOf(
    std::span<const std::string> paths) {
  const std::vector<AssetSplitInfo> splits(paths.begin(), paths.end());
  std::unordered_map<std::string_view, int> withPath, withName, withFile;
  for (const AssetSplitInfo& split : splits) {
    ++withPath[split.PathWithoutExt];
    ++withName[split.NameWithoutExt];
    ++withFile[split.NameWithExt];
  }

  std::vector<AssetNames> names;
  for (const AssetSplitInfo& split : splits) {
    const bool samePath = withPath[split.PathWithoutExt] > 1;
    std::string_view loadPath = split.NameWithoutExt;
    if (withName[split.NameWithoutExt] > 1) loadPath = split.NameWithExt;
    if (samePath || withFile[split.NameWithExt] > 1) loadPath = split.FullPath;
    names.push_back(
        {std::string(samePath ? split.FullPath : split.PathWithoutExt), std::string(loadPath)});
  }
  return names;
}

void CustomMainManifest::Initialize() {
  // This comes first because the steps below dereference every record without testing it for null.
  CheckIndexes();
  GetABDataMap();
  // The counts come from the file, so they are only hints.
  const auto capacity = [this](int count) {
    // A negative count becomes a huge size_t, so the number of records caps it as well.
    return std::min(static_cast<size_t>(count), assets.size());
  };
  assetHashMap.clear();
  assetHashMap.reserve(capacity(assetHashCount));
  assetNameMap.clear();
  assetNameMap.reserve(capacity(assetNameCount));

  for (const Ref<CustomAssetManifest>& asset : assets) {
    if (asset->NameHash == 0 && !asset->Name) Refuse("an asset has neither a key nor a hash");
    // A nonzero hash decides the table even if a key is present. Only a record with hash 0 has its
    // Name dereferenced, which the test above has made sure of.
    const bool isNew = asset->NameHash != 0 ? assetHashMap.emplace(asset->NameHash, asset).second
                                            : assetNameMap.emplace(*asset->Name, asset).second;
    if (!isNew) Refuse("two assets have the key " + asset->Name.value_or(asset->LoadPath));
  }
}

void CustomMainManifest::CheckIndexes() const {
  for (const Ref<CustomAssetBundleManifest>& bundle : abInfos) {
    if (!bundle) Refuse("a bundle record is missing");
    for (const int index : bundle->AssetIndexs) CheckIndex(index, assets.size());
    for (const int index : bundle->DependIndexs) CheckIndex(index, abInfos.size());
  }
  for (const Ref<CustomAssetManifest>& asset : assets) {
    if (!asset) Refuse("an asset record is missing");
    CheckIndex(asset->ABIndex, abInfos.size());
  }
}

Ref<CustomAssetManifest> CustomMainManifest::GetAssetData(std::string_view name) const {
  // Keys that share a hash are filed by key, so this table has to be asked first to tell them
  // apart by their text.
  if (const auto found = assetNameMap.find(name); found != assetNameMap.end()) return found->second;
  const auto found = assetHashMap.find(IHashCode(name));
  return found == assetHashMap.end() ? nullptr : found->second;
}

Ref<CustomAssetBundleManifest> CustomMainManifest::GetABInfo(std::string_view abName) {
  const NameTable<CustomAssetBundleManifest>& bundles = GetABDataMap();
  const auto found = bundles.find(abName);
  return found == bundles.end() ? nullptr : found->second;
}

Ref<CustomAssetBundleManifest> CustomMainManifest::GetABInfoByIndex(int abIndex) const {
  return At(abInfos, abIndex);
}

const CustomMainManifest::NameTable<CustomAssetBundleManifest>& CustomMainManifest::GetABDataMap() {
  // The table is built once and kept until AddABInfo or Reset drops it, so a direct change to
  // abInfos or to a bundle's Name goes unnoticed. It is stored only when complete; a repeated name
  // leaves none behind.
  if (abDataMap) return *abDataMap;
  NameTable<CustomAssetBundleManifest> bundles(abInfos.size());
  for (const Ref<CustomAssetBundleManifest>& bundle : abInfos) {
    if (!bundles.emplace(bundle->Name, bundle).second)
      Refuse("two bundles are named " + bundle->Name);
  }
  return abDataMap.emplace(std::move(bundles));
}

void CustomMainManifest::AddABInfo(Ref<CustomAssetBundleManifest> abInfo) {
  RequireBuildTime();
  abInfos.push_back(std::move(abInfo));
  abDataMap.reset();
}

// The order matters: records are appended to an emptied vector so that their indexes start at 0,
// and hashes can be compared only once every bundle's records exist. The lookup tables are left to
// Initialize.
void CustomMainManifest::OptimizeDada(std::string_view resRoot, bool hashMode) {
  RequireBuildTime();
  // The closing slash makes only whole folder names match: the root "Assets/Res" gives
  // "assets/res/", which shortens "assets/res/ui/a.png" to "ui/a.png" but leaves
  // "assets/res2/b.png" alone.
  const std::string rootPrefix = ToLower(TrimEnd(resRoot, "/")) + "/";
  assets.clear();
  IndexDependencies();
  for (size_t i = 0; i < abInfos.size(); ++i) AddAssetRecords(static_cast<int>(i), rootPrefix);
  FileAssets(hashMode);
}

void CustomMainManifest::IndexDependencies() {
  TextMap<int> indexOf;
  for (size_t i = 0; i < abInfos.size(); ++i)
    indexOf.emplace(abInfos[i]->Name, static_cast<int>(i));
  for (const Ref<CustomAssetBundleManifest>& bundle : abInfos) {
    // A bundle without Depends keeps the indexes that it already has.
    if (bundle->Depends.empty()) continue;
    bundle->DependIndexs.clear();
    for (const std::string& name : bundle->Depends) {
      const auto found = indexOf.find(name);
      if (found == indexOf.end()) Throw(ErrorKind::KeyNotFound, "未找到包:" + name);
      bundle->DependIndexs.push_back(found->second);
    }
  }
}

void CustomMainManifest::AddAssetRecords(int abIndex, std::string_view rootPrefix) {
  CustomAssetBundleManifest& bundle = *GetABInfoByIndex(abIndex);
  std::vector<std::string> paths;
  for (const std::string& asset : bundle.Assets) {
    std::string& path = paths.emplace_back(ToLower(asset));
    if (path.starts_with(rootPrefix)) path.erase(0, rootPrefix.size());
  }
  bundle.AssetIndexs.clear();
  for (AssetNames& names : NamesOf(paths)) {
    // Taken before the record is appended, the size is the index that the record will get.
    bundle.AssetIndexs.push_back(static_cast<int>(assets.size()));
    CustomAssetManifest& asset = *assets.emplace_back(New<CustomAssetManifest>());
    asset.Name = std::move(names.key);
    asset.LoadPath = std::move(names.loadPath);
    asset.ABIndex = abIndex;
  }
}

// The first pass counts how many keys have each hash, over all bundles; the second files the
// records. With hashes 5, 5 and 7, the first two stay filed by key and the third keeps only the 7,
// so assetHashCount is 1 and assetNameCount is 2. Two records filed under one hash would make
// Initialize fail.
void CustomMainManifest::FileAssets(bool hashMode) {
  std::unordered_map<int, int> bucketSizes;
  for (const Ref<CustomAssetManifest>& asset : assets) ++bucketSizes[IHashCode(*asset->Name)];
  assetHashCount = assetNameCount = 0;
  for (const Ref<CustomAssetManifest>& asset : assets) {
    const int hash = IHashCode(*asset->Name);
    // To the reader, a hash of 0 means that the record is filed by key.
    if (hashMode && hash != 0 && bucketSizes[hash] == 1) {
      asset->Name.reset();
      asset->NameHash = hash;
      ++assetHashCount;
    } else {
      ++assetNameCount;
    }
  }
}

void CustomMainManifest::Reset() {
  RequireBuildTime();
  assetHashMap.clear();
  assetNameMap.clear();
  abDataMap.reset();
  abInfos.clear();
  assets.clear();
  assetHashCount = assetNameCount = 0;
}

void Hash128::Describe(TypeBuilder<Hash128>& type) {
  type.Field("a", &Self::a).Field("b", &Self::b).Field("c", &Self::c).Field("d", &Self::d);
}

void CustomAssetBundleManifest::Describe(TypeBuilder<CustomAssetBundleManifest>& type) {
  type.Field("Name", &Self::Name)
      .Field("HotfixName", &Self::HotfixName)
      .Field("Hash", &Self::Hash)
      .Field("AssetIndexs", &Self::AssetIndexs)
      .Field("DependIndexs", &Self::DependIndexs);
}

void CustomAssetManifest::Describe(TypeBuilder<CustomAssetManifest>& type) {
  type.Field("Name", &Self::Name)
      .Field("NameHash", &Self::NameHash)
      .Field("LoadPath", &Self::LoadPath)
      .Field("ABIndex", &Self::ABIndex);
}

// The build methods are not registered here.
void CustomMainManifest::Describe(TypeBuilder<CustomMainManifest>& type) {
  type.Field("assetHashCount", &Self::assetHashCount)
      .Field("assetNameCount", &Self::assetNameCount)
      .Field("abInfos", &Self::abInfos)
      .Field("assets", &Self::assets)
      .StaticMethod("IHashCode", &IHashCode)
      .Method("Initialize", &Self::Initialize)
      .Method("GetAssetData", &Self::GetAssetData)
      .Method("GetABInfo", &Self::GetABInfo)
      .Method("GetABInfoByIndex", &Self::GetABInfoByIndex);
}

}  // namespace ostrel::resources
