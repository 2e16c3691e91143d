/*
 * Pins down the exact results of the small helpers: random numbers, sorting, time, table text,
 * containers, enum masks, files, profiling and combined progress. Most checks sit on an edge, such
 * as a rounding tie, a swapped or overflowing range, a missing component or a missing file. Some
 * of them set state shared by the process, such as the random mask, the time zone, the server time
 * and the profiler switch.
 */
#include <cstdlib>

#include "core/core_test.h"
#include "core/game/game_utils.h"
#include "core/utils/async_combiner.h"
#include "core/utils/enum_utils.h"
#include "core/utils/file_utils.h"
#include "core/utils/profiler.h"
#include "core/utils/set_property_utility.h"
#include "core/utils/sort_utils.h"
#include "core/utils/text_utils.h"
#include "core/utils/time_util.h"

namespace ostrel::core {
namespace {

using G = GameUtils;

TEST(XRandom, IsTheMinimalStandardGeneratorOnAMaskedState) {
  // The mask is applied to the seed before the multiplication, so this seed leaves a state of 1
  // and the first number is 1 * 16807.
  XRandom random(0x12345678 ^ 1);
  EXPECT_EQ(random.RandomInt(), 16807);
  // An empty range returns its bound without drawing: the next value still follows from 16807.
  EXPECT_EQ(random.RandomValue(5, 5), 5);
  const int64_t next = int64_t{16807 ^ 0x12345678} * 16807 % XRandom::m;
  // Swapped bounds are put in order and both are included, so 3 to 7 has five values.
  EXPECT_EQ(random.RandomValue(7, 3), 3 + next % 5);
  EXPECT_EQ(random.GetSeed(), next);
  random.SetSeed(INT32_MIN);
  // The range has 2^32 values and must not overflow. A draw stays below 2^31, so added to the
  // minimum it gives a negative number.
  EXPECT_LT(random.RandomValue(INT32_MIN, INT32_MAX), 0);

  XRandom::mask = 0;
  random.SetSeed(1);  // draws 16807, 282475249, 1622650073 and 984943658: 3, 1, 1 and 2 modulo 4
  std::string letters = "abcd";
  // Position i swaps with the draw modulo 4: 0 with 3 gives "dbca", 1 with 1 changes nothing, 2
  // with 1 gives "dcba", and 3 with 2 gives "dcab".
  SortUtils::RamdomSort(letters, random);
  EXPECT_EQ(letters, "dcab");
}

TEST(SortUtils, BothSortsAreStable) {
  // Only the tens are compared and the units show the order: 12 has to stay ahead of 11. One
  // overload takes a signed difference, the other a test for whether the first goes after the
  // second.
  std::vector<int> compared{31, 12, 20, 11}, tested = compared;
  SortUtils::BubbleSort(compared, [](int a, int b) { return a / 10 - b / 10; });
  SortUtils::BubbleSort(tested, [](int a, int b) { return a / 10 > b / 10; });
  EXPECT_THAT(compared, ElementsAre(12, 11, 20, 31));
  EXPECT_EQ(tested, compared);
}

TEST(Times, HoldUnderDaylightSaving) {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  // The C library has to reread TZ before local times are converted. On this date the zone is two
  // hours ahead of UTC, so noon is 10:00 UTC.
  tzset();
  const DateTime summerNoon(2024, 7, 1, 12);
  EXPECT_EQ(TimeUtil::LocalTimeMsec(summerNoon), 1'719'828'000'000);
  EXPECT_EQ(G::UnixTimeToDateTime(1'719'828'000), summerNoon);
  EXPECT_EQ(G::DateTimeToUnixTime(summerNoon), 1'719'828'000);
  EXPECT_THROW(G::UnixTimeToDateTime(INT64_MAX), Error);

  // This clock is eight hours ahead of UTC whatever TZ says. An argument of 0 stands for the
  // server time, hence 10:00 UTC shown as 18.
  EXPECT_EQ(TimeUtil::GetDateTimeBySec(1), DateTime(1970, 1, 1, 8, 0, 1));
  TimeUtil::SetServerTime(1'719'828'000'000);
  EXPECT_EQ(TimeUtil::GetDateTimeBySec(0).Format("yyyy-MM-dd HH"), "2024-07-01 18");
}

TEST(GameUtils, FormatsAndComparesTimes) {
  // The largest unit in the pattern takes the rest: 90000 s are one day and one hour, or 25 hours
  // where no day is asked for. Negative spans count as 0.
  EXPECT_EQ(G::SecondFormat(90000, "d h:m:s"), "1 01:00:00");
  EXPECT_EQ(G::SecondFormat(90000, "h:m"), "25:00");
  EXPECT_EQ(G::SecondFormat(3725, "m:s"), "62:05");
  EXPECT_EQ(G::SecondFormat(-5, "m:s"), "00:00");
  const auto when = [](DateTime now) { return G::ComparisonData("2024_1_1", "2024_1_31", now); };
  // The start itself still counts as before the period, and the end day runs out at 23:59:59,
  // which already counts as after.
  EXPECT_EQ(when({2024, 1, 1}), -1);
  EXPECT_EQ(when({2024, 1, 31, 23, 59, 58}), 0);
  EXPECT_EQ(when({2024, 1, 31, 23, 59, 59}), 1);
  EXPECT_THROW(G::ComparisonData("2024_1", "2024_x_1", {}), Error);
}

TEST(GameUtils, ReadsTableText) {
  // Table text writes the minus sign as an underscore, but only in front: "1_5" is an error.
  EXPECT_EQ(G::StrToInt("_5"), -5);
  EXPECT_EQ(G::StrToInt("abc"), INT32_MAX);
  EXPECT_EQ(G::StrToFloat("  "), 0);
  EXPECT_THROW(G::StrToFloat("1_5"), Error);
  // A 64-bit number keeps its low 32 bits, here all ones. Fractions are cut towards zero, and an
  // int16_t is not recognised and gives 0.
  EXPECT_EQ(G::ObjToInt(int64_t{0x1'FFFF'FFFF}), -1);
  EXPECT_EQ(G::ObjToInt(-2.9), -2);
  EXPECT_EQ(G::ObjToInt(int16_t{4}), 0);
  EXPECT_EQ(G::ObjToFloat(UINT64_MAX), 0x1p64f);

  // One percent sign takes a share of the last argument, 10, and two take a share of 500. Shares
  // are rounded to whole numbers with ties to even: 2.5 gives 2, -2.5 gives -2 and 2.7 gives 3. A
  // plain 12.5 stays as it is.
  const std::pair<const char*, float> shares[] = {{"20%", 2}, {"20%%", 100}, {"12.5", 12.5},
                                                  {"25%", 2}, {"_25%", -2},  {"27%", 3}};
  for (const auto& [text, value] : shares) EXPECT_EQ(G::PropFormat(text, 500, 10), value) << text;
  EXPECT_EQ(G::PropAdd("10%", "5"), "15%");
  EXPECT_EQ(G::getNumZeroFill(5, 3), "005");
  // The limit counts characters, not bytes: this one takes three bytes in UTF-8.
  EXPECT_EQ(G::clampStr("冰火"), "冰");
  EXPECT_EQ(G::clampStr("abc", 4), "abc");
  // Components that the text leaves out are 0, including alpha, so the colour is fully
  // transparent.
  EXPECT_EQ(G::StrToColor("255,0.5,1"), (Color{1, 0.5f, 1, 0}));
  EXPECT_EQ(G::Vector3ToStr(G::StrToVector3("1.5,_2")), "1.5,-2,0");
}

TEST(GameUtils, EditsContainers) {
  std::vector<int> items{1, 2, 3, 4, 5, 6};
  // The gap is filled from the end, last element first, so the order is not kept: 6 and 5 move
  // into the places of 2 and 3.
  G::arrayDeleteAt(items, 1, 2);
  EXPECT_THAT(items, ElementsAre(1, 6, 5, 4));
  G::arrayDeleteAt(items, 1, 2);
  G::arrayAddAt(items, 8, 0);
  G::arrayAddAt(items, 9);
  // Source and target are the same list. It must append only what was there at the start, here 8,
  // 4 and 9 without the 1.
  G::listCopyTo(items, items, 1);
  EXPECT_THAT(items, ElementsAre(8, 1, 4, 9, 8, 4, 9));
  // There are seven items, so two from index 6 reach past the end.
  EXPECT_THROW(G::arrayDeleteAt(items, 6, 2), Error);
  EXPECT_EQ((G::createDic<int, std::string>(std::vector<Value>{1, "a", 2, "b"}).At(2)), "b");
  // A repeated key is an error and does not overwrite the first value.
  EXPECT_THROW((G::createDic<int, int>(std::vector<Value>{1, 2, 1, 3})), Error);
}

enum class Flag { Sign = INT32_MIN, Both = 3, None = 0, Low = 1, High = 2 };
OSTREL_ENUM(Flag, "", Sign, Both, None, Low, High)

TEST(Utils, ConvertMasksAndArrays) {
  using enum Flag;
  // Members come in order of their unsigned value, which puts Sign last. None fits any mask, and
  // Both is left out because only one of its two bits is set.
  EXPECT_THAT(EnumUtils::MaskToEnums<Flag>(0x8000'0002), ElementsAre(None, High, Sign));
  EXPECT_EQ(EnumUtils::CombineMask<Flag>({Low, High}), 3u);
  EXPECT_THROW(EnumUtils::CombineMask<Flag>({Sign}), Error);
  EXPECT_EQ(EnumUtils::EnumParse<Flag>("Low,High"), Both);
  EXPECT_EQ(EnumUtils::StringEnumParse(EnumUtils::EnumParse<Flag>(9)), std::nullopt);
  // Only the low five bits of the layer count, so -1 means bit 31.
  EXPECT_EQ(XorUtils::AddLayer(1, -1), INT32_MIN + 1);

  // Characters are read as unsigned bytes, so the last one is 255 and not -1.
  EXPECT_EQ(TextUtils::ToString(std::string("\x01\x02\xff")), "1,2,255");
  // Takes two elements from index 1. The empty one prints as nothing but keeps its comma.
  EXPECT_EQ(TextUtils::ToString(std::vector<Value>{1, {}, "c", 4}, 1, 2), ",c");
  EXPECT_THROW(TextUtils::ToString(std::string("a"), 0, 2), Error);
}

TEST(SetPropertyUtility, SeesChangesTooSmallForTheEnginesEquality) {
  Color color = Color::Clear();
  // The difference is below the tolerance of the engine's own comparison, yet it has to be stored
  // and reported. Setting the same value again reports no change.
  EXPECT_TRUE(SetPropertyUtility::SetColor(color, {1e-7f, 0, 0, 0}));
  EXPECT_FALSE(SetPropertyUtility::SetColor(color, {1e-7f, 0, 0, 0}));
  Vector2 size;
  EXPECT_TRUE(SetPropertyUtility::SetStruct(size, {1e-7f, 0}));
}

TEST(FileUtils, LogsWhatIsMissing) {
  const auto log = RecordingLogger::Install();
  const kit::TempFolder folder;
  // Creates the missing target folder. Reading the copy then drops the byte order mark and the
  // carriage return.
  FileUtils::CopyFile(folder.Write("a.txt", "\xEF\xBB\xBFone\r\ntwo"), folder.Path("sub"), ".b");
  folder.Write("other/c.txt", "");
  EXPECT_EQ(FileUtils::ReadAllLines(folder.Path("sub/.b")), (Lines{"one", "two"}));
  EXPECT_EQ(FileUtils::GetDirs(folder.Path(), "s?b"), std::vector{FileEntry{folder.Path("sub")}});
  EXPECT_EQ(FileUtils::GetFiles(folder.Path(), "*.txt", files::Depth::Recursive)->size(), 2u);
  EXPECT_EQ(Md5Utils::GetMd5(FileEntry{folder.Path("sub/.b")}), std::nullopt);

  EXPECT_EQ(FileUtils::ReadAllBytes("/none"), std::nullopt);
  EXPECT_EQ(FileUtils::GetFiles("/none"), std::nullopt);
  FileUtils::CopyFile(FileEntry{"/none"}, folder.Path(), "x");
  FileUtils::CopyFile("/none", folder.Path(), "x");
  // The four calls leave three messages: one of the two copy overloads gives up silently.
  EXPECT_THAT(log->Take(), ElementsAre(StartsWith("Error:ReadAllBytes error\n"),
                                       "Error:文件夹不存在,/none", "Waining:源文件不存在,/none"));
}

TEST(OstrelProfiler, WritesSpansOnlyWhileSwitchedOn) {
  const auto log = RecordingLogger::Install();
  // Ignored while logging is off: the first start after switching on is reported as new, not as a
  // repetition.
  OstrelProfiler::TimeStart("load");
  OstrelProfiler::DEBUG_LOG = true;
  OstrelProfiler::TimeStart("load");
  OstrelProfiler::TimeStart("load");
  OstrelProfiler::TimeStop("load", "ui");
  // The span has ended, so there is nothing to show and no fourth line.
  OstrelProfiler::TimeShow("load");
  EXPECT_THAT(
      log->Take(),
      ElementsAre("Debug:[load] 计时开始.", "Debug:[load] 重复添加.",
                  testing::MatchesRegex(
                      R"(Debug:\[load\]ui 计时结束 耗时: [0-9]+\.000 / [0-9]+\.000\(ms\)\.)")));
}

TEST(AsyncCombiner, CompletesOnceAfterItsLastHandleWhoeverHoldsIt) {
  std::vector<float> seen;
  auto combiner = New<AsyncCombiner>();
  const auto first = combiner->CreateAsyncHandle(), second = combiner->CreateAsyncHandle();
  combiner->SetProgressBack([&](float progress) { seen.push_back(progress); });
  combiner->AddCompletionCall([&] { seen.push_back(-1); });
  combiner->RefreshAsyncHandles();
  // From here on only the handles keep the combiner alive, and its callbacks must still run.
  combiner.Reset();
  for (const auto* handle : {&first, &first, &second, &second}) handle->Finish();
  // Repeated finishes count towards the progress, which therefore goes past 1. Completion, noted
  // as -1, waits until both handles have finished, and the fourth finish does not repeat it.
  EXPECT_THAT(seen, ElementsAre(0.5, 1, 1.5, -1, 2));
}

}  // namespace
}  // namespace ostrel::core
