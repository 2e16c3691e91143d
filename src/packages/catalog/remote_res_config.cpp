#include "packages/catalog/remote_res_config.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "base/files.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {
namespace {

using engine::Console;

constexpr uint8_t kSingleType = 0;
constexpr uint8_t kMultiType = 1;
constexpr std::string_view kMissingIndex = "未找到package索引";

[[noreturn]] void Malformed(std::string_view why) {
  Throw(ErrorKind::InvalidData, fmt::format("the package catalogue is malformed: {}", why));
}

/// A path that would leave the cache folder is refused here, before anything joins it to one.
const std::string& Confined(const std::string& path) {
  if (!ConfinedPath("cache", path)) Malformed(fmt::format("\"{}\" leaves the cache folder", path));
  return path;
}

uint16_t CheckedU16(size_t count, std::string_view what) {
  if (count > UINT16_MAX) {
    Throw(ErrorKind::Overflow, fmt::format("the package catalogue holds too many {}", what));
  }
  return static_cast<uint16_t>(count);
}

int32_t ReadCount(BinaryReader& reader) {
  const auto count = reader.Read<int32_t>();
  if (count < 0) Malformed("a negative group count");
  return count;
}

std::string Quoted(std::string_view text) { return fmt::format("\"{}\"", text); }

/// Positions in the list, by record identity.
class IndexOfPackage {
 public:
  explicit IndexOfPackage(const std::optional<std::vector<Ref<PackageInfo>>>& list) {
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) indexes_.try_emplace((*list)[i].Get(), i);
  }
  size_t operator()(const Ref<PackageInfo>& package) const {
    const auto found = indexes_.find(package.Get());
    if (found == indexes_.end()) Throw(ErrorKind::InvalidOperation, std::string(kMissingIndex));
    return found->second;
  }

 private:
  std::unordered_map<const PackageInfo*, size_t> indexes_;
};

void WriteGroup(const PackageGroupInfo& group, const IndexOfPackage& indexOf, BinaryWriter& writer,
                GroupNesting& nesting) {
  const auto level = nesting.Enter(&group, group.Name);
  writer.WriteString(group.Name);
  writer.Write(static_cast<int32_t>(group.AbList.size()));
  for (const auto& package : group.AbList) writer.Write(static_cast<uint16_t>(indexOf(package)));
  writer.Write(static_cast<int32_t>(group.Children.size()));
  for (const auto& child : group.Children) WriteGroup(*child, indexOf, writer, nesting);
}

void ReadGroup(PackageGroupInfo& group, const std::vector<Ref<PackageInfo>>& list,
               BinaryReader& reader, int depth) {
  if (depth > kMaxGroupDepth) Malformed("groups nest too deeply");
  group.Name = reader.ReadString();
  // Counts come from the file, so nothing is reserved from them: the reader runs out first.
  for (int32_t i = 0, count = ReadCount(reader); i < count; ++i) {
    const auto index = reader.Read<uint16_t>();
    if (index >= list.size()) Malformed(fmt::format("package index {} is out of range", index));
    group.AbList.push_back(list[index]);
  }
  for (int32_t i = 0, count = ReadCount(reader); i < count; ++i) {
    auto child = New<PackageGroupInfo>(group.rootConfig);
    ReadGroup(*child, list, reader, depth + 1);
    group.Children.push_back(std::move(child));
  }
}

void DumpGroupKeys(const PackageGroupInfo& group, const IndexOfPackage& indexOf, std::string& text,
                   const std::string& tab, GroupNesting& nesting) {
  const auto level = nesting.Enter(&group, group.Name);
  const std::string inner = tab + "\t";
  text += fmt::format("{}\"Name\":{},\n{}\"AbList\":[\n", tab, Quoted(group.Name), tab);
  for (size_t i = 0; i < group.AbList.size(); ++i) {
    text += fmt::format("{}{{\"idx\":{},\"path\":{}}}{}\n", inner, indexOf(group.AbList[i]),
                        Quoted(group.AbList[i]->Path), i + 1 < group.AbList.size() ? "," : "");
  }
  text += fmt::format("{}],\n{}\"Children\":[\n", tab, tab);
  for (size_t i = 0; i < group.Children.size(); ++i) {
    text += inner + "{\n";
    DumpGroupKeys(*group.Children[i], indexOf, text, inner + "\t", nesting);
    text += inner + (i + 1 < group.Children.size() ? "},\n" : "}\n");
  }
  text += tab + "]\n";
}

