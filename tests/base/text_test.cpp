/*
 * Checks the text helpers and what builds on them: encodings, number parsing and printing, dates,
 * JSON, URLs and patterns. The cases stand apart from one another and mostly sit on the edges of a
 * range or a grammar, where a simpler implementation would go wrong.
 */
#include "base/text.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "base/clock.h"
#include "base/json.h"
#include "base/number.h"
#include "base/ordered_map.h"
#include "base/pattern.h"
#include "base/url.h"
#include "expect_error.h"

namespace ostrel {
namespace {

using testing::ElementsAre;

TEST(Text, SplitsTrimsAndReplaces) {
  // Each separator ends a piece, so the four colons at the end leave two empty ones.
  EXPECT_THAT(Split("a::b::::", "::"), ElementsAre("a", "b", "", ""));
  EXPECT_THAT(Split(",a,,b", ",", SplitMode::DropEmpty), ElementsAre("a", "b"));
  EXPECT_THAT(SplitLines("a\r\n\nb\rc\n"), ElementsAre("a", "", "b", "c"));
  // The no-break space is C2 A0 and the letter à is C3 A0. Trimming by single bytes would cut the
  // letter in half.
  EXPECT_EQ(Trim("\u3000 à\u00A0\n"), "à");
  EXPECT_EQ(Trim("，中，", "，"), "中");
  EXPECT_EQ(TrimEnd("a \x80"), "a \x80");
  // Replaced text is not searched again, or this would never end; an empty search text changes
  // nothing.
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(ReplaceAll("aaa", "", "x"), "aaa");
}

TEST(Text, ConvertsBetweenEncodingsAndMendsBadInput) {
  EXPECT_EQ(ToUtf16("a中😀"), u"a中😀");
  EXPECT_EQ(ToUtf8(u"a中😀"), "a中😀");
  EXPECT_EQ(Utf16Length("a中😀"), 4u);
  EXPECT_EQ(ToUtf8(std::u16string{0xDC00, 'a', 0xD800}), "\uFFFDa\uFFFD");
  // In turn: a byte that UTF-8 never uses, a stray continuation, an overlong slash, a cut sequence
  // and an encoded surrogate. Each becomes one replacement character, not one per byte.
  for (const std::string bad : {"\xFF", "\x80", "\xC0\xAF", "\xE4\xB8", "\xED\xA0\x80"}) {
    EXPECT_EQ(ToValidUtf8(bad + "x" + bad), "\uFFFDx\uFFFD");
  }
}

TEST(Text, FillsIndexedPatterns) {
  const std::string arguments[] = {"中", "1.5", "-7"};
  // Doubled braces stand for themselves, so {{{0}}} is the argument in braces. D3 pads to three
  // digits behind the sign, and a width aligns right when positive and left when negative.
  EXPECT_EQ(FormatIndexed("{{{0}}} {1:f3} {2:D3} [{0,3}|{0,-2}]", arguments),
            "{中} 1.500 -007 [  中|中 ]");
  for (const char* bad : {"{3}", "{", "}", "{x}", "{}", "{0,99999999}"}) {
    EXPECT_ERROR(FormatIndexed(bad, arguments), Format, "pattern") << bad;
  }
}

TEST(Number, ParsesStrictly) {
  EXPECT_EQ(Parse<int>(" +12\t"), 12);
  EXPECT_EQ(Parse<int8_t>("-128"), -128);
  EXPECT_EQ(Parse<int64_t>("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(Parse<uint64_t>("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(Parse<float>("-.5e1"), -5);
  // Too small a number becomes 0, but one too large is an error: 1e39 below is past the largest
  // float, about 3.4e38.
  EXPECT_EQ(Parse<float>("1e-60"), 0);
  EXPECT_TRUE(Parse<bool>(" TRUE "));
  for (const char* bad : {"", "+", "+-1", "1 2", "0x10", "1,5", "inf", "1e"}) {
    EXPECT_ERROR(Parse<int>(bad), Format, bad);
    EXPECT_ERROR(Parse<double>(bad), Format, bad);
  }
  EXPECT_ERROR(Parse<int8_t>("128"), Overflow, "128");
  // A well-formed number outside the range is an Overflow, even a negative one for an unsigned
  // type; Format is for text that is no number.
  EXPECT_ERROR(Parse<uint32_t>("-1"), Overflow, "-1");
  EXPECT_ERROR(Parse<float>("1e39"), Overflow, "1e39");
  EXPECT_EQ(TryParseHex("fF"), 255u);
  EXPECT_FALSE(TryParseHex("0xff"));
}

TEST(Number, FormatsReals) {
  const std::pair<double, const char*> cases[] = {{15, "15"},
                                                  {0, "0"},
                                                  {-0.1, "-0.1"},
                                                  {1e14, "100000000000000"},
                                                  {1e21, "1E+21"},
                                                  {1e-4, "0.0001"},
                                                  {1.5e-5, "1.5E-05"},
                                                  {NAN, "NaN"},
                                                  {-INFINITY, "-Infinity"},
                                                  {0.1 + 0.2, "0.30000000000000004"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(RealText(value), text);
  // Printed as a float. Widened to double first, it would read 0.10000000149011612.
  EXPECT_EQ(RealText(0.1f), "0.1");
  EXPECT_EQ(SignificantText(0.1 + 0.2, 15), "0.3");
  EXPECT_EQ(SignificantText(999.96, 4), "1000");
  EXPECT_EQ(SignificantText(1.234e-7, 2), "0.00000012");
}

TEST(Number, NeverTraps) {
  EXPECT_EQ(Truncate<int>(NAN), 0);
  EXPECT_EQ(Truncate<int64_t>(1e30), INT64_MAX);
  EXPECT_ERROR(CheckedDivide(1, 0), DivideByZero, "");
  // The quotient would be 2^63, one more than int64_t holds, and the bare division traps on some
  // processors. The remainder is simply 0.
  EXPECT_ERROR(CheckedDivide(INT64_MIN, -1), Overflow, "");
  EXPECT_EQ(CheckedRemainder(INT64_MIN, -1), 0);
  EXPECT_ERROR(CheckedIndex(-1, 3), IndexOutOfRange, "-1");
}

TEST(DateTime, KnowsTheCalendarAndTheZone) {
  // One millisecond before the epoch must round down to the previous second, not towards zero.
  EXPECT_EQ(DateTime::UtcAt(-1).Format("yyyy-MM-dd HH:mm:ss fff"), "1969-12-31 23:59:59 999");
  EXPECT_EQ(DateTime(2024, 2, 29, 0, 5).Format("yy/M/d hh H:m"), "24/2/29 12 0:5");
  EXPECT_EQ(DateTime(2024, 2, 29).DayOfWeek(), 4);
  EXPECT_ERROR(DateTime(2023, 2, 29), Argument, "");
  // Kept in eight bits, 257 would turn into month 1 and pass.
  EXPECT_ERROR(DateTime(2023, 257, 1), Argument, "");
  EXPECT_ERROR(DateTime(9999, 12, 31).AddMilliseconds(INT64_MAX), Argument, "");

  // Central European time: one hour ahead of UTC, two from the last Sunday of March to that of
  // October. Noon UTC is thus 13 in January and 14 in July. The tzset call makes the C library
  // read the variable again.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  for (const auto& [month, hour] : {std::pair(1, 13), std::pair(7, 14)}) {
    const int64_t noon = DateTime(2024, month, 1, 12).UnixMillisecondsAsUtc();
    EXPECT_EQ(DateTime::LocalAt(noon).Hour(), hour);
    EXPECT_EQ(DateTime::LocalAt(noon).UnixMillisecondsAsLocal(), noon);
  }
}

TEST(OrderedMap, KeepsOrderThroughChangesAndCopies) {
  OrderedMap<std::string, int> map = {{"z", 1}, {"a", 2}, {"m", 3}};
  // Setting a key that is there keeps its place, while one removed and added again goes to the
  // end: z, m, a.
  map.Set("z", 4);
  map.Remove("a");
  map["a"] = 5;
  const auto copy = map;
  map.Clear();
  EXPECT_THAT(copy.Keys(), ElementsAre("z", "m", "a"));
  EXPECT_EQ(copy.At("z"), 4);
}

TEST(Json, WritesWhatItRead) {
  const std::string text =
      R"({"z":[9223372036854775807,-9223372036854775808,1.0,1e+21],"a":{"":null,"b":[true,{}]},)"
      R"("t":"中\"\\\n\u0000"})";
  EXPECT_EQ(Json::Parse(text).Dump(), text);
  // Past int64_t the number is kept as a real, and 2^64 - 1 rounds to 2^64.
  EXPECT_EQ(Json::Parse("18446744073709551615").AsReal(), 0x1p64);
  EXPECT_EQ(Json::Array({0.1f, NAN, "\xFF"}).Dump(), "[0.1,null,\"\uFFFD\"]");
  EXPECT_EQ(Json::Parse(R"({"a":[1],"b":[]})").Dump(1), "{\n \"a\": [\n  1\n ],\n \"b\": []\n}");
  // Equality ignores the order of members and takes 2 and 2.0 as equal.
  EXPECT_EQ(Json::Parse(R"({"a":1,"b":2})"), Json::Object({{"b", 2.0}, {"a", 1}}));
  EXPECT_NE(Json::Parse(R"({"a":1,"b":2})"), Json::Object({{"b", 1}, {"a", 2}}));
}

TEST(Json, ARepeatedKeyKeepsItsPlaceAndTakesTheLastValue) {
  for (const size_t count : {3, 2000}) {
    // The key "0" comes twice, first as text and then from the loop, and "1" comes again at the
    // end. That leaves exactly count members, with "1" still second but holding "last".
    std::string text = R"({"0":"first")";
    for (size_t i = 0; i < count; ++i) text += fmt::format(R"(,"{}":{})", i, i);
    const Json object = Json::Parse(text + R"(,"1":"last"})");
    ASSERT_EQ(object.Size(), count);
    EXPECT_EQ(object.Members()[1].value.Text(), "last");
    EXPECT_EQ(object.At("0").AsInteger(), 0);
    EXPECT_EQ(object.Members().back().key, std::to_string(count - 1));
  }
}

TEST(Json, RefusesBadTextAndBadAccess) {
  EXPECT_ERROR(Json::Parse("{\n \"a\": ?}"), Format, "line 2, column 7");
  // 512 nested arrays are accepted and the next is refused, so deep input cannot exhaust the
  // stack.
  EXPECT_ERROR(Json::Parse(std::string(100000, '[')), Format, "line 1, column 513");
  for (const std::string& bad :
       std::vector<std::string>{"", "{", "[1,]", "1 2", "1e999", "\"\xFF\"", {"1\0x", 3}}) {
    EXPECT_FALSE(Json::TryParse(bad)) << bad;
  }
  Json json = Json::Parse(R"({"list":["a text too long to be stored in place"]})");
  EXPECT_ERROR(json.At("other"), KeyNotFound, "other");
  EXPECT_ERROR(json.At("list").At(1), IndexOutOfRange, "");
  EXPECT_ERROR(json.At("list").AsText(), InvalidCast, "an array");
  EXPECT_ERROR(Json().Text(), NullReference, "");
  // The source is a part of the value it replaces. An assignment that freed the old value first
  // would read freed memory, and the long text makes that visible.
  json = json.At("list");
  json = std::move(json.Items()[0]);
  EXPECT_EQ(json.Text(), "a text too long to be stored in place");
}

TEST(Url, ParsesAndEscapes) {
  const auto pieces = [](std::string_view address) {
    const auto url = Url::Parse(address);
    return url ? fmt::format("{} {} {} {}", url->scheme, url->host, url->port, url->target) : "bad";
  };
  // Scheme in lower case, default port filled in, a slash put before the query and the fragment
  // dropped.
  EXPECT_EQ(pieces("WSS://host?a=/b#c"), "wss host 443 /?a=/b");
  EXPECT_EQ(pieces("http://user:pw@[::1]:81/a@b"), "http ::1 81 /a@b");
  for (const char* bad : {"host/a", "http://", "http://h:65536", "http://[::1", "http://h/\r\n"}) {
    EXPECT_EQ(pieces(bad), "bad") << bad;
  }
  EXPECT_EQ(LocalFileOf("file:///a%20b"), "/a b");
  EXPECT_FALSE(LocalFileOf("http://h/a"));
  EXPECT_EQ(PercentEncode("a +中~", SpaceAs::Plus), "a+%2B%E4%B8%AD~");
  // Escapes that are cut short or not hexadecimal stay as they are, and so does the plus sign.
  EXPECT_EQ(PercentDecode("%zz+%4%e4%B8%AD"), "%zz+%4中");
}

TEST(Pattern, FindsAndReplaces) {
  const Pattern tag("<(b)?(\\w)>", {.ignoreCase = true});
  EXPECT_THAT(tag.Find("\xFF<i>").value().groups, ElementsAre("<i>", "", "i"));
  // $$ gives one dollar sign, and $9 stays as written because there is no ninth group. For <y> the
  // optional group matched nothing and adds nothing: y, then $, then $9.
  EXPECT_EQ(tag.Replace("<Bx>-<y>", "$2$1$$$9"), "xB$$9-y$$9");
  // The pattern matches emptily before 中, then takes the x, then matches emptily at the end. The
  // search must step over the whole character, not one of its bytes.
  EXPECT_EQ(Pattern("x*").Replace("中x", "-"), "-中--");
  EXPECT_TRUE(Pattern("^(a|b)*$").IsMatch(std::string(20000, 'a')));
  EXPECT_TRUE(Pattern("^$").IsMatch({}));
  EXPECT_ERROR(Pattern("("), Argument, "offset 1");
}

}  // namespace
}  // namespace ostrel
