/*
 * Checks the binary catalogue of remote packages: how a RemoteResConfig is filled, written to
 * bytes or a stream, read back, searched, dumped as text and read by Lua. The tests build a config
 * with the Single and Multi helpers, hang groups below it whose lists point at its packages, and
 * compare the outcome with bytes spelled out by hand. A group stores its packages as indices into
 * the config's list, so a package has to be added to the config before a group that holds it can
 * be written.
 */
#include <gmock/gmock.h>

#include "base/files.h"
#include "base/stream.h"
#include "kit/engine_test.h"
#include "packages/catalog/remote_res_config.h"

namespace ostrel::packages {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A single package is its own bundle: Path is also the name under which the lookup by bundle finds
// it.
Ref<PackageInfo> Single(std::string path, uint32_t crc = 0, int32_t size = 0, int32_t prio = 0) {
  auto package = New<SingleABPackageInfo>();
  package->Path = std::move(path);
  package->Crc = crc;
  package->Size = size;
  package->Priority = prio;
  return package;
}

// Path names only the package here; the lookup by bundle name works on the entries of the list.
Ref<PackageInfo> Multi(std::string path, std::vector<std::string> bundles) {
  auto package = New<MultiABPackageInfo>();
  package->Path = std::move(path);
  package->SetAbList(std::move(bundles));
  return package;
}

// Takes ints so that values such as 0xFF can stand in the braces without a narrowing error where
// char is signed.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

class CatalogTest : public kit::EngineTest {};

TEST_F(CatalogTest, AnEmptyCatalogueIsSixZeroBytes) {
  // The six bytes are three 16-bit counts, of bundle paths, packages and root groups.
  EXPECT_EQ(New<RemoteResConfig>()->ToBytes(), std::string(6, '\0'));
  const auto read = RemoteResConfig::From(std::string(6, '\0'));
  EXPECT_TRUE(read->GetPackageList()->empty());
  EXPECT_TRUE(read->Children.empty());
}

TEST_F(CatalogTest, WritesTheFormatByteForByte) {
  auto config = New<RemoteResConfig>();
  config->AddRemotePackage(Single("a", 0x2639F4CB, 9, -1));
  const auto multi = config->AddRemotePackage(Multi("p.bytes", {"x", "y"}));
  const auto root = config->AddGroup("g");
  // The list runs against the package order, so the bytes must show the indices 1 and 0 in the
  // list's own order.
  root->AbList = {multi, config->GetRemotePackage(0)};
  root->AddGroup("c");

  // Numbers are little-endian: the crc 0x2639F4CB becomes CB F4 39 26. A package is a type byte (0
  // single, 1 multi), a path after its one-byte length, then crc, size and priority in 4 bytes
  // each; a multi package adds a 16-bit count and its bundle names. The first count is 3 for a, x
  // and y, as p.bytes is no bundle. A group is a name, a 32-bit count with 16-bit indices, then a
  // 32-bit count of the children that follow it.
  EXPECT_EQ(
      config->ToBytes(),
      Bytes({3, 0,  // bundle paths
             2, 0,  // packages
             0, 1,   'a', 0xCB, 0xF4, 0x39, 0x26, 9,   0,   0,   0, 0xFF, 0xFF, 0xFF, 0xFF,  //
             1, 7,   'p', '.',  'b',  'y',  't',  'e', 's', 0,   0, 0,    0,    0,    0,
             0, 0,   0,   0,    0,    0,    2,    0,   1,   'x', 1, 'y',            //
             1, 0,                                                                  // root groups
             1, 'g', 2,   0,    0,    0,    1,    0,   0,   0,   1, 0,    0,    0,  //
             1, 'c', 0,   0,    0,    0,    0,    0,   0,   0}));
}

TEST_F(CatalogTest, ReadingBackGivesTheRecordsGroupsAndLookups) {
  auto config = New<RemoteResConfig>();
  auto a = Single("a.ab", 7, 100, 3);
  // An id is not stored: the reader numbers packages by position, so this one comes back as 0.
  a->SetId(42);
  config->AddRemotePackage(a);
  config->AddRemotePackage(Multi("m.bytes", {"m1", "m2"}));
  config->AddRemotePackage(Multi("empty.bytes", {}));
  const auto root = config->AddGroup("launch");
  root->AbList = {a};
  // Bears its parent's name, so the lookup below shows that GetGroup answers with the root group.
  const auto child = root->AddGroup("launch");
  child->AbList = {config->GetRemotePackage(1)};

  const auto read = RemoteResConfig::From(config->ToBytes());
  const auto& list = *read->GetPackageList();
  ASSERT_EQ(list.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list[i]->GetId(), i);
  EXPECT_EQ(list[0]->Path, "a.ab");
  EXPECT_EQ(list[0]->Crc, 7u);
  EXPECT_EQ(list[0]->Size, 100);
  EXPECT_EQ(list[0]->Priority, 3);
  EXPECT_EQ(list[0]->GetAbPathByIndex(5), "a.ab");
  EXPECT_EQ(list[2]->AbCount(), 0);
  EXPECT_EQ(read->GetRemotePackageByABName("m2"), list[1]);
  EXPECT_FALSE(read->GetRemotePackageByABName("m.bytes"));
  EXPECT_FALSE(read->GetRemotePackageByABName("empty.bytes"));
  EXPECT_EQ(read->GetPackageMap()->size(), 3u);

  const auto group = read->GetGroup("launch");
  ASSERT_TRUE(group);
  EXPECT_THAT(group->AbList, ElementsAre(list[0]));
  ASSERT_EQ(group->Children.size(), 1u);
  EXPECT_THAT(group->Children[0]->AbList, ElementsAre(list[1]));
  EXPECT_EQ(group->Children[0]->rootConfig.Get(), read.Get());
  EXPECT_FALSE(read->GetGroup("none"));
  EXPECT_EQ(read->ToBytes(), config->ToBytes());
}

TEST_F(CatalogTest, GroupsAreFoundAndRemovedAtTheirOwnLevel) {
  auto config = New<RemoteResConfig>();
  config->AddGroup("a")->AddGroup("b");
  config->AddGroup("a");
  EXPECT_FALSE(config->GetGroup("b"));
  EXPECT_EQ(config->GetGroup("a"), config->Children[0]);
  // One call removes both root groups, since the second AddGroup made a new group of the same
  // name.
  config->RemoveGroup("a");
  EXPECT_TRUE(config->Children.empty());
}

TEST_F(CatalogTest, AddingADuplicateBundleKeepsTheFirstOwnerAndSaysSo) {
  auto config = New<RemoteResConfig>();
  EXPECT_FALSE(config->GetRemotePackageByABName("x"));
  EXPECT_FALSE(config->GetRemotePackage(0));
  const auto first = config->AddRemotePackage(Single("x"));
  // A clash while adding is only logged and the call goes on, whereas the same clash in bytes
  // being read throws, as the "duplicate bundle" case below shows.
  config->AddRemotePackage(Multi("p", {"x", "y"}));
  EXPECT_EQ(config->GetRemotePackageByABName("x"), first);
  ExpectError("AB包名字重复:x");
}

TEST_F(CatalogTest, AGroupPackageOutsideTheListStopsTheWriteAndTheDump) {
  auto config = New<RemoteResConfig>();
  config->AddGroup("g")->AbList.push_back(Single("stray"));
  EXPECT_THAT([&] { config->ToBytes(); },
              ::testing::ThrowsMessage<Error>(HasSubstr("未找到package索引")));
  EXPECT_THAT([&] { (void)config->ToString(); },
              ::testing::ThrowsMessage<Error>(HasSubstr("未找到package索引")));
}

TEST_F(CatalogTest, TheDumpNamesEveryRecord) {
  auto config = New<RemoteResConfig>();
  config->AddRemotePackage(Single("a", 1, 2, 3));
  config->AddRemotePackage(Multi("m", {"m1"}));
  config->AddGroup("g")->AbList = {config->GetRemotePackage(1)};
  const std::string text = config->ToString();
  for (const char* part :
       {"\"packageMap\"", "\"typeName\":\"SingleABPackageInfo\"",
        "\"typeName\":\"MultiABPackageInfo\"", "\"Crc\":\"1\"", "\"Size\":2", "\"Priority\":3",
        "\"AbList\":[\"m1\"]", "\"g\":{", "{\"idx\":1,\"path\":\"m\"}"}) {
    EXPECT_THAT(text, HasSubstr(part));
  }
}

TEST_F(CatalogTest, MalformedCataloguesFailToRead) {
  auto good = New<RemoteResConfig>();
  good->AddRemotePackage(Single("a"));
  good->AddGroup("g")->AbList = {good->GetRemotePackage(0)};
  const std::string bytes = good->ToBytes();

  const std::string dupe = Bytes({2, 0, 2,   0, 0, 1, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                  0, 1, 'a', 0, 0, 0, 0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // One package of type 2, where the writer knows only 0 and 1.
  const std::string badType = Bytes({0, 0, 1, 0, 2, 0, 0, 0});
  // The bytes end in a 16-bit index and a 32-bit child count. So size - 6 is the low byte of the
  // index, and the last 4 bytes, set to FF further down, make the child count -1.
  std::string badIndex = bytes;
  badIndex[badIndex.size() - 6] = 5;  // the group's one index
  std::string negative = bytes;
  negative.replace(negative.size() - 4, 4, Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
  std::string deep = Bytes({0, 0, 0, 0, 1, 0});
  // Each round opens a group with no packages and one child, so the nesting goes 100 levels down.
  for (int i = 0; i < 100; ++i) deep += Bytes({1, 'd', 0, 0, 0, 0, 1, 0, 0, 0});
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated", bytes.substr(0, bytes.size() - 1)},
      {"duplicate bundle", dupe},
      {"unknown type", badType},
      {"index out of range", badIndex},
      {"negative child count", negative},
      {"groups too deep", deep},
      {"absolute path",
       Bytes({1, 0, 1, 0, 0, 4, '/', 'e', 't', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"parent path", Bytes({1, 0, 1, 0, 1, 1, 'p', 0,   0,   0,   0,   0,   0, 0, 0,
                             0, 0, 0, 0, 1, 0, 5,   '.', '.', '/', 'x', 'y', 0, 0})},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(RemoteResConfig::From(c.bytes), Error) << c.what;
  }
}

TEST_F(CatalogTest, ReadsFromAStreamAndWritesToOne) {
  auto config = New<RemoteResConfig>();
  config->AddRemotePackage(Single("a"));
  MemoryStream stream;
  config->ToStream(&stream);
  EXPECT_THROW(config->ToStream(nullptr), Error);
  // Writing has moved the position past the bytes, and the read needs it back at the start.
  stream.Seek(0);
  EXPECT_EQ(RemoteResConfig::From(stream)->GetRemotePackage(0)->Path, "a");
}

TEST_F(CatalogTest, LuaReadsTheCatalogue) {
  auto config = New<RemoteResConfig>();
  config->AddRemotePackage(Multi("m", {"m1", "m2"}));
  config->AddGroup("launch_preload")->AbList = {config->GetRemotePackage(0)};
  Lua()->Globals()->Set(Value("bytes"), Value(config->ToBytes()));
  // Lua counts the entries of AbList from 1, while the package Id still starts at 0.
  RunLua(R"(
    local config = Host.RemoteResConfig.From(bytes)
    local group = config:GetGroup("launch_preload")
    assertEqual(#group.AbList, 1)
    assertEqual(group.AbList[1].Path, "m")
    assertEqual(group.AbList[1]:AbCount(), 2)
    assertEqual(config:GetRemotePackageByABName("m2").Id, 0)
  )");
}

}  // namespace
}  // namespace ostrel::packages
