/*
 * Checks how packages are hashed, packed into one stream and unpacked again, in the default format
 * and as a zip, and how several files are read as one stream. Most tests write small source files
 * to a temporary folder, run them through a packer into memory, and compare the bytes or the
 * unpacked files. Unpack takes ownership of its input, fills a list with the names it wrote, and
 * on bad input throws and leaves nothing on disk.
 */
#include <gmock/gmock.h>

#include "base/files.h"
#include "base/stream.h"
#include "base/zip.h"
#include "kit/archives.h"
#include "kit/engine_test.h"
#include "packages/catalog/package_utils.h"

namespace ostrel::packages {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::ThrowsMessage;

// An int list also admits computed values such as 'a' + entry, which a list of char would reject
// as narrowing.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

/// A stream that records whether it was closed.
class WatchedStream final : public Stream {
 public:
  WatchedStream(std::string bytes, bool& closed) : inner_(std::move(bytes)), closed_(closed) {}
  // Unpack owns the stream through a unique_ptr, so its destruction is the close that the tests
  // look for. The flag is held by reference and has to outlive the stream.
  ~WatchedStream() override { closed_ = true; }
  size_t Read(std::span<char> into) override { return inner_.Read(into); }
  void Write(std::string_view bytes) override { inner_.Write(bytes); }
  void Seek(int64_t position) override { inner_.Seek(position); }
  int64_t Position() const override { return inner_.Position(); }
  int64_t Length() const override { return inner_.Length(); }

