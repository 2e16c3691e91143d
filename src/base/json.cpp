/*
 * Turns text into Json values and back, and implements the access, editing and comparison of those
 * values. Parsing drives a Builder with the parser's events: it keeps a stack of open containers,
 * hands each finished one to its parent, and records where and why a bad text failed. Writing
 * recurses through a Writer that appends to one string, compact or indented. Objects are plain
 * vectors of members in insertion order, so lookups are linear and keys are kept unique by merging
 * on construction and by searching before an insertion. Typed access goes through one checked
 * helper that throws InvalidCast on the wrong kind.
 */
#include "base/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "base/number.h"
#include "base/text.h"

namespace ostrel::base {
namespace {

// Bounds the open containers while parsing: 512 nested arrays parse and the 513th bracket fails.
// For a parsed value this also limits how deep the recursive Writer and the comparison go.
constexpr size_t kMaxDepth = 512;
/// Up to this many members, a search is quicker than an index.
constexpr size_t kSmallObject = 16;

// The kind's number indexes kNames, so the names must stay in the order of Json::Kind. Asking a
// text for an integer gives "the JSON value is a text, not an integer".
[[noreturn]] void ThrowWrongKind(const Json& value, std::string_view wanted) {
  static constexpr const char* kNames[] = {"null",   "a bool",   "an integer", "a real",
                                           "a text", "an array", "an object"};
  Throw(ErrorKind::InvalidCast, fmt::format("the JSON value is {}, not {}",
                                            kNames[static_cast<int>(value.GetKind())], wanted));
}

// Data is deduced with its constness, so one helper serves the const and the mutable accessors.
// The reference points into the value itself.
template <class T, class Data>
auto& Expect(const Json& value, Data& data, std::string_view wanted) {
  auto* held = std::get_if<T>(&data);
  if (!held) ThrowWrongKind(value, wanted);
  return *held;
}

/// Walks the text and leaves its place where the builder can see it, which the parser does not do.
struct Cursor {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // Points to the owner's pointer, so every copy that the parser makes of a cursor advances the
  // same place.
  const char** at;

  reference operator*() const { return **at; }
  Cursor& operator++() { return ++*at, *this; }
  bool operator==(const Cursor& other) const { return *at == *other.at; }
};

/// Turns the parser's events into a Json.
class Builder {
 public:
  explicit Builder(std::string_view text) : text_(text), next_(text.data()) {}

  // Call it once: it moves the result out. On nullopt, Fault() describes the failure, whichever
  // callback reported it.
  std::optional<Json> Build() {
    const char* end = text_.data() + text_.size();
    if (!nlohmann::json::sax_parse(Cursor{&next_}, Cursor{&end}, this)) return std::nullopt;
    // The parser takes a NUL for the end of the text.
    if (next_ != end || text_.ends_with('\0')) {
      // A NUL as the last byte has been consumed too, which is why comparing next_ with the end is
      // not enough. The place is one past the NUL, and Fail steps back onto it.
      Fail(next_ - text_.data(), "unexpected NUL");
      return std::nullopt;
    }
    return std::move(result_);
  }

  std::string Fault() const {
    const std::string_view read = text_.substr(0, faultOffset_);
    return fmt::format("bad JSON at line {}, column {}: {}", std::ranges::count(read, '\n') + 1,
                       Utf16Length(read.substr(read.rfind('\n') + 1)) + 1, fault_);
  }

  // The parser fixes the names of these.
  bool null() { return Add(nullptr); }
  bool boolean(bool value) { return Add(value); }
  bool number_integer(int64_t value) { return Add(value); }
  // Non-negative integers arrive here. One above the int64_t range, such as 9223372036854775808,
  // becomes a real instead of wrapping to a negative number.
  bool number_unsigned(uint64_t value) {
    return std::in_range<int64_t>(value) ? Add(value) : Add(static_cast<double>(value));
  }
  bool number_float(double value, const std::string&) { return Add(value); }
  bool string(const std::string& text) { return Add(text); }
  bool binary(const nlohmann::json::binary_t&) { return false; }
  bool key(const std::string& key) {
    // The value stays null until the next Add fills it, either directly or when a nested container
    // closes.
    open_.back().members.push_back({key, {}});
    return true;
  }
  bool start_object(size_t) { return Open(); }
  bool start_array(size_t) { return Open(); }
  // The members are moved out before Close pops their container. FromMembers also merges repeated
  // keys, so {"a":1,"a":2} holds one "a" with 2.
  bool end_object() { return Close(Json::FromMembers(std::move(open_.back().members))); }
  bool end_array() { return Close(Json::Array(std::move(open_.back().items))); }
  bool parse_error(size_t bytesRead, const std::string&, const std::exception& error) {
    // The message also quotes the input, which may be long or secret.
    std::string_view message = error.what();
    // What is left is the bare reason: "[id] parse error at ...: syntax error while parsing value
    // - invalid literal; last read: ..." becomes "invalid literal". Without a dash only the
    // leading bracketed id is dropped.
    message = message.substr(0, message.find("; last read"));
    const size_t dash = message.find(" - ");
    return Fail(bytesRead, message.substr(dash != message.npos ? dash + 3 : message.find(' ') + 1));
  }

