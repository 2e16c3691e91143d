/*
 * Checks how tab-separated tables become Config objects. ImportData takes in the rows, and cells
 * are parsed when a query first needs them, so a bad cell shows up in the query and not in the
 * import. ParseField and ParseField1 read cells in two dialects, and ChangeParse chooses the one
 * for queries; tables and mode belong to shared state, not to a test's own object.
 */
#include "core/config/config_manager.h"
#include "core/core_test.h"
#include "reflect/type_builder.h"

namespace ostrel::core {
namespace {

enum class Element { Fire = 1, Ice = 2 };
OSTREL_ENUM(Element, "", Fire, Ice)

class Item final : public Config {
  OSTREL_CLASS(Item, Config, "Game")

 public:
  // Not empty, so that a cell left blank can be told from one that was parsed.
  std::string name = "unnamed";
  int cost = 0;
  std::vector<std::vector<int>> drops;
};

void Item::Describe(TypeBuilder<Item>& type) {
  type.Field("name", &Item::name).Field("cost", &Item::cost).Field("drops", &Item::drops);
}

class Tables : public testing::Test {
 protected:
  // Mixes three kinds of line end. Blank lines do not count, so the header is the third line here
  // as in the tables written out below.
  void Import(const std::string& rows) {
    store.ImportData<Item>("title\r\n\r\nnotes\rid\tname\tcost\tdrops\n" + rows);
  }