template <class Groups>
void RemoveByName(Groups& groups, std::string_view name) {
  std::erase_if(groups, [&](const auto& group) { return group->Name == name; });
}

template <class Groups>
Ref<PackageGroupInfo> FindByName(const Groups& groups, std::string_view name) {
  const auto found =
      std::ranges::find_if(groups, [&](const auto& group) { return group->Name == name; });
  return found == groups.end() ? Ref<PackageGroupInfo>() : *found;
}

}  // namespace

GroupNesting::Level GroupNesting::Enter(const void* group, std::string_view name) {
  if (std::ranges::find(path_, group) != path_.end()) ThrowGroupContainsItself(name);
  // The path holds the root, at depth 0, and the ancestors of the group entered.
  if (path_.size() > static_cast<size_t>(kMaxGroupDepth)) ThrowGroupsNestTooDeeply();
  path_.push_back(group);
  return Level(*this);
}

void ThrowGroupContainsItself(std::string_view name) {
  Throw(ErrorKind::InvalidOperation, fmt::format("the package group \"{}\" contains itself", name));
}

void ThrowGroupsNestTooDeeply() {
  Throw(ErrorKind::InvalidOperation,
        fmt::format("package groups nest more than {} deep", kMaxGroupDepth));
}

// PackageInfo

void PackageInfo::Serialize(BinaryWriter& writer) const {
  writer.WriteString(Path);
  writer.Write(Crc);
  writer.Write(Size);
  writer.Write(Priority);
}

void PackageInfo::Serialize(std::string& text, std::string_view tabStr) const {
  text += fmt::format("{}\"Path\":{},\n{}\"Crc\":\"{}\",\n{}\"Size\":{},\n{}\"Priority\":{}\n",
                      tabStr, Quoted(Path), tabStr, Crc, tabStr, Size, tabStr, Priority);
}

void PackageInfo::Deseiralize(BinaryReader& reader) {
  Path = reader.ReadString();
  Crc = reader.Read<uint32_t>();
  Size = reader.Read<int32_t>();
  Priority = reader.Read<int32_t>();
}

bool PackageInfo::ContainsAb(std::string_view abPath) const {
  for (int32_t i = 0; i < AbCount(); ++i) {
    if (GetAbPathByIndex(i) == abPath) return true;
  }
  return false;
}

// MultiABPackageInfo

const std::string& MultiABPackageInfo::GetAbPathByIndex(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= ablist.size()) {
    Throw(ErrorKind::IndexOutOfRange, fmt::format("no bundle {} in package {}", index, Path));
  }
  return ablist[index];
}

void MultiABPackageInfo::Serialize(BinaryWriter& writer) const {
  PackageInfo::Serialize(writer);
  writer.Write(CheckedU16(ablist.size(), "bundle paths in one package"));
  for (const auto& path : ablist) writer.WriteString(path);
}

void MultiABPackageInfo::Serialize(std::string& text, std::string_view tabStr) const {
  text += fmt::format("{}\"AbList\":[", tabStr);
  for (size_t i = 0; i < ablist.size(); ++i) text += (i ? "," : "") + Quoted(ablist[i]);
  text += "],\n";
  PackageInfo::Serialize(text, tabStr);
}

void MultiABPackageInfo::Deseiralize(BinaryReader& reader) {
  PackageInfo::Deseiralize(reader);
  ablist.clear();
  for (uint16_t i = 0, count = reader.Read<uint16_t>(); i < count; ++i) {
    ablist.push_back(reader.ReadString());
  }
}

// PackageGroupInfo

PackageGroupInfo::~PackageGroupInfo() {
  std::vector<Ref<PackageGroupInfo>> dying = std::move(Children);
  while (!dying.empty()) {
    Ref<PackageGroupInfo> group = std::move(dying.back());
    dying.pop_back();
    // Only a group that goes with this handle gives its children up; others keep theirs.
    if (!group.IsEmpty() && ObjectHeader::Of(group.Get()).strong.load() == 1) {
      std::ranges::move(group->Children, std::back_inserter(dying));
      group->Children.clear();
    }
  }
}

Ref<PackageGroupInfo> PackageGroupInfo::AddGroup(std::string_view name) {
  auto group = New<PackageGroupInfo>(rootConfig);
  group->Name = name;
  Children.push_back(group);
  return group;
}

void PackageGroupInfo::RemoveGroup(std::string_view name) { RemoveByName(Children, name); }