 private:
  MemoryStream inner_;
  bool& closed_;
};

class PackTest : public kit::EngineTest {
 protected:
  kit::TempFolder folder;
};

TEST_F(PackTest, CrcIsTheStandardOneWithItsBytesReversed) {
  MemoryStream nine("123456789");
  // The standard CRC-32 of these nine digits is 0xCBF43926; with its four bytes reversed it reads
  // 0x2639F4CB.
  EXPECT_EQ(PackageUtils::StreamCrc(nine), 0x2639F4CBu);
  MemoryStream empty;
  EXPECT_EQ(PackageUtils::StreamCrc(empty), 0u);
  MemoryStream partly("xx123456789");
  // The sum starts at the stream's position, so the two leading letters do not count.
  partly.Seek(2);
  EXPECT_EQ(PackageUtils::StreamCrc(partly), 0x2639F4CBu);

  const std::string file = folder.Write("nine", "123456789");
  EXPECT_EQ(PackageUtils::GetHashString({{"n", file}}), "cbf43926");
  const std::string a = folder.Write("a", "1234"), b = folder.Write("b", "56789");
  // The hash runs on across the files in list order: 1234 and then 56789 give the hash of all nine
  // digits. The names a and b do not enter it.
  EXPECT_EQ(PackageUtils::GetHashString({{"a", a}, {"b", b}}), "cbf43926");

  PackageUtils::Crc32 crc;
  crc.HashCore(std::string_view("1234"));
  crc.HashCore(std::string_view("56789"));
  // The final bytes stand in the order of the hex text, highest first; StreamCrc gives the same
  // bytes as a number with CB lowest.
  EXPECT_THAT(crc.HashFinal(), ElementsAre(0xCB, 0xF4, 0x39, 0x26));
}

TEST_F(PackTest, TheDefaultPackIsWrittenAndReadByteForByte) {
  const std::string a = folder.Write("src/a", "xyz"), b = folder.Write("src/b", "");
  auto packer = New<PackageDefaultPacker>();
  MemoryStream out;
  packer->Pack({{"d/a.ab", a}, {"b", b}}, out);
  // A 16-bit count of entries comes first. Each entry is a one-byte name length, the name, a
  // 32-bit content length and the content, so the empty file b ends in four zero bytes.
  EXPECT_EQ(out.Bytes(), Bytes({2, 0, 6,   'd', '/', 'a', '.', 'a', 'b', 3, 0,
                                0, 0, 'x', 'y', 'z', 1,   'b', 0,   0,   0, 0}));

  bool closed = false;
  std::vector<std::string> written;
  packer->Unpack(std::make_unique<WatchedStream>(out.Bytes(), closed), folder.Path("out"), written);
  EXPECT_TRUE(closed);
  EXPECT_THAT(written, ElementsAre("d/a.ab", "b"));
  EXPECT_EQ(files::ReadBytes(folder.Path("out/d/a.ab")), "xyz");
  EXPECT_EQ(files::ReadBytes(folder.Path("out/b")), "");
}

TEST_F(PackTest, AnEmptyDefaultPackUnpacksToNothingAndClosesItsInput) {
  bool closed = false;
  std::vector<std::string> written;
  New<PackageDefaultPacker>()->Unpack(std::make_unique<WatchedStream>(Bytes({0, 0}), closed),
                                      folder.Path("out"), written);
  EXPECT_TRUE(closed);
  EXPECT_THAT(written, IsEmpty());
}

TEST_F(PackTest, TheZipPackRoundTrips) {
  const std::string a = folder.Write("src/a", std::string(300000, 'q'));
  const std::string b = folder.Write("src/b", "bee");
  auto packer = New<PackageZIPPacker>();
  MemoryStream out;
  packer->Pack({{"x/a", a}, {"b", b}}, out);
  EXPECT_EQ(ZipReader::FromBytes(out.Bytes()).Entries().size(), 2u);

  std::vector<std::string> written;
  packer->Unpack(std::make_unique<MemoryStream>(out.Bytes()), folder.Path("out"), written);
  EXPECT_THAT(written, ElementsAre("x/a", "b"));
  EXPECT_EQ(files::ReadBytes(folder.Path("out/x/a")), std::string(300000, 'q'));
  EXPECT_EQ(files::ReadBytes(folder.Path("out/b")), "bee");
}

TEST_F(PackTest, HostileOrShortEntriesOrPacksPastTheirLimitsFailAndWriteNothing) {
  ZipWriter zip;
  // The good entry comes first, so the case would catch an unpacker that leaves it behind when the
  // second one is refused.
  zip.Add("ok", "fine");
  zip.Add("../escape", "bad");
  const std::string badZip = zip.Finish();
  // Both packers obey these shared limits: 11 entries exceed the 10 allowed, and 100,000 zeros
  // exceed the 1,000 bytes however small they are packed.
  IPackagePacker::LIMITS.maxEntries = 10;
  IPackagePacker::LIMITS.maxBytes = 1000;
  ZipWriter bomb, crowd;
  bomb.Add("zeros", std::string(100000, '\0'));
  std::string defaultCrowd = Bytes({11, 0});
  for (int entry = 0; entry < 11; ++entry) {
    crowd.Add(std::to_string(entry), "x");
    defaultCrowd += Bytes({1, 'a' + entry, 1, 0, 0, 0, 'x'});
  }
  // In the raw packs, "short" announces 9 bytes of content and carries 1, "cut name" announces 9
  // letters and carries 1, and the length E9 03 of "large" is 1,001, one past the limit.
  const struct {
    const char* what;
    bool isZip;
    std::string bytes;
  } cases[] = {
      {"parent", false,
       Bytes({2, 0, 2, 'o', 'k', 1, 0, 0, 0, 'k', 4, '.', '.', '/', 'e', 1, 0, 0, 0, 'e'})},
      {"absolute", false, Bytes({1, 0, 4, '/', 't', 'm', 'p', 1, 0, 0, 0, 'e'})},
      {"short", false, Bytes({2, 0, 2, 'o', 'k', 1, 0, 0, 0, 'k', 1, 's', 9, 0, 0, 0, 'e'})},
      {"cut name", false, Bytes({1, 0, 9, 'a'})},
      {"zip parent", true, badZip},
      {"zip bomb", true, bomb.Finish()},
      {"zip crowd", true, crowd.Finish()},
      {"crowd", false, defaultCrowd},
      {"large", false, Bytes({1, 0, 1, 'l', 0xE9, 3, 0, 0}) + std::string(1001, 'l')},
      {"past the disk", true, kit::ZipDeclaring("huge", uint64_t{1} << 62)},
  };
  for (const auto& c : cases) {
    // Raised for the last case alone: its declared 2^62 bytes would otherwise fail at the limit of
    // 1,000, before the room on the disk matters.
    if (std::string_view(c.what) == "past the disk") IPackagePacker::LIMITS.maxBytes = INT64_MAX;
    kit::TempFolder root;
    std::vector<std::string> written;
    EXPECT_THROW(
        {
          if (c.isZip) {
            New<PackageZIPPacker>()->Unpack(std::make_unique<MemoryStream>(c.bytes),
                                            root.Path("out"), written);
          } else {
            New<PackageDefaultPacker>()->Unpack(std::make_unique<MemoryStream>(c.bytes),
                                                root.Path("out"), written);
          }
        },
        Error)
        << c.what;
    // Lists the parent of the output folder, so that a file that climbed out with "../" would show
    // up too.
    EXPECT_THAT(files::List(root.Path(), files::Depth::Recursive), IsEmpty()) << c.what;
  }
}

TEST_F(PackTest, AMultiFileStreamReadsAcrossFiles) {
  const std::string a = folder.Write("a", "abc"), e = folder.Write("e", ""),
                    b = folder.Write("b", "defgh");
  MultiFileReadStream joined(std::vector<std::string>{a, e, b});
  EXPECT_EQ(joined.Length(), 8);
  char buffer[10] = {};
  // The files hold 3, 0 and 5 bytes: one read crosses both borders and passes over the empty file.
  EXPECT_EQ(joined.Read({buffer, 8}), 8u);
  EXPECT_EQ(std::string(buffer, 8), "abcdefgh");
  EXPECT_EQ(joined.Read({buffer, 8}), 0u);
  EXPECT_THAT([&] { joined.SetPosition(9); },
              ThrowsMessage<Error>(HasSubstr("读取位置超过所有文件的大小")));
  EXPECT_THAT([&] { joined.SetPosition(-1); },
              ThrowsMessage<Error>(HasSubstr("读取位置不应小于0")));
  joined.SetPosition(2);
  // From position 2 the read takes c from the first file and d and e from the last.
  EXPECT_EQ(joined.Read({buffer, 3}), 3u);
  EXPECT_EQ(std::string(buffer, 3), "cde");

  MultiFileReadStream single(std::vector<std::string>{a, e, b}, false);
  // With false, a read ends at the border of the current file, so 8 bytes asked for give only the
  // 3 of the first.
  EXPECT_EQ(single.Read({buffer, 8}), 3u);

  // Seek is refused although SetPosition works, so a caller who wants to move has to use the
  // latter.
  EXPECT_THAT([&] { joined.Seek(0); }, ThrowsMessage<Error>(HasSubstr("该流禁止定位")));
  EXPECT_THAT([&] { joined.Write("x"); }, ThrowsMessage<Error>(HasSubstr("当前多文件流禁止写入")));
  // Duplicate and absent files are refused by the constructor, before a read is tried.
  EXPECT_THAT([&] { MultiFileReadStream(std::vector<std::string>{a, a}); },
              ThrowsMessage<Error>(HasSubstr("文件列表中有重复文件")));
  EXPECT_THAT([&] { MultiFileReadStream(std::vector<std::string>{folder.Path("none")}); },
              ThrowsMessage<Error>(HasSubstr("文件不存在 ")));
  joined.Close();
  EXPECT_EQ(joined.Length(), 0);
}

}  // namespace
}  // namespace ostrel::packages
