#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.h"

namespace ostrel::base {

/// A JSON value. Objects keep their insertion order, and integers stay exact up to 64 bits.
/// Every access is checked: the wrong kind is an InvalidCast error, a missing key KeyNotFound.
class Json {
 public:
  enum class Kind { Null, Bool, Integer, Real, Text, Array, Object };
  struct Member;

  Json();
  Json(std::nullptr_t);
  Json(std::same_as<bool> auto value);
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Json(T value);
  /// Keeps the short form: 0.1f is written as 0.1.
  Json(float value);
  Json(double value);
  Json(const char* text);
  Json(std::string_view text);
  Json(std::string text);
  /// Null when there is no text.
  Json(const std::optional<std::string>& text);

  Json(const Json& other);
  Json(Json&& other) noexcept;
  Json& operator=(const Json& other);
  Json& operator=(Json&& other) noexcept;
  ~Json();

  static Json Array(std::vector<Json> items = {});
  static Json Object();
  static Json Object(std::initializer_list<Member> members);
  /// For large objects, since each Set searches the members. Repeated keys end up as with Set.
  static Json FromMembers(std::vector<Member> members);

  /// Bad text, or nesting deeper than 512, is a Format error that gives the line and the column.
  static Json Parse(std::string_view text);
  static std::optional<Json> TryParse(std::string_view text);

  /// Compact, or indented by that many blanks. Malformed UTF-8 is written as U+FFFD.
  std::string Dump(int indent = -1) const;

  /// A text as it is, "True" or "False", a number in its shortest form, an array or an object as
  /// compact JSON. Null has no text: that is a NullReference error.
  std::string Text() const;

  Kind GetKind() const { return static_cast<Kind>(data_.index()); }
  bool IsNull() const { return GetKind() == Kind::Null; }
  bool IsBool() const { return GetKind() == Kind::Bool; }
  bool IsInteger() const { return GetKind() == Kind::Integer; }
  bool IsNumber() const { return IsInteger() || GetKind() == Kind::Real; }
  bool IsText() const { return GetKind() == Kind::Text; }
  bool IsArray() const { return GetKind() == Kind::Array; }
  bool IsObject() const { return GetKind() == Kind::Object; }

  bool AsBool() const;
  int64_t AsInteger() const;
  /// Takes an integer too.
  double AsReal() const;
  const std::string& AsText() const;

  std::span<const Json> Items() const;
  std::span<Json> Items();
  std::span<const Member> Members() const;
  /// The number of items or members.
  size_t Size() const;

  const Json& At(size_t index) const;
  const Json& At(std::string_view key) const;
  /// Null when the key is missing or this is no object.
  const Json* Find(std::string_view key) const;
  Json* Find(std::string_view key);
  bool Has(std::string_view key) const { return Find(key) != nullptr; }

  /// A key that is there already keeps its place. Set and Add return the stored value.
  Json& Set(std::string_view key, Json value);
  bool Remove(std::string_view key);
  Json& Add(Json item);

  /// Numbers compare by value, and objects whatever the order of their members.
  bool operator==(const Json& other) const;

 private:
  std::variant<std::monostate, bool, int64_t, double, std::string, std::vector<Json>,
               std::vector<Member>>
      data_;
};

struct Json::Member {
  std::string key;
  Json value;
};

// These need Member to be complete.
Json::Json(std::same_as<bool> auto value) : data_(value) {}
template <std::integral T>
  requires(!std::same_as<T, bool>)
Json::Json(T value) : data_(static_cast<int64_t>(value)) {}

}  // namespace ostrel::base
