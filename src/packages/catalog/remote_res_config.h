#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/binary.h"
#include "base/ordered_map.h"
#include "base/stream.h"
#include "reflect/object.h"

namespace ostrel::packages {

class RemoteResConfig;

/// How deep package groups may nest below a root group, in catalogue files and in memory alike, so
/// that no tree can exhaust the stack of the walks over it.
inline constexpr int kMaxGroupDepth = 64;

/// The groups from a root down to the one that a walk over a group tree is visiting. Entering a
/// group that is already on the path (a group that contains itself), or one deeper than
/// kMaxGroupDepth, is an InvalidOperation error.
class GroupNesting {
 public:
  class [[nodiscard]] Level {
   public:
    explicit Level(GroupNesting& nesting) : nesting_(nesting) {}
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    ~Level() { nesting_.path_.pop_back(); }

   private:
    GroupNesting& nesting_;
  };

  Level Enter(const void* group, std::string_view name);

 private:
  std::vector<const void*> path_;
};

/// The errors of a group tree that would be cyclic or too deep.
[[noreturn]] void ThrowGroupContainsItself(std::string_view name);
[[noreturn]] void ThrowGroupsNestTooDeeply();

/// One downloadable file on the content server.
class PackageInfo : public Object {
  OSTREL_CLASS(PackageInfo, Object, "")

 public:
  /// The position in the catalogue's list, given when the catalogue is read; not stored.
  int32_t GetId() const { return id_; }
  void SetId(int32_t id) { id_ = id; }

  /// Relative to the content root and to the cache folder.
  std::string Path;
  /// The file's length, which is what a download expects.
  int32_t Size = 0;
  int32_t Priority = 0;
  /// The CRC-32 of the file with its four bytes reversed.
  uint32_t Crc = 0;

  virtual int32_t AbCount() const = 0;
  /// Whether the file must be unpacked after its download.
  virtual bool Packed() const = 0;
  virtual const std::string& GetAbPathByIndex(int32_t index) const = 0;
  /// Everything after the type byte.
  virtual void Serialize(BinaryWriter& writer) const;
  /// The text dump's keys, each line starting with `tabStr`.
  virtual void Serialize(std::string& text, std::string_view tabStr) const;
  virtual void Deseiralize(BinaryReader& reader);

  bool ContainsAb(std::string_view abPath) const;

 protected:
  PackageInfo() = default;

 private:
  int32_t id_ = 0;
};

/// A file that is one asset bundle: the bundle path is the package path.
class SingleABPackageInfo final : public PackageInfo {
  OSTREL_CLASS(SingleABPackageInfo, PackageInfo, "")

 public:
  int32_t AbCount() const override { return 1; }
  bool Packed() const override { return false; }
  const std::string& GetAbPathByIndex(int32_t) const override { return Path; }
};

/// A file that packs several bundle files, unpacked into the cache after its download. Its Path
/// is not a bundle path.
class MultiABPackageInfo final : public PackageInfo {
  OSTREL_CLASS(MultiABPackageInfo, PackageInfo, "")

 public:
  const std::vector<std::string>& GetAbList() const { return ablist; }
  void SetAbList(std::vector<std::string> list) { ablist = std::move(list); }

  int32_t AbCount() const override { return static_cast<int32_t>(ablist.size()); }
  bool Packed() const override { return true; }
  /// An index outside the list is an IndexOutOfRange error.
  const std::string& GetAbPathByIndex(int32_t index) const override;
  void Serialize(BinaryWriter& writer) const override;
  void Serialize(std::string& text, std::string_view tabStr) const override;
  void Deseiralize(BinaryReader& reader) override;

 private:
  std::vector<std::string> ablist;
};

/// A named node of the group tree. Its packages are the catalogue's own records.
class PackageGroupInfo final : public Object {
  OSTREL_CLASS(PackageGroupInfo, Object, "")

 public:
  explicit PackageGroupInfo(Weak<RemoteResConfig> root = {}) : rootConfig(std::move(root)) {}
  /// Takes the tree apart level by level, so that a long chain of groups takes no stack.
  ~PackageGroupInfo() override;

  /// Weak, since the catalogue owns the tree.
  Weak<RemoteResConfig> rootConfig;
  std::string Name;
  std::vector<Ref<PackageInfo>> AbList;
  std::vector<Ref<PackageGroupInfo>> Children;

  Ref<PackageGroupInfo> AddGroup(std::string_view name);
  /// Every child of that name.
  void RemoveGroup(std::string_view name);
  /// The first child of that name, or none; grandchildren are not searched.
  Ref<PackageGroupInfo> GetGroup(std::string_view name) const;
};

/// The package catalogue, "ABConfig.bytes": which packages exist, which bundles each carries, and
/// how they are gathered into groups.
class RemoteResConfig final : public Object {
  OSTREL_CLASS(RemoteResConfig, Object, "")

 public:
  /// Its order does not show.
  using PackageIndex = TextMap<Ref<PackageInfo>>;

  /// A malformed catalogue, or one with a path that would leave the cache folder, is an
  /// InvalidData error.
  static Ref<RemoteResConfig> From(std::string_view bytes);
  /// Reads from the stream's position to its end; the stream stays open.
  static Ref<RemoteResConfig> From(Stream& stream);

  std::string ToBytes() const;
  /// A null stream is an Argument error.
  void ToStream(Stream* stream) const;

  std::vector<Ref<PackageGroupInfo>> Children;

  /// None until the catalogue is read or its first package added.
  const std::optional<PackageIndex>& GetPackageMap() const { return packageMap; }
  const std::optional<std::vector<Ref<PackageInfo>>>& GetPackageList() const { return packageList; }

  /// Leaves the package's Id as it is; a bundle path that is already indexed keeps its package.
  Ref<PackageInfo> AddRemotePackage(Ref<PackageInfo> packageInfo);
  Ref<PackageInfo> GetRemotePackageByABName(std::string_view abName) const;
  Ref<PackageInfo> GetRemotePackage(uint16_t index) const;

  Ref<PackageGroupInfo> AddGroup(std::string_view name);
  void RemoveGroup(std::string_view name);
  /// The first root group of that name; child groups are not searched.
  Ref<PackageGroupInfo> GetGroup(std::string_view name) const;

  void Serialize(BinaryWriter& writer) const;
  void Deseiralize(BinaryReader& reader);

  /// A JSON-like dump for logs, not meant to be read back.
  std::string ToString() const override;

 private:
  std::optional<PackageIndex> packageMap;
  std::optional<std::vector<Ref<PackageInfo>>> packageList;
};

}  // namespace ostrel::packages