Ref<PackageGroupInfo> PackageGroupInfo::GetGroup(std::string_view name) const {
  return FindByName(Children, name);
}

// RemoteResConfig

Ref<RemoteResConfig> RemoteResConfig::From(std::string_view bytes) {
  auto config = New<RemoteResConfig>();
  BinaryReader reader(bytes);
  config->Deseiralize(reader);
  return config;
}

Ref<RemoteResConfig> RemoteResConfig::From(Stream& stream) { return From(stream.ReadToEnd()); }

std::string RemoteResConfig::ToBytes() const {
  BinaryWriter writer;
  Serialize(writer);
  return writer.Bytes();
}

void RemoteResConfig::ToStream(Stream* stream) const {
  if (!stream) Throw(ErrorKind::Argument, "the argument may not be null: stream");
  stream->Write(ToBytes());
}

Ref<PackageInfo> RemoteResConfig::AddRemotePackage(Ref<PackageInfo> packageInfo) {
  if (!packageInfo) Throw(ErrorKind::Argument, "the argument may not be null: packageInfo");
  if (!packageList) packageList.emplace();
  if (!packageMap) packageMap.emplace();
  packageList->push_back(packageInfo);
  for (int32_t i = 0; i < packageInfo->AbCount(); ++i) {
    const std::string& path = packageInfo->GetAbPathByIndex(i);
    if (!packageMap->try_emplace(path, packageInfo).second) {
      Console::LogError(fmt::format("AB包名字重复:{}", path));
    }
  }
  return packageInfo;
}

Ref<PackageInfo> RemoteResConfig::GetRemotePackageByABName(std::string_view abName) const {
  if (!packageMap) return {};
  const auto found = packageMap->find(abName);
  return found == packageMap->end() ? Ref<PackageInfo>() : found->second;
}

Ref<PackageInfo> RemoteResConfig::GetRemotePackage(uint16_t index) const {
  if (!packageList || index >= packageList->size()) return {};
  return (*packageList)[index];
}

Ref<PackageGroupInfo> RemoteResConfig::AddGroup(std::string_view name) {
  auto group = New<PackageGroupInfo>(Weak<RemoteResConfig>(this));
  group->Name = name;
  Children.push_back(group);
  return group;
}

void RemoteResConfig::RemoveGroup(std::string_view name) { RemoveByName(Children, name); }

Ref<PackageGroupInfo> RemoteResConfig::GetGroup(std::string_view name) const {
  return FindByName(Children, name);
}

void RemoteResConfig::Serialize(BinaryWriter& writer) const {
  const IndexOfPackage indexOf(packageList);
  // Only a capacity hint for readers, so packs may take the index past what it can count.
  const size_t bundlePaths = packageMap ? packageMap->size() : 0;
  writer.Write(static_cast<uint16_t>(std::min<size_t>(bundlePaths, UINT16_MAX)));
  writer.Write(CheckedU16(packageList ? packageList->size() : 0, "packages"));
  if (packageList) {
    for (const auto& package : *packageList) {
      writer.Write(package->Packed() ? kMultiType : kSingleType);
      package->Serialize(writer);
    }
  }
  writer.Write(CheckedU16(Children.size(), "root groups"));
  GroupNesting nesting;
  for (const auto& group : Children) WriteGroup(*group, indexOf, writer, nesting);
}

void RemoteResConfig::Deseiralize(BinaryReader& reader) {
  reader.Read<uint16_t>();  // the index's size when written: a hint that the data make needless
  auto& list = packageList.emplace();
  size_t bundlePaths = 0;
  for (uint16_t i = 0, count = reader.Read<uint16_t>(); i < count; ++i) {
    Ref<PackageInfo> package;
    switch (const auto type = reader.Read<uint8_t>()) {
      case kSingleType:
        package = New<SingleABPackageInfo>();
        break;
      case kMultiType:
        package = New<MultiABPackageInfo>();
        break;
      default:
        Malformed(fmt::format("unknown package type {}", type));
    }
    package->SetId(i);
    package->Deseiralize(reader);
    Confined(package->Path);
    bundlePaths += static_cast<size_t>(package->AbCount());
    list.push_back(std::move(package));
  }
  // Indexed once all are read, so that the index is sized from what is there.
  auto& map = packageMap.emplace();
  map.reserve(bundlePaths);
  for (const auto& package : list) {
    for (int32_t ab = 0; ab < package->AbCount(); ++ab) {
      const std::string& path = package->GetAbPathByIndex(ab);
      // A single bundle's path is the package's own, which has been checked.
      if (&path != &package->Path) Confined(path);
      if (!map.try_emplace(path, package).second) {
        Malformed(fmt::format("bundle path \"{}\" is listed twice", path));
      }
    }
  }
  for (uint16_t i = 0, count = reader.Read<uint16_t>(); i < count; ++i) {
    auto group = New<PackageGroupInfo>(Weak<RemoteResConfig>(this));
    ReadGroup(*group, list, reader, 0);
    Children.push_back(std::move(group));
  }
}