  ConfigManager& store = ConfigManager::Instance();
};

template <class T>
std::string Cell(int mode, std::string_view text) {
  // Sets the shared mode as well as choosing the function, so that the two agree.
  ConfigManager::ChangeParse(mode);
  try {
    return (mode ? ConfigManager::ParseField1 : ConfigManager::ParseField)(text, TypeOf<T>())
        .ToText();
  } catch (const Error& error) {
    return ErrorTypeName(error);
  }
}

TEST(ConfigCells, ParseByTypeAndMode) {
  using std::vector;
  const auto log = RecordingLogger::Install();
  // Mode 1 reads _ as a minus sign and takes a capital E, so _1.5E3 is -1500. Lists split at + in
  // both modes. A plain string keeps its underscore, but as a list a_b+c becomes a-b and c. Two
  // enum names combine: Fire, Ice is 1 | 2 = 3.
  const std::pair<std::string, std::string> cases[] = {
      {Cell<int>(0, " +7 "), "7"},
      {Cell<int>(0, "_5"), "FormatError"},
      {Cell<int>(1, "_1.5E3"), "-1500"},
      {Cell<int>(1, "1.5e3"), "FormatError"},
      {Cell<int>(1, "1E-3"), "FormatError"},
      {Cell<int>(1, "1E99"), "FormatError"},
      {Cell<int16_t>(1, "1E2"), "FormatError"},
      {Cell<uint8_t>(0, "256"), "OverflowError"},
      {Cell<uint64_t>(0, "18446744073709551615"), "18446744073709551615"},
      {Cell<int64_t>(1, "1.2345678901234567E17"), "123456789012346000"},
      {Cell<double>(1, "2E_1"), "0.2"},
      {Cell<char16_t>(1, "_"), "_"},
      {Cell<char16_t>(0, "火"), "火"},
      {Cell<char16_t>(0, "ab"), "FormatError"},
      {Cell<std::string>(1, "a_b"), "a_b"},
      {Cell<vector<std::string>>(1, "a_b+c"), "a-b,c"},
      {Cell<vector<bool>>(0, "TRUE+1+yes+"), "True,True,False,False"},
      {Cell<vector<int>>(1, "1E2+_3"), "100,-3"},
      {Cell<vector<int>>(0, "1++2"), "FormatError"},
      {Cell<vector<int16_t>>(0, "1"), "NotSupportedError"},
      {Cell<Element>(0, "Ice"), "Ice"},
      {Cell<Element>(0, "Fire, Ice"), "3"},
      {Cell<Element>(0, "1"), "Fire"},
      {Cell<Element>(0, "ice"), "ArgumentError"},
      {Cell<Vector2>(0, "1"), "NotSupportedError"},
  };
  for (const auto& each : cases) EXPECT_EQ(each.first, each.second) << "case " << &each - cases;
  EXPECT_THAT(log->Take(), ElementsAre("Waining:1E99,不是科学技术法"));
}

TEST_F(Tables, AreImportedOnceAndOnlyWithAGoodHeader) {
  const auto query = [&] { store.GetConfig<Item>(9); };
  Import("");
  // The tab at the end of the header makes a third column with an empty name, which matches no
  // field.
  EXPECT_EQ(ErrorOf([&] { store.ImportData<Item>("a\nb\nid\tname\t\n1\tx"); }),
            "配置表解析错误，Game.Item里没有字段");
  std::string wide = "a\nb\nid";
  for (int i = 0; i < 255; ++i) wide += "\tcost";
  EXPECT_THROW(store.ImportData<Item>(wide + "\n1"), Error);
  // Neither the empty table nor the two refused ones count as an import.
  EXPECT_EQ(ErrorOf(query), "请先导入配置表：Game.Item");

  // The row "bad" stops the import, but the rows before it stay and 9 is never reached. The second
  // row 2 replaces the first in its old place, hence the keys 2, 1. In drops, + separates the
  // outer items and | the inner ones.
  EXPECT_THROW(Import("2\told\t\t\n1\t\t5\t1|2+3\tsurplus\n\n2\tnew\t\t\nbad\n9\tlost\t\t"), Error);
  // Ignored, because the table counts as imported although that import threw.
  Import("9\tsecond import\t\t");
  EXPECT_EQ(ErrorOf(query), "输入id有误，在配置Game.Item中里没有id:9");
  EXPECT_THAT(store.GetConfigs<Item>().Keys(), ElementsAre(2, 1));
  EXPECT_EQ(store.GetConfig<Item>(2)->name, "new");
  EXPECT_EQ(store.GetConfig<Item>(1)->name, "unnamed");
  EXPECT_THAT(store.GetConfig<Item>(1)->drops, ElementsAre(ElementsAre(1, 2), ElementsAre(3)));
}

TEST_F(Tables, BuildOnlyTheColumnsAskedFor) {
  // The cost _5 can be read in mode 1 alone, so fetching just the name must leave that cell
  // untouched.
  Import("1\tsword\t_5\t7\n2\tshield\t6\t8");
  const Ref<Item> sword = store.GetSingleConfigFieldInfo<Item>(1, {"name"});
  EXPECT_EQ(sword->id, 1);
  EXPECT_EQ(sword->fieldLength, 3);
  EXPECT_THAT(sword->isInitBools, ElementsAre(false, true, false, false));
  EXPECT_EQ(ErrorOf([&] { store.GetSingleConfigFieldInfo<Item>(1, {"id"}); }),
            "配置表解析错误，Game.Item里没有字段id");
  EXPECT_THROW(store.GetSingleConfigFieldInfo<Item>(2, {}), Error);

  ConfigManager::ChangeParse(1);
  const auto& rows = store.GetAllConfigsByFieldInfo<Item>({"name", "cost", "drops"});
  // The later query fills in the object handed out before, rather than building a new one.
  EXPECT_EQ(sword->cost, -5);
  EXPECT_TRUE(sword->isAllInit);
  EXPECT_FALSE(rows.At(2)->isAllInit);  // not until the query after its first
  EXPECT_EQ(&store.GetConfigs<Item>(), &rows);
  EXPECT_TRUE(rows.At(2)->isAllInit);
  EXPECT_EQ(rows.At(1), sword);
}

TEST_F(Tables, AFailedQueryLosesNothing) {
  Import("1\tgood\t1\t\n2\tminus\t_2\t\n3\tshort");
  // Row 2 has a cost that mode 0 cannot read. Row 1 must still be usable, and row 2 as well once
  // the mode has changed.
  EXPECT_THROW(store.GetConfigs<Item>(), Error);
  EXPECT_EQ(store.GetConfig<Item>(1)->name, "good");
  ConfigManager::ChangeParse(1);
  EXPECT_EQ(store.GetConfig<Item>(2)->name, "minus");
  // Row 3 has no cost cell, so this throws, yet the name parsed before it is kept for the next
  // call.
  EXPECT_THROW(store.GetSingleConfigFieldInfo<Item>(3, {"name", "cost"}), Error);
  EXPECT_EQ(store.GetSingleConfigFieldInfo<Item>(3, {})->name, "short");
}

}  // namespace
}  // namespace ostrel::core
