/*
 * Pins the byte formats of the network layer against literal hex: buffers, checksums, zlib data
 * and the sound path file. Reading back what was written would not notice a mistake made on both
 * sides, so the written bytes are compared as well. Failures are checked by their exact text in
 * places, and for leaving their target unchanged.
 */
#include <gmock/gmock.h>

#include "base/files.h"
#include "kit/tcp_test_peer.h"
#include "kit/temp_folder.h"
#include "net/bytes/byte_buffer.h"
#include "net/bytes/bytes_utils.h"
#include "net/mini_game/wx_sound_path_mapper.h"

namespace ostrel::net {
namespace {

using kit::Hex;

ByteBuffer BufferOf(std::string_view hex) {
  return ByteBuffer(std::make_shared<std::string>(Hex(hex)));
}

// Gives the message of the `Error` thrown, or an empty text if nothing was, so comparing with ""
// asks only whether it failed.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  return "";
}

TEST(ByteBuffer, WritesNumbersAndLengthsAsThePeerReadsThem) {
  // The leading bits tell the size: one byte with 80 added up to 127, two with 4000 up to 16383,
  // four with 20000000 above. So 128 is 4080 and 16384 is 20004000.
  const std::pair<int, const char*> lengths[] = {{0, "80"},           {127, "ff"},
                                                 {128, "4080"},       {16383, "7fff"},
                                                 {16384, "20004000"}, {0x1FFFFFFF, "3fffffff"}};
  for (const auto& [length, hex] : lengths) {
    ByteBuffer buffer;
    buffer.WriteLength(length);
    EXPECT_EQ(buffer.ToArray(), Hex(hex));
    EXPECT_EQ(buffer.ReadLength(), length);
  }
  // The reader also takes 5 in the two-byte form, though the writer would use 85.
  EXPECT_EQ(BufferOf("4005").ReadLength(), 5);

  ByteBuffer buffer(1);
  buffer.WriteShort(-2);
  buffer.WriteLong(0x8102030405060708);
  buffer.WriteFloat(1);
  buffer.WriteUtf(std::nullopt);
  buffer.WriteUtf("");
  buffer.WriteString("abc", "UTF-8");
  // Texts store their length plus one, which leaves 80 for a missing text and 81 for an empty one;
  // "abc" gets 84.
  EXPECT_EQ(buffer.ToArray(), Hex("fffe 8102030405060708 3f800000 80 81 84616263"));
  EXPECT_EQ(buffer.Capacity(), 63);
  // The clone has its own read position, so the next read from `buffer` still starts at the first
  // byte.
  EXPECT_EQ(buffer.Clone().ReadUnsignedShort(), 65534);
  EXPECT_EQ(buffer.ReadShort(), -2);
  EXPECT_EQ(buffer.ReadLong(), static_cast<int64_t>(0x8102030405060708));
  EXPECT_EQ(buffer.ReadFloat(), 1);
  EXPECT_EQ(buffer.ReadUtf(), std::nullopt);
  EXPECT_EQ(buffer.ReadData(), "");
  EXPECT_EQ(buffer.ReadString(), "abc");
  EXPECT_EQ(buffer.Clone(), buffer);
  // The hash starts at 17 and takes the bytes from last to first. The sum is unsigned because it
  // passes 32 bits and has to wrap.
  EXPECT_EQ(BufferOf("01ff").Hash(), static_cast<int32_t>((17u * 65537 + 255) * 65537 + 1));
}

TEST(ByteBuffer, RefusesWhatIsOutOfBoundsWithoutCopying) {
  EXPECT_EQ(ErrorOf([] { ByteBuffer(0); }), " <init>, invalid capatity:0");
  EXPECT_EQ(ErrorOf([] { BufferOf("010203").ReadInt(); }),
            "ByteBuffer[3,0,3] setOffset, invalid offset:4");
  EXPECT_EQ(ErrorOf([] { BufferOf("1f").ReadLength(); }),
            "ByteBuffer[1,0,1] readLength, invalid number:31");
  // The prefix stands for 0x100002 - 1 = 1048577 bytes, one more than 1 MiB.
  EXPECT_EQ(ErrorOf([] { BufferOf("20100002").ReadData(); }),
            "ByteBuffer[4,4,4] readData, data overflow:1048577");
  EXPECT_NE(ErrorOf([] { ByteBuffer().WriteLength(0x20000000); }), "");
  EXPECT_NE(ErrorOf([] { ByteBuffer().WriteString("a", "klingon"); }), "");

  ByteBuffer buffer = BufferOf("0102");
  std::string into = "xyz";
  // In turn: more than the source holds, more than the target has room for, a negative start, a
  // sum that overflows 32 bits, and a negative length.
  for (const auto& [pos, len] : {std::pair(0, 3), {2, 2}, {-1, 1}, {1, INT32_MAX}, {0, -1}}) {
    EXPECT_THROW(buffer.Read(into, pos, len), Error);
  }
  EXPECT_EQ(into, "xyz");
  EXPECT_EQ(buffer.GetPosition(), 0);
}

TEST(ByteBuffer, CopiesBetweenBuffers) {
  ByteBuffer source = BufferOf("010203"), target(1);
  // The two bytes land at offset 100 of a buffer made for one, which grows and moves its read
  // position there.
  source.ReadBytes(target, 100, 2);
  EXPECT_EQ(target.GetPosition(), 100);
  EXPECT_EQ(target.ToArray(), Hex("0102"));

  // Into itself, while it grows.
  source.WriteBytes(source, 0, 1);
  source.BytesWrite(source);
  // The source had only 03 unread, so offset 0 counts from the read position. The second write
  // puts 83, for two bytes plus one, before its copy.
  EXPECT_EQ(source.ToArray(), Hex("0303 830303"));
  source.Take(2);
  EXPECT_EQ(target.BytesRead(source)->ToArray(), Hex("0303"));
}

TEST(BytesUtils, ByteOrdersChecksumsAndZlib) {
  EXPECT_EQ(BytesUtils::ReadInt(Hex("00 010203ff"), 1, true), static_cast<int32_t>(0xff030201));
  EXPECT_THROW(BytesUtils::ReadShort("ab", 1, false), Error);
  EXPECT_EQ(ChecksumUtil::Adler32("_abc_", 1, 3), 0x024D0127u);
  // The last argument is an end here but a count for `Adler32`; both calls cover "abc".
  EXPECT_EQ(ChecksumUtil::Crc32("_abc_", 1, 4), 0x352441C2u);
  // The second buffered round follows a failed decompression and must not be affected by it.
  for (const bool isBuffer : {false, true, true}) {
    const std::string packed = ZlibUtil::Compress("_abc_", 1, 3, isBuffer);
    EXPECT_EQ(packed, Hex("789c4b4c4a0600024d0127"));
    // Nine of the eleven bytes cut the closing checksum in half.
    EXPECT_THROW(ZlibUtil::Decompress(packed, 0, 9, isBuffer), Error);
    EXPECT_EQ(ZlibUtil::Decompress(packed, isBuffer), "abc");
  }
}

TEST(WXSoundPathMapper, NamesFilesWhateverTheCaseAndKeepsItsFormat) {
  kit::TempFolder folder;
  const std::string path = folder.Path() + "/sounds";
  WXSoundPathMapper written;
  EXPECT_TRUE(written.TryAdd("a中", "ab12"));
  EXPECT_FALSE(written.TryAdd("A中", "other"));
  written.CopyTo(std::make_unique<File>(path, File::Mode::Create));
  // A count, an eight-byte number in place of the name, then the value with its length. The name's
  // text is not stored, so the results below take theirs from the name asked for, in upper case.
  EXPECT_EQ(files::ReadBytes(path), Hex("01000000 ec59000000000000 04 61623132"));

  WXSoundPathMapper read(std::make_unique<File>(path, File::Mode::Read));
  std::string name;
  EXPECT_FALSE(read.TryGetMD5Value("b", name));
  for (const char* spelling : {"A中", "a中"}) {
    EXPECT_TRUE(read.TryGetMD5Value(spelling, name));
    EXPECT_EQ(name, "A中_ab12.mp3");
  }
  // A count of 2147483647 with no entries behind it must end in an `Error`.
  EXPECT_THROW(WXSoundPathMapper(std::make_unique<MemoryStream>(Hex("ffffff7f"))), Error);
}

}  // namespace
}  // namespace ostrel::net
