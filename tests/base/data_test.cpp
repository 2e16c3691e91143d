/*
 * Checks the base layer's files, streams, binary format, hashes, DES, deflate and zip against
 * literal bytes and against damaged input. Failures are matched by kind through EXPECT_ERROR: Io
 * for the file system, InvalidData for malformed bytes, Format for bad Base64 and Argument for a
 * repeated zip name. Several tests go on using an object after it has refused something, to show
 * that the refusal left it intact. Tests that need files make their own temporary folder.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "base/binary.h"
#include "base/crypto.h"
#include "base/deflate.h"
#include "base/files.h"
#include "base/zip.h"
#include "expect_error.h"
#include "kit/archives.h"
#include "kit/temp_folder.h"

namespace ostrel {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

TEST(Files, ConfinesOutsideNames) {
  // "a/.." is refused although it climbs no higher than the root, since it names the root itself.
  // The `s` suffix keeps "a\0b" at three characters; a plain literal would end at the NUL.
  for (const std::string& name : {"/etc/x"s, ".."s, "a/../../b"s, "a/.."s, "a\0b"s}) {
    EXPECT_FALSE(ConfinedPath("root", name)) << name;
  }
  // Dots within a part are ordinary characters, and the path is joined without being normalised:
  // "./a" becomes "root/./a".
  for (const std::string name : {"a..b/..c", "http://host/a?b", "./a"}) {
    EXPECT_EQ(ConfinedPath("root/", name), "root/" + name);
  }
  EXPECT_EQ(path::Extension("a.b/c"), "");
  EXPECT_EQ(path::Stem("a/b.tar.gz"), "b.tar");
}

TEST(Files, ReadsListsAndReportsFailures) {
  const kit::TempFolder temp;
  // The same character, U+4E2D, in UTF-8, little-endian and big-endian UTF-16. The byte order mark
  // selects the decoding and is not part of the text.
  for (const std::string& bytes : {"\xEF\xBB\xBF中"s, "\xFF\xFE\x2D\x4E"s, "\xFE\xFF\x4E\x2D"s}) {
    EXPECT_EQ(files::ReadText(temp.Write("中.txt", bytes)), "中");
  }
  const std::string deep = temp.Write("a/b/x.t.txt", "");
  EXPECT_THAT(files::List(temp.Path(), files::Depth::Recursive, "?*.txt"),
              ElementsAre(deep, temp.Path("中.txt")));
  // `?` stands for one character, not one byte: 中 takes three bytes in UTF-8 and still matches,
  // while "x.t" does not.
  EXPECT_THAT(files::List(temp.Path(), files::Depth::Recursive, "?.txt"),
              ElementsAre(temp.Path("中.txt")));
  EXPECT_THAT(files::ListFolders(temp.Path()), ElementsAre(temp.Path("a")));
  EXPECT_ERROR(files::ReadBytes(temp.Path("a")), Io, temp.Path("a"));
  EXPECT_ERROR(files::List(temp.Path("none")), Io, "none");
  EXPECT_ERROR(files::Copy(temp.Path("中.txt"), deep, false), Io, deep);
  // A C string would end at the NUL, and the call would delete `deep` itself.
  EXPECT_ERROR(files::Delete(deep + "\0.bak"s), Io, "");
  // /dev/full opens normally and fails on writing, so the error has to come from the write or the
  // close.
  EXPECT_ERROR(files::Write("/dev/full", "x"), Io, "/dev/full");
  files::DeleteFolder(temp.Path("a"));
  // The file went with its folder, so this also shows that deleting an absent file raises nothing.
  files::Delete(deep);
  EXPECT_FALSE(files::FolderExists(temp.Path("a")));
}

TEST(Files, ReplacesWithoutTouchingTheOldBytesOrLeavingDrafts) {
  const kit::TempFolder temp;
  const std::string file = temp.Write("store", "old");
  // Opened before the replacement, this descriptor stays on the old file. It would read "new" if
  // the bytes were overwritten in place.
  File before(file, File::Mode::Read);
  files::ReplaceAtomically(file, "new", 0600);
  EXPECT_EQ(before.ReadToEnd(), "old");
  EXPECT_EQ(files::ReadBytes(file), "new");
  struct stat status = {};
  stat(file.c_str(), &status);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  files::CreateFolder(temp.Path("folder"));
  EXPECT_ERROR(files::ReplaceAtomically(temp.Path("folder"), "x"), Io, "folder");
  // List gives files only, so the folder is not expected here, but a draft left by the failed
  // replacement would show up.
  EXPECT_THAT(files::List(temp.Path()), ElementsAre(file));
}

TEST(Streams, FileAndMemoryAgree) {
  const kit::TempFolder temp;
  File file(temp.Write("f", "abc"), File::Mode::Update);
  MemoryStream memory("abc");
  for (Stream* stream : std::initializer_list<Stream*>{&file, &memory}) {
    stream->Write("x");
    // Position 5 lies past the end of the three bytes; the write there must fill positions 3 and 4
    // with zeros.
    stream->Seek(5);
    stream->Write("y");
    stream->Seek(0);
    EXPECT_EQ(stream->ReadToEnd(), "xbc\0\0y"s);
    EXPECT_ERROR(stream->Seek(-1), Io, "");
  }
  EXPECT_EQ(file.ReadAt(1, 2), "bc");
  // 1 + SIZE_MAX wraps around to 0, so a bounds check on the plain sum would let this through.
  EXPECT_ERROR(file.ReadAt(1, SIZE_MAX), Io, "");
}

TEST(Binary, WritesLiteralBytesAndBoundsWhatItReads) {
  BinaryWriter writer;
  writer.Write<int16_t>(-2);
  writer.WriteVarint(UINT32_MAX);
  writer.WriteString("中");
  // -2 is feff in little-endian order, UINT32_MAX takes the five varint bytes ffffffff0f, and the
  // string is its length in bytes, 03, before e4b8ad.
  EXPECT_EQ(ToHex(writer.Bytes()), "feffffffffff0f03e4b8ad");
  BinaryReader reader(writer.Bytes());
  EXPECT_EQ(reader.Read<int16_t>(), -2);
  EXPECT_EQ(reader.ReadVarint(), UINT32_MAX);
  EXPECT_EQ(reader.ReadString(), "中");
  // In turn: no length at all, a length cut short, two bytes declared with one present, a length
  // of UINT32_MAX with nothing behind it, and a varint that sets bit 32.
  for (const char* bad : {"", "\x80", "\x02x", "\xFF\xFF\xFF\xFF\x0F", "\x80\x80\x80\x80\x10"}) {
    EXPECT_ERROR(BinaryReader(bad).ReadString(), InvalidData, "");
  }
}

TEST(Crypto, GivesThePublishedValues) {
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(ToHex(Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(FileMd5Hex(kit::TempFolder().Write("f", std::string(1000000, 'a'))),
            "7707d6ae4e027c70eea2a935c2296f21");
  // The sum is carried over "12345", nothing and "6789", and must equal that of "123456789" in one
  // piece.
  EXPECT_EQ(Crc32("6789", Crc32({}, Crc32("12345"))), 0xCBF43926);
  EXPECT_EQ(Adler32("abc"), 0x024D0127u);
  for (const auto& [bytes, text] : {std::pair("", ""), {"f", "Zg=="}, {"fooba", "Zm9vYmE="}}) {
    EXPECT_EQ(ToBase64(bytes), text);
    EXPECT_EQ(FromBase64(text + "\r\n"s), bytes);
  }
  // Missing padding, a lone digit that holds only 6 bits, data after padding (twice), and a
  // character of the URL alphabet.
  for (const char* bad : {"Zg", "Z===", "Zg=a", "Zg==Zg==", "Zm9-"}) {
    EXPECT_ERROR(FromBase64(bad), Format, "") << bad;
  }

  const std::string key = "\x01\x23\x45\x67\x89\xAB\xCD\xEF";
  const std::string iv = "\x12\x34\x56\x78\x90\xAB\xCD\xEF";
  const std::string secret = DesEncrypt("Now is the time ", key, iv);
  // The text fills two blocks of 8 bytes exactly, so the padding adds a third. Without that block,
  // the end of the text is taken for padding and refused.
  EXPECT_EQ(ToHex(secret.substr(0, 16)), "e58b0a04cb0bbcd052f50f1ea7b291db");
  EXPECT_EQ(DesDecrypt(secret, key, iv), "Now is the time ");
  EXPECT_ERROR(DesDecrypt(secret.substr(0, 16), key, iv), InvalidData, "");
  EXPECT_ERROR(DesDecrypt(secret, "short", iv), InvalidData, "");
}

TEST(Deflate, RefusesBadStreamsAndRecovers) {
  Deflater deflater;
  const std::string plain(100000, 'a');
  const std::string packed = deflater.Compress(plain);
  EXPECT_EQ(ToHex(deflater.Compress("")), "789c030000000001");
  // The size is a limit: the last bad stream below is well formed but expands to 100001 bytes, one
  // too many.
  Inflater inflater(plain.size());
  std::string output = "kept";
  for (const std::string& bad :
       {""s, "junk"s, packed.substr(0, packed.size() - 1), deflater.Compress(plain + "a")}) {
    EXPECT_ERROR(inflater.Decompress(bad, output), InvalidData, "");
  }
  inflater.Decompress(packed, output);
  // Output is appended, and the four refused streams must have left nothing behind in it.
  EXPECT_EQ(output, "kept" + plain);
}

TEST(Zip, WritesTheSameBytesEverywhereAndReadsThemBack) {
  const kit::TempFolder temp;
  const std::string large = RandomBytes(100000) + std::string(100000, 'a');
  // The two calls differ in time zone, by eight hours, and in taking the bytes from memory or from
  // a file. Equal archives show that neither gets into the output.
  const auto pack = [&](const char* zone, bool fromFile) {
    setenv("TZ", zone, 1);
    tzset();
    ZipWriter writer;
    fromFile ? writer.AddFile("z/中", temp.Write("f", large)) : writer.Add("z/中", large);
    writer.Add("a/", "");
    writer.Add("stored", "text", false);
    // A repeated name is refused, and the archive still finishes with the three entries added
    // before.
    EXPECT_ERROR(writer.Add("stored", ""), Argument, "stored");
    return writer.Finish();
  };
  const std::string archive = pack("UTC0", false);
  EXPECT_TRUE(archive == pack("CST-8", true));

  ZipReader reader = ZipReader::FromFile(temp.Write("a.zip", archive));
  ASSERT_EQ(reader.Entries().size(), 3u);
  EXPECT_EQ(reader.Find("z/中"), 0u);
  EXPECT_LT(reader.Entries()[0].compressedSize, reader.Entries()[0].size);
  const auto stream = reader.Open(0);
  std::string start(10, '\0');
  stream->ReadFully(start);
  // Other entries are read while the first is open and partly read, so the stream must keep its
  // own position in the archive.
  EXPECT_EQ(reader.Read(1), "");
  EXPECT_EQ(reader.Read(2), "text");
  EXPECT_TRUE(start + stream->ReadToEnd() == large);
  EXPECT_TRUE(ZipReader::FromBytes(ZipWriter().Finish()).Entries().empty());

  ZipWriter missing;
  // Adding a file that is absent raises nothing here; the error comes from Finish.
  missing.AddFile("a", temp.Path("none"));
  EXPECT_ERROR(missing.Finish(), Io, "");
}

TEST(Zip, NoDamageYieldsWrongBytes) {
  const std::string content = "content content content";
  for (const bool compress : {false, true}) {
    ZipWriter writer;
    writer.Add("name", content, compress);
    const std::string archive = writer.Finish();
    for (size_t i = 0; i < archive.size(); ++i) {
      // A cut at any length must be refused on opening, before an entry is asked for.
      EXPECT_ERROR(ZipReader::FromBytes(archive.substr(0, i)), InvalidData, "");
      std::string damaged = archive;
      // A flipped byte may go unnoticed as long as the content comes out right; otherwise the only
      // outcome accepted is InvalidData.
      damaged[i] ^= 0x11;
      try {
        ZipReader reader = ZipReader::FromBytes(damaged);
        std::string bytes(content.size(), '\0');
        const auto entry = reader.Open(0);
        entry->ReadFully(bytes);
        // If the damage changed the declared length, reading on to the end gives the reader the
        // chance to raise.
        if (entry->Length() != entry->Position()) entry->ReadToEnd();
        EXPECT_EQ(bytes, content) << i;
      } catch (const Error& error) {
        EXPECT_EQ(error.Kind(), ErrorKind::InvalidData) << i;
      }
    }
  }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

TEST(Zip, RefusesAnArchivePastItsLimitsBeforeReadingItsEntries) {
  ZipWriter writer;
  for (const char* name : {"a", "b", "c"}) writer.Add(name, std::string(1000, 'z'));
  const std::string three = writer.Finish();
  // With its directory spoilt, only a count taken before the directory is read can name it.
  std::string spoilt = three;
  // "PK\1\2" opens a directory record. Spoiling the first one leaves the entry count at the
  // archive's end readable.
  spoilt[spoilt.find("PK\1\2")] = 'Q';
  // 2^62 still fits a signed 64-bit size, so it is refused for its amount and not for turning
  // negative.
  const uint64_t huge = uint64_t{1} << 62;
  // Three entries of 1000 bytes declare 3000, so 2999 is one byte too few. The spoilt archive
  // reports its count under a limit of 2 and its unreadable directory without one.
  const struct {
    std::string bytes;
    UnpackLimits limits;
    std::string error;
  } cases[] = {
      {three, {.maxEntries = 2}, "holds 3 entries, more than the 2 allowed"},
      {spoilt, {.maxEntries = 2}, "holds 3 entries"},
      {spoilt, {}, "cannot read"},
      {kit::ZipDeclaring("one", 1, 100000), {.maxEntries = 10}, "holds 100000 entries"},
      {three, {.maxBytes = 2999}, "declares more than the 2999 bytes allowed"},
      {kit::ZipDeclaring("huge", huge), {.maxBytes = 1 << 20}, "declares more than the 1048576"},
  };
  for (const auto& c : cases)
    EXPECT_ERROR(ZipReader::FromBytes(c.bytes, c.limits), InvalidData, c.error);

  const kit::TempFolder temp;
  // Both limits are inclusive: exactly 3 entries and 3000 bytes pass.
  const ZipReader atTheLimits = ZipReader::FromBytes(three, {.maxEntries = 3, .maxBytes = 3000});
  EXPECT_EQ(atTheLimits.Budget().Bytes(), 3000);
  // The folder does not exist yet, so the free space has to be found without it.
  atTheLimits.Budget().CheckRoomIn(temp.Path("not/there/yet"));
  // The default limits let the claim of 2^62 bytes through; it is the check for free space that
  // stops it.
  ZipReader claims = ZipReader::FromBytes(kit::ZipDeclaring("huge", huge));
  EXPECT_EQ(claims.Entries().at(0).size, static_cast<int64_t>(huge));
  EXPECT_ERROR(claims.Budget().CheckRoomIn(temp.Path("not/there/yet")), Io, "free");
  // What it holds is far less than it says.
  EXPECT_ERROR(claims.Read(0), InvalidData, "");
}

}  // namespace
}  // namespace ostrel
