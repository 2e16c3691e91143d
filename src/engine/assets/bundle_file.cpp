/*
 * Writes and reads bundles: a fixed header, an index, then the bytes of the files end to end. The
 * index holds sizes and checksums but no positions, so the reader adds the sizes up in index
 * order. Opening reads just the header and the index; a file's bytes are fetched and checked when
 * Read asks for them. Bundles on disk and in memory share this path and differ only in ReadAt.
 */
#include "engine/assets/bundle_file.h"

#include <algorithm>

#include "base/binary.h"
#include "base/crypto.h"
#include "base/text.h"

namespace ostrel::engine {
namespace {

constexpr std::string_view kMagic = "OSTRELAB";
constexpr uint32_t kVersion = 1;
// 8 bytes of magic and three 4-byte numbers, so the index starts 20 bytes in.
constexpr uint64_t kHeaderSize = kMagic.size() + 3 * sizeof(uint32_t);

void Check(bool holds, std::string_view fault) {
  if (!holds) Throw(ErrorKind::InvalidData, fault);
}

uint32_t SizeField(size_t size) {
  // Sizes are stored in 32 bits; a larger one throws here instead of losing its upper bits.
  if (size > UINT32_MAX) Throw(ErrorKind::Overflow, "too large for a bundle");
  return static_cast<uint32_t>(size);
}

}  // namespace

std::string BundleFile::Write(std::string_view name, const std::map<std::string, AssetFile>& assets,
                              const std::map<std::string, std::string>& links) {
  BinaryWriter index;
  index.WriteString(name);
  index.WriteVarint(SizeField(assets.size()));
  // Only the asset's own path is stored, not the map key. The loop that appends the bytes must go
  // in this same order, or the positions the reader works out are wrong.
  for (const auto& [key, asset] : assets) {
    index.WriteString(asset.path);
    index.WriteString(asset.settings);
    index.Write(SizeField(asset.bytes.size()));
    index.Write(Crc32(asset.bytes));
  }
  index.WriteVarint(SizeField(links.size()));
  for (const auto& [asset, bundle] : links) {
    // Written as given, while FindLink searches in lower case, so the keys of the links have to be
    // in lower case.
    index.WriteString(asset);
    index.WriteString(bundle);
  }

  BinaryWriter header;
  header.WriteBytes(kMagic);
  header.Write(kVersion);
  header.Write(SizeField(index.Bytes().size()));
  header.Write(Crc32(index.Bytes()));

  std::string bundle = header.Bytes() + index.Bytes();
  for (const auto& [key, asset] : assets) bundle += asset.bytes;
  return bundle;
}

BundleFile::BundleFile(File file, uint64_t offset)
    : file_(std::move(file)), length_(static_cast<uint64_t>(file_->Length())) {
  ReadIndex(offset);
}

BundleFile::BundleFile(std::string bytes, uint64_t offset)
    : bytes_(std::move(bytes)), length_(bytes_.size()) {
  ReadIndex(offset);
}

void BundleFile::ReadIndex(uint64_t offset) {
  const std::string headerBytes = ReadAt(offset, kHeaderSize);
  BinaryReader header(headerBytes);
  Check(header.ReadBytes(kMagic.size()) == kMagic, "it is no bundle");
  Check(header.Read<uint32_t>() == kVersion, "its version is unknown");
  const std::string indexBytes = ReadAt(offset + kHeaderSize, header.Read<uint32_t>());
  // Checked before the index is parsed, so that damaged lengths and counts are not acted on.
  Check(header.Read<uint32_t>() == Crc32(indexBytes), "its index is damaged");

  BinaryReader index(indexBytes);
  name_ = index.ReadString();
  // Counted from the start of the source, not of the bundle. With an offset of 100 and an index of
  // 50 bytes, the first file is at 170; if it has 30 bytes, the next is at 200.
  uint64_t position = offset + kHeaderSize + indexBytes.size();
  for (uint32_t left = index.ReadVarint(); left > 0; --left) {
    // Braces evaluate from left to right, which these reads rely on to match the order in Write.
    entries_.push_back({index.ReadString(), index.ReadString(), position, index.Read<uint32_t>(),
                        index.Read<uint32_t>()});
    position += entries_.back().size;
  }
  // Finds a cut-off bundle on opening, not at the first read of a missing file. Bytes after the
  // last file are allowed.
  Check(position <= length_, "it is truncated");
  for (uint32_t left = index.ReadVarint(); left > 0; --left) {
    // Read in a statement of its own, because an assignment evaluates its right side first and
    // would take the bundle's name for the asset's.
    std::string asset = index.ReadString();
    links_[std::move(asset)] = index.ReadString();
  }
  IndexNames();
}

void BundleFile::IndexNames() {
  // Three passes, so that under any name full paths come before file names, and those before
  // stems; AssetBundle relies on the full path being first. "ui/hero.png" is found by that path,
  // as "hero.png" and as "hero". The conditions below keep a file from being listed twice under
  // one name.
  for (uint32_t i = 0; i < entries_.size(); ++i) byName_[ToLower(entries_[i].path)].push_back(i);
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    const std::string_view name = path::FileName(entries_[i].path);
    if (name != entries_[i].path) byName_[ToLower(name)].push_back(i);
  }
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    const std::string& file = entries_[i].path;
    if (!path::Extension(file).empty()) byName_[ToLower(path::Stem(file))].push_back(i);
  }
}

std::span<const uint32_t> BundleFile::Find(std::string_view name) const {
  const auto found = byName_.find(ToLower(name));
  if (found == byName_.end()) return {};
  return found->second;
}

const std::string* BundleFile::FindLink(std::string_view asset) const {
  const auto found = links_.find(ToLower(asset));
  return found == links_.end() ? nullptr : &found->second;
}

AssetFile BundleFile::Read(size_t index) const {
  const Entry& entry = entries_[index];
  std::string bytes = ReadAt(entry.position, entry.size);
  if (Crc32(bytes) != entry.crc) Throw(ErrorKind::InvalidData, entry.path + " is damaged");
  return {entry.path, std::move(bytes), entry.settings};
}

std::string BundleFile::ReadAt(uint64_t position, uint64_t count) const {
  // Subtracting avoids the overflow that position + count could have, and the first test keeps the
  // subtraction from wrapping. With a length of 100 and a position of 90, up to 10 bytes can be
  // read.
  Check(position <= length_ && count <= length_ - position, "it is truncated");
  return file_ ? file_->ReadAt(static_cast<int64_t>(position), count)
               : bytes_.substr(position, count);
}

}  // namespace ostrel::engine