 private:
  struct Container {
    std::vector<Json> items;
    std::vector<Json::Member> members;
  };

  // Places a finished value: as the result when nothing is open, otherwise in the innermost
  // container. In an object a key comes before each value, so a container without members must be
  // an array.
  bool Add(Json value) {
    if (open_.empty()) {
      result_ = std::move(value);
    } else if (Container& top = open_.back(); top.members.empty()) {
      top.items.push_back(std::move(value));
    } else {
      top.members.back().value = std::move(value);
    }
    return true;
  }

  bool Open() {
    // The opening bracket was the last byte read, so the reported place is that bracket.
    if (open_.size() == kMaxDepth) return Fail(next_ - text_.data(), "nested too deeply");
    open_.emplace_back();
    return true;
  }

  // Pops first, so that Add sees the parent, or an empty stack for the outermost container.
  bool Close(Json container) {
    open_.pop_back();
    return Add(std::move(container));
  }

  bool Fail(size_t bytesRead, std::string_view fault) {
    // Turns a count of bytes read into the offset of the last one; the max keeps a count of 0 from
    // wrapping around.
    faultOffset_ = std::max<size_t>(bytesRead, 1) - 1;
    fault_ = fault;
    return false;
  }

  std::string_view text_;
  const char* next_;
  std::vector<Container> open_;
  Json result_;
  std::string fault_;
  size_t faultOffset_ = 0;
};

// A negative indent writes everything on one line. An indent of 0 still breaks lines, but without
// leading blanks.
class Writer {
 public:
  Writer(std::string& out, int indent) : out_(out), indent_(indent) {}

  void Write(const Json& value) {
    switch (value.GetKind()) {
      case Json::Kind::Null:
        return Put("null");
      case Json::Kind::Bool:
        return Put(value.AsBool() ? "true" : "false");
      case Json::Kind::Integer:
        return WriteNumber(value.AsInteger());
      case Json::Kind::Real:
        return WriteReal(value.AsReal());
      case Json::Kind::Text:
        return WriteText(value.AsText());
      case Json::Kind::Array:
        return WriteContainer('[', value.Items(), ']');
      case Json::Kind::Object:
        return WriteContainer('{', value.Members(), '}');
    }
  }

 private:
  void Put(std::string_view text) { out_ += text; }

  void Write(const Json::Member& member) {
    WriteText(member.key);
    Put(indent_ < 0 ? ":" : ": ");
    Write(member.value);
  }

  void WriteNumber(auto value) {
    char buffer[32];
    out_.append(buffer, std::to_chars(buffer, std::end(buffer), value).ptr);
  }

  void WriteReal(double value) {
    // JSON has no notation for infinities or NaN, so they read back as null.
    if (!std::isfinite(value)) return Put("null");
    const size_t start = out_.size();
    // The shortest digits that give the same double back: 1.0 comes out as "1" and gets its ".0"
    // below. The search begins at `start` because earlier output may hold a point or an "e".
    WriteNumber(value);
    // So that it reads back as a real.
    if (out_.find_first_of(".e", start) == out_.npos) Put(".0");
  }

  void WriteText(std::string_view text) {
    const bool ascii = std::ranges::none_of(text, [](char c) { return (c & 0x80) != 0; });
    out_ += '"';
    // The conversion stays inside the call, since a temporary string behind the view lives only
    // until the end of this statement.
    WriteEscaped(ascii ? text : std::string_view(ToValidUtf8(text)));
    out_ += '"';
  }

