/*
 * Builds a small zip64 archive in memory, byte by byte, so that its declared sizes and entry count
 * can differ from what it holds. The parts follow in file order: local header and content, central
 * directory, 64-bit end record, its locator, and the classic end record. Offsets are measured from
 * the bytes written so far, so the order of the writes matters.
 */
#include "kit/archives.h"

#include "base/binary.h"
#include "base/crypto.h"

namespace ostrel::kit {

std::string ZipDeclaring(std::string_view name, uint64_t size, uint64_t entries) {
  // A 32-bit size with all bits set tells a reader to take the real one from the extra field.
  constexpr uint32_t kMarker = UINT32_MAX;
  constexpr uint16_t kVersion = 45, kSizesExtra = 1, kSizesExtraLength = 16;
  const std::string content = "x";
  const uint32_t crc = Crc32(content);
  const auto nameLength = static_cast<uint16_t>(name.size());
  // Both sizes sit in the extra field; the content is shorter, which only a read finds out.
  BinaryWriter sizes;
  sizes.Write(kSizesExtra);
  // The length counts the two 8-byte sizes but not the 4 bytes of tag and length, so the whole
  // field is 20 bytes.
  sizes.Write(kSizesExtraLength);
  sizes.Write(size);
  sizes.Write(size);
  const auto extraLength = static_cast<uint16_t>(sizes.Bytes().size());

  BinaryWriter zip;
  zip.Write(uint32_t{0x04034b50});
  // The width of each write is that of its type, hence the typed zeros; a plain 0 would write an
  // int.
  for (const uint16_t field : {kVersion, uint16_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{0x21}}) {
    zip.Write(field);
  }
  for (const uint32_t field : {crc, kMarker, kMarker}) zip.Write(field);
  zip.Write(nameLength);
  zip.Write(extraLength);
  zip.WriteBytes(name);
  zip.WriteBytes(sizes.Bytes());
  zip.WriteBytes(content);

  // The local header takes 30 bytes, so with a name of one character the directory starts at 30 +
  // 1 + 20 + 1 = 52.
  const auto directoryStart = static_cast<uint32_t>(zip.Bytes().size());
  zip.Write(uint32_t{0x02014b50});
  for (const uint16_t field :
       {kVersion, kVersion, uint16_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{0x21}}) {
    zip.Write(field);
  }
  for (const uint32_t field : {crc, kMarker, kMarker}) zip.Write(field);
  for (const uint16_t field : {nameLength, extraLength, uint16_t{0}, uint16_t{0}, uint16_t{0}}) {
    zip.Write(field);
  }
  zip.Write(uint32_t{0});
  // The entry's local header is at offset 0, the start of the archive.
  zip.Write(uint32_t{0});
  zip.WriteBytes(name);
  zip.WriteBytes(sizes.Bytes());
  const auto directoryLength = static_cast<uint32_t>(zip.Bytes().size()) - directoryStart;

  const uint64_t endStart = zip.Bytes().size();
  zip.Write(uint32_t{0x06064b50});
  // This is the size of the rest of the record: 2 * 2 + 2 * 4 + 4 * 8 = 44.
  zip.Write(uint64_t{44});
  for (const uint16_t field : {kVersion, kVersion}) zip.Write(field);
  for (const uint32_t field : {0u, 0u}) zip.Write(field);
  for (const uint64_t field :
       {entries, entries, uint64_t{directoryLength}, uint64_t{directoryStart}}) {
    zip.Write(field);
  }
  zip.Write(uint32_t{0x07064b50});
  zip.Write(uint32_t{0});
  zip.Write(endStart);
  zip.Write(uint32_t{1});

  zip.Write(uint32_t{0x06054b50});
  // The entry counts with all bits set send a reader to the 64-bit record for the real ones.
  for (const uint16_t field :
       {uint16_t{0}, uint16_t{0}, uint16_t{UINT16_MAX}, uint16_t{UINT16_MAX}}) {
    zip.Write(field);
  }
  zip.Write(directoryLength);
  zip.Write(directoryStart);
  zip.Write(uint16_t{0});
  return zip.Bytes();
}

}  // namespace ostrel::kit