std::string RemoteResConfig::ToString() const {
  const IndexOfPackage indexOf(packageList);
  std::string text = "{\n\t\"packageMap\":[\n";
  const size_t count = packageList ? packageList->size() : 0;
  for (size_t i = 0; i < count; ++i) {
    const PackageInfo& package = *(*packageList)[i];
    text += fmt::format("\t\t{{\n\t\t\t\"index\":\"{}\",\n\t\t\t\"type\":\"{}\",\n", i,
                        package.Packed() ? kMultiType : kSingleType);
    text += fmt::format("\t\t\t\"typeName\":{},\n", Quoted(package.GetType().Name()));
    package.Serialize(text, "\t\t\t");
    text += i + 1 < count ? "\t\t},\n" : "\t\t}\n";
  }
  text += "\t],\n\t\"Children\":{\n";
  GroupNesting nesting;
  for (size_t i = 0; i < Children.size(); ++i) {
    text += fmt::format("\t\t{}:{{\n", Quoted(Children[i]->Name));
    DumpGroupKeys(*Children[i], indexOf, text, "\t\t\t", nesting);
    text += i + 1 < Children.size() ? "\t\t},\n" : "\t\t}\n";
  }
  return text + "\t}\n}";
}

// Descriptions

void PackageInfo::Describe(TypeBuilder<PackageInfo>& type) {
  type.Property("Id", &Self::GetId, &Self::SetId)
      .Field("Path", &Self::Path)
      .Field("Size", &Self::Size)
      .Field("Priority", &Self::Priority)
      .Field("Crc", &Self::Crc)
      .Method("AbCount", &Self::AbCount)
      .Method("Packed", &Self::Packed)
      .Method("GetAbPathByIndex", &Self::GetAbPathByIndex)
      .Method("ContainsAb", &Self::ContainsAb);
}

void SingleABPackageInfo::Describe(TypeBuilder<SingleABPackageInfo>& type) { type.Constructor<>(); }

void MultiABPackageInfo::Describe(TypeBuilder<MultiABPackageInfo>& type) {
  type.Constructor<>().Property("AbList", &Self::GetAbList, &Self::SetAbList);
}

void PackageGroupInfo::Describe(TypeBuilder<PackageGroupInfo>& type) {
  type.Field("rootConfig", &Self::rootConfig)
      .Field("Name", &Self::Name)
      .Field("AbList", &Self::AbList)
      .Field("Children", &Self::Children)
      .Method("AddGroup", &Self::AddGroup)
      .Method("RemoveGroup", &Self::RemoveGroup)
      .Method("GetGroup", &Self::GetGroup);
}

void RemoteResConfig::Describe(TypeBuilder<RemoteResConfig>& type) {
  type.Constructor<>()
      .StaticMethod("From", static_cast<Ref<RemoteResConfig> (*)(std::string_view)>(&Self::From))
      .Method("ToBytes", &Self::ToBytes)
      .Field("Children", &Self::Children)
      .Property("PackageMap",
                [](const RemoteResConfig& config) {
                  std::optional<OrderedMap<std::string, Ref<PackageInfo>>> copy;
                  if (const auto& map = config.GetPackageMap()) {
                    copy.emplace();
                    for (const auto& [path, package] : *map) copy->Set(path, package);
                  }
                  return copy;
                })
      .Property("PackageList", &Self::GetPackageList)
      .Method("AddRemotePackage", &Self::AddRemotePackage)
      .Method("GetRemotePackageByABName", &Self::GetRemotePackageByABName)
      .Method("GetRemotePackage", &Self::GetRemotePackage)
      .Method("AddGroup", &Self::AddGroup)
      .Method("RemoveGroup", &Self::RemoveGroup)
      .Method("GetGroup", &Self::GetGroup);
}

}  // namespace ostrel::packages