  void WriteEscaped(std::string_view text) {
    static constexpr std::string_view kSpecial = "\"\\\b\f\n\r\t";
    static constexpr std::string_view kLetters = "\"\\bfnrt";
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
      // Flushes the unescaped run before this byte; the last run follows after the loop.
      Put(text.substr(start, i - start));
      start = i + 1;
      out_ += '\\';
      if (const size_t known = kSpecial.find(text[i]); known != kSpecial.npos) {
        out_ += kLetters[known];
      } else {
        Put(fmt::format("u{:04x}", byte));
      }
    }
    Put(text.substr(start));
  }

  template <class Entry>
  void WriteContainer(char open, std::span<const Entry> entries, char close) {
    out_ += open;
    ++depth_;
    for (const Entry& entry : entries) {
      if (&entry != entries.data()) out_ += ',';
      StartLine();
      Write(entry);
    }
    --depth_;
    // Empty containers stay closed up as [] or {}, even when indenting.
    if (!entries.empty()) StartLine();
    out_ += close;
  }

  void StartLine() {
    if (indent_ < 0) return;
    out_ += '\n';
    out_.append(depth_ * indent_, ' ');
  }

  std::string& out_;
  int indent_;
  size_t depth_ = 0;
};

/// Merges each repeated key into its first place, with the last value.
void MergeRepeatedKeys(std::vector<Json::Member>& members) {
  // The views point to keys in their final slots. A kept slot's key is not moved again and the
  // vector does not grow meanwhile, so they stay valid.
  std::unordered_map<std::string_view, size_t> places;
  const bool indexed = members.size() > kSmallObject;
  if (indexed) places.reserve(members.size());
  size_t kept = 0;
  for (Json::Member& member : members) {
    Json::Member& last = members[kept];
    if (&last != &member) last = std::move(member);
    // The search always ends at slot `kept` at the latest, because the key itself is there.
    const size_t place =
        indexed ? places.try_emplace(last.key, kept).first->second
                : std::ranges::find(members, last.key, &Json::Member::key) - members.begin();
    if (place == kept) {
      ++kept;
    } else {
      members[place].value = std::move(last.value);
    }
  }
  members.resize(kept);
}

// Order does not matter. Since keys are unique within an object, equal sizes and a match for each
// member of `b` are enough.
bool SameMembers(std::span<const Json::Member> a, std::span<const Json::Member> b) {
  if (a.size() != b.size()) return false;
  std::unordered_map<std::string_view, const Json*> values;
  for (const auto& [key, value] : a) values.emplace(key, &value);
  return std::ranges::all_of(b, [&](const Json::Member& member) {
    const auto found = values.find(member.key);
    return found != values.end() && *found->second == member.value;
  });
}

}  // namespace

Json::Json() = default;
Json::Json(std::nullptr_t) {}
Json::Json(double value) : data_(value) {}
Json::Json(const char* text) : data_(std::string(text)) {}
Json::Json(std::string_view text) : data_(std::string(text)) {}
Json::Json(std::string text) : data_(std::move(text)) {}

// Goes through the shortest decimal text of the float, so 0.1f becomes 0.1 and not
// 0.10000000149011612.
Json::Json(float value) {
  char buffer[32];
  double widened = value;
  std::from_chars(buffer, std::to_chars(buffer, std::end(buffer), value).ptr, widened);
  data_ = widened;
}

Json::Json(const std::optional<std::string>& text) {
  if (text) data_ = *text;
}

Json::Json(const Json& other) = default;
Json::Json(Json&& other) noexcept = default;
Json::~Json() = default;

// The copy is complete before the old content goes, so a value may be assigned one of its own
// children.
Json& Json::operator=(const Json& other) { return *this = Json(other); }

Json& Json::operator=(Json&& other) noexcept {
  // `other` may be inside this value.
  auto taken = std::move(other.data_);
  data_ = std::move(taken);
  return *this;
}

Json Json::Array(std::vector<Json> items) {
  Json array;
  array.data_ = std::move(items);
  return array;
}

Json Json::Object() { return FromMembers({}); }
Json Json::Object(std::initializer_list<Member> members) { return FromMembers(members); }

Json Json::FromMembers(std::vector<Member> members) {
  MergeRepeatedKeys(members);
  Json object;
  object.data_ = std::move(members);
  return object;
}

