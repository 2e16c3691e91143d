/*
 * Converts between the texts of game data and numbers, colours, vectors and times, and copies
 * like-named members between reflected objects. Most text parsing comes down to a few number
 * parsers that read blank text as zero, so a change there reaches colours, vectors, dates and
 * property bonuses alike. Rounding differs on purpose between helpers and must not be merged: some
 * send halves to the even neighbour, one sends them upwards. The member copies share one pairing
 * routine that decides which members match.
 */
#include <algorithm>
#include <array>

#include "base/text.h"
#include "core/config/config_manager.h"
#include "core/game/game_utils.h"
#include "core/log/log.h"
#include "core/reflection/member_search.h"

namespace ostrel::core {
namespace {

template <class T>
T ParseSigned(std::string_view text) {
  // The minus sign is normalised before parsing, so signed texts must come through here rather
  // than go to Parse directly.
  return IsBlank(text) ? 0 : Parse<T>(ChangeKit::ChangeTheMinusInString(text));
}

/// The number types that the conversions know, besides the reals.
bool IsKnownInteger(const Value& obj) {
  return obj.Is<int32_t>() || obj.Is<uint32_t>() || obj.Is<int64_t>() || obj.Is<uint64_t>() ||
         obj.Is<uint16_t>() || obj.Is<uint8_t>();
}

bool IsReal(const Value& obj) { return obj.Is<float>() || obj.Is<double>(); }

/// To even only for an exact half; otherwise by adding a half in single precision.
float RoundShare(float value) {
  // The sign is taken off and put back at the end, so both signs round alike: 2.5 gives 2, -2.5
  // gives -2, 3.5 gives 4 and 2.6 gives 3.
  const float size = std::abs(value);
  const bool isHalf = size - std::floor(size) == 0.5f;
  const float rounded =
      isHalf ? static_cast<float>(RoundHalfToEven(size)) : std::floor(size + 0.5f);
  return std::copysign(rounded, value);
}

template <size_t N>
std::array<float, N> ParseComponents(std::string_view text) {
  const std::vector<std::string_view> pieces = SplitViews(text, ",");
  std::array<float, N> components{};
  // Missing pieces stay zero and surplus ones are ignored, so "1,2" read as three components gives
  // 1, 2, 0.
  for (size_t i = 0; i < std::min(N, pieces.size()); ++i) {
    components[i] = GameUtils::StrToFloat(pieces[i]);
  }
  return components;
}

int64_t NearestSecond(int64_t milliseconds) {
  // An exact half goes to the even second: both 1500 and 2500 milliseconds give 2.
  return Truncate<int64_t>(RoundHalfToEven(static_cast<double>(milliseconds) / 1000));
}

// Needs at least three pieces between underscores, which fill the date part in the order written.
DateTime ParseDay(std::string_view text, int hour, int minute, int second) {
  const std::vector<std::string_view> pieces = SplitViews(text, "_");
  const auto number = [&](int index) { return GameUtils::StrToInt(At(pieces, index)); };
  return {number(0), number(1), number(2), hour, minute, second};
}

enum class MemberKind { Field, Property };

/// Calls `copy(target, source)` for each public instance member that the two have by one name.
template <class Copy>
void PairMembers(const Value& toObj, MemberKind toKind, const Value& byObj, MemberKind byKind,
                 Copy copy) {
  // A name that the source lacks arrives here as null and is turned down, so unmatched members of
  // the target keep their values.
  const auto is = [](const Property* member, MemberKind kind) {
    return member && member->isPublic && !member->isStatic &&
           member->IsField() == (kind == MemberKind::Field);
  };
  const Type& byType = member_search::TypeOfValue(byObj);
  for (const Property* target : member_search::TypeOfValue(toObj).Properties()) {
    const Property* source = byType.FindProperty(target->name);
    if (is(target, toKind) && is(source, byKind)) copy(*target, *source);
  }
}

// An exception from a getter or setter ends the copying, and members already written stay written.
void CopyMembers(const Value& toObj, const Value& byObj, MemberKind kind) {
  PairMembers(toObj, kind, byObj, kind, [&](const Property& target, const Property& source) {
    target.Set(toObj, source.Get(byObj));
  });
}

}  // namespace

float GameUtils::StrToFloat(std::string_view str) { return ParseSigned<float>(str); }
int64_t GameUtils::StrToLong(std::string_view str) { return ParseSigned<int64_t>(str); }
int16_t GameUtils::StrToShort(std::string_view str) { return ParseSigned<int16_t>(str); }
// A byte has no sign, so the minus step is left out.
uint8_t GameUtils::StrToByte(std::string_view str) {
  return IsBlank(str) ? 0 : Parse<uint8_t>(str);
}

// Unlike its siblings, this one does not fail on unreadable text: "abc" gives INT32_MAX, while
// blank text gives 0. Callers that must notice bad input have to test for that maximum.
int32_t GameUtils::StrToInt(std::string_view str) {
  if (IsBlank(str)) return 0;
  return TryParse<int32_t>(ChangeKit::ChangeTheMinusInString(str)).value_or(INT32_MAX);
}

float GameUtils::ObjToFloat(const Value& obj) {
  if (obj.IsText()) return StrToFloat(obj.RawText());
  // Types outside both lists count as 0 instead of raising an error.
  return IsKnownInteger(obj) || IsReal(obj) ? obj.As<float>() : 0;
}

int32_t GameUtils::ObjToInt(const Value& obj) {
  if (obj.IsText()) return StrToInt(obj.RawText());
  if (IsReal(obj)) return Truncate<int32_t>(obj.RawReal());
  // Wider integers keep only their low 32 bits, so 4294967296 becomes 0.
  return IsKnownInteger(obj) ? static_cast<int32_t>(obj.RawInteger()) : 0;
}

// Text without a percent sign is a flat amount, returned unrounded and without regard to the other
// arguments. One sign takes a share of baseV, two take a share of nowV. With a percentage factor
// of 0.01, "10%" of a base of 250 gives 25, and "10%%" of a current 300 gives 30.
float GameUtils::PropFormat(std::string_view v, float nowV, float baseV, float percentage) {
  if (!Contains(v, "%")) return StrToFloat(v);
  return RoundShare(PropFormat(v) * percentage * (Contains(v, "%%") ? nowV : baseV));
}

float GameUtils::PropFormat(std::string_view prop) { return StrToFloat(ReplaceAll(prop, "%", "")); }

// The first text decides the form of the result: "10%" and "5" give "15%".
std::string GameUtils::PropAdd(std::string_view a1, std::string_view a2) {
  if (a1.ends_with('%')) return RealText(PropFormat(a1) + PropFormat(a2)) + "%";
  return RealText(StrToFloat(a1) + StrToFloat(a2));
}

std::string GameUtils::getNumZeroFill(const Value& v, int count) {
  std::string text = v.ToText();
  // Only pads, never cuts: 7 with a count of 3 becomes "007", and longer text stays whole. The
  // signed size makes a negative count harmless.
  if (count > std::ssize(text)) text.insert(0, count - text.size(), '0');
  return text;
}

// Here len is the number of UTF-16 units dropped from the end, not the length kept: "hello" with 2
// gives "hel". If len exceeds the text, nothing is cut; if it equals the length, the result is
// empty.
std::string GameUtils::clampStr(std::string_view str, int len) {
  const std::u16string units = ToUtf16(str);
  if (len > std::ssize(units)) return std::string(str);
  return ToUtf8(units.substr(0, units.size() - CheckedIndex(len, units.size() + 1)));
}

// Halves go upwards for both signs: 2.5 gives 3 and -2.5 gives -2.
int64_t GameUtils::CeilAndFloorToLong(double _value) {
  const double floor = std::floor(_value);
  return Truncate<int64_t>(_value - floor >= 0.5 ? floor + 1 : floor);
}

bool GameUtils::FloatEquel(float f1, float f2, float epsilon) { return distance(f1, f2) < epsilon; }

bool GameUtils::EquelEpsilon(Vector3 src, Vector3 dst, float epsilon) {
  return FloatEquel(src.x, dst.x, epsilon) && FloatEquel(src.y, dst.y, epsilon) &&
         FloatEquel(src.z, dst.z, epsilon);
}

Color GameUtils::StrToColor(std::string_view str) {
  if (str.empty()) return Color::Black();
  // Each channel picks its own scale: above 1 it is read as 0 to 255, otherwise as a fraction. A
  // value of exactly 1 therefore means full strength. A channel missing from the text is 0, alpha
  // included.
  const auto channel = [](float value) { return value > 1 ? value / 255 : value; };
  const auto [r, g, b, a] = ParseComponents<4>(str);
  return {channel(r), channel(g), channel(b), channel(a)};
}

Vector3 GameUtils::StrToVector3(std::string_view str) {
  const auto [x, y, z] = ParseComponents<3>(str);
  return {x, y, z};
}

Vector2 GameUtils::StrToVector2(std::string_view str) {
  const auto [x, y] = ParseComponents<2>(str);
  return {x, y};
}

// Writes the comma form that StrToVector3 reads.
std::string GameUtils::Vector3ToStr(Vector3 vec) {
  return Vector2ToStr(vec.XY()) + "," + RealText(vec.z);
}

std::string GameUtils::Vector2ToStr(Vector2 vec) { return RealText(vec.x) + "," + RealText(vec.y); }

std::string GameUtils::SecondFormatTohhmmss(int64_t time, std::string_view format) {
  const int64_t seconds = std::max<int64_t>(time, 0);
  const auto unit = [&](int64_t total, std::string_view larger, int perLarger) {
    // A unit wraps only if the format also shows the next larger one; otherwise it carries the
    // whole total. For 90061 seconds, "d h:m:s" gives "1 01:01:01" and "h:m:s" gives "25:01:01".
    // The test looks at the original format, since the larger letter is already replaced in the
    // text.
    return fmt::format("{:02}", Contains(format, larger) ? total % perLarger : total);
  };
  std::string text = ReplaceAll(format, "d", std::to_string(seconds / 86400));
  text = ReplaceAll(text, "h", unit(seconds / 3600, "d", 24));
  text = ReplaceAll(text, "m", unit(seconds / 60, "h", 60));
  return ReplaceAll(text, "s", unit(seconds, "m", 60));
}

int64_t GameUtils::GetUnixTime() { return NearestSecond(UnixMilliseconds()); }

DateTime GameUtils::UnixTimeToDateTime(int64_t unixTime) {
  // The product saturates, and is then refused like any other instant out of range.
  return DateTime::LocalAt(Truncate<int64_t>(static_cast<double>(unixTime) * 1000));
}

int64_t GameUtils::DateTimeToUnixTime(const DateTime& dateTime) {
  return NearestSecond(dateTime.UnixMillisecondsAsLocal());
}

// Returns -1 before the period, 0 within it and 1 after it; a missing bound also gives -1. The
// period begins one second into the first day, and 23:59:59 on the last day already counts as
// after.
int GameUtils::ComparisonData(std::string_view startData, std::string_view endData,
                              const DateTime& nowdata) {
  if (startData.empty() || endData.empty()) return -1;
  const DateTime start = ParseDay(startData, 0, 0, 1);
  const DateTime end = ParseDay(endData, 23, 59, 59);
  if (nowdata < start) return -1;
  return nowdata >= end ? 1 : 0;
}

void GameUtils::CopyFields(const Value& toObj, const Value& byObj) {
  CopyMembers(toObj, byObj, MemberKind::Field);
}

void GameUtils::CopyProps(const Value& toObj, const Value& byObj) {
  CopyMembers(toObj, byObj, MemberKind::Property);
}

void GameUtils::CopyFieldToProps(const Value& toObj, const Value& byObj) {
  const auto copy = [&](const Property& target, const Property& source) {
    // Each member is guarded on its own, so one that cannot be converted is logged and the rest
    // are still copied. The other two copies let the error through.
    try {
      target.Set(toObj, source.Get(byObj));
    } catch (const std::exception& error) {
      Log::Error("CopyFieldToProps Error : ", error.what(), target.name);
    }
  };
  PairMembers(toObj, MemberKind::Property, byObj, MemberKind::Field, copy);
}

}  // namespace ostrel::core