Json Json::Parse(std::string_view text) {
  Builder builder(text);
  std::optional<Json> value = builder.Build();
  if (!value) Throw(ErrorKind::Format, builder.Fault());
  return std::move(*value);
}

// A text of "null" gives a filled optional that holds a null value; nullopt means only that the
// text is bad.
std::optional<Json> Json::TryParse(std::string_view text) { return Builder(text).Build(); }

std::string Json::Dump(int indent) const {
  std::string text;
  Writer(text, indent).Write(*this);
  return text;
}

// A text comes back bare, without the quotes and escapes of Dump. Integers, arrays and objects
// fall through to Dump.
std::string Json::Text() const {
  switch (GetKind()) {
    case Kind::Null:
      Throw(ErrorKind::NullReference, "the JSON value is null and has no text");
    case Kind::Bool:
      return BoolText(AsBool());
    case Kind::Real:
      return RealText(AsReal());
    case Kind::Text:
      return AsText();
    default:
      return Dump();
  }
}

bool Json::AsBool() const { return Expect<bool>(*this, data_, "a bool"); }
int64_t Json::AsInteger() const { return Expect<int64_t>(*this, data_, "an integer"); }

// Accepts integers too, rounded where a double cannot hold them exactly. AsInteger does not accept
// reals, not even 1.0.
double Json::AsReal() const {
  return IsInteger() ? static_cast<double>(AsInteger()) : Expect<double>(*this, data_, "a number");
}

const std::string& Json::AsText() const { return Expect<std::string>(*this, data_, "a text"); }

std::span<const Json> Json::Items() const {
  return Expect<std::vector<Json>>(*this, data_, "an array");
}

std::span<Json> Json::Items() { return Expect<std::vector<Json>>(*this, data_, "an array"); }

std::span<const Json::Member> Json::Members() const {
  return Expect<std::vector<Member>>(*this, data_, "an object");
}

// A value that is neither an object nor an array throws from Items().
size_t Json::Size() const { return IsObject() ? Members().size() : Items().size(); }

const Json& Json::At(size_t index) const {
  const auto items = Items();
  return items[CheckedIndex(static_cast<int64_t>(index), items.size())];
}

const Json& Json::At(std::string_view key) const {
  if (const Json* value = Find(key)) return *value;
  // Find returns null both for a missing key and for a value that is no object, so the two are
  // told apart here.
  if (!IsObject()) ThrowWrongKind(*this, fmt::format("an object with '{}'", key));
  Throw(ErrorKind::KeyNotFound, fmt::format("the JSON object has no '{}'", key));
}

// The pointer leads into the member vector, so adding or removing members can invalidate it.
const Json* Json::Find(std::string_view key) const {
  if (!IsObject()) return nullptr;
  for (const Member& member : Members()) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

Json* Json::Find(std::string_view key) { return const_cast<Json*>(std::as_const(*this).Find(key)); }

// An existing key keeps its place and a new one goes last. On a value that is no object, Find
// gives null and Expect then throws; a null value does not turn into an object.
Json& Json::Set(std::string_view key, Json value) {
  if (Json* old = Find(key)) return *old = std::move(value);
  auto& members = Expect<std::vector<Member>>(*this, data_, "an object");
  members.push_back({std::string(key), std::move(value)});
  return members.back().value;
}

bool Json::Remove(std::string_view key) {
  auto& members = Expect<std::vector<Member>>(*this, data_, "an object");
  const auto found = std::ranges::find(members, key, &Member::key);
  if (found == members.end()) return false;
  members.erase(found);
  return true;
}

// The returned reference holds until the array next changes its size.
Json& Json::Add(Json item) {
  return Expect<std::vector<Json>>(*this, data_, "an array").emplace_back(std::move(item));
}

bool Json::operator==(const Json& other) const {
  if (GetKind() != other.GetKind()) {
    // An integer and a real compare as doubles, so 1 equals 1.0; other mixed kinds are unequal.
    return IsNumber() && other.IsNumber() && AsReal() == other.AsReal();
  }
  return std::visit(
      [&]<class T>(const T& value) {
        // Members compare without regard to order, while arrays compare item by item in order. The
        // kinds are equal here, so std::get finds the same alternative.
        if constexpr (std::is_same_v<T, std::vector<Member>>) {
          return SameMembers(value, other.Members());
        } else {
          return value == std::get<T>(other.data_);
        }
      },
      data_);
}

}  // namespace ostrel::base
