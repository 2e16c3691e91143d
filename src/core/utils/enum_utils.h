#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "core/names.h"
#include "reflect/value.h"

namespace ostrel::core {

/// For described enumerations.
class EnumUtils {
 public:
  /// A negative member is an Overflow error.
  template <class E>
  static uint32_t CombineMask(const std::vector<E>& members) {
    uint32_t mask = 0;
    for (const E member : members) mask |= AsMask(static_cast<int64_t>(member));
    return mask;
  }

  /// Any number serves, a member's or not.
  template <class E>
  static E EnumParse(int32_t value) {
    return static_cast<E>(value);
  }
  /// A name, names joined by "," or a number. An unknown name is an Argument error.
  template <class E>
  static E EnumParse(std::string_view name) {
    return EnumParse(TypeOf<E>(), name).template As<E>();
  }
  static Value EnumParse(const Type& enumeration, std::string_view name);

  template <class E>
  static OptionalText StringEnumParse(E value) {
    const Enumerator* member = TypeOf<E>().FindEnumerator(static_cast<int64_t>(value));
    return member ? OptionalText(member->name) : std::nullopt;
  }

  /// The members that have no bit outside the mask, in the order of their unsigned values.
  template <class E>
  static std::vector<E> MaskToEnums(uint32_t mask) {
    std::vector<E> members;
    for (const uint32_t value : ValuesWithin(TypeOf<E>(), mask)) members.push_back(E(value));
    return members;
  }

 private:
  static uint32_t AsMask(int64_t value);
  static std::vector<uint32_t> ValuesWithin(const Type& enumeration, uint32_t mask);
};

/// Bit masks. A layer counts modulo 32.
struct XorUtils {
  static int32_t AddValue(int32_t number, int32_t value) { return number | value; }
  static int32_t DeleteValue(int32_t number, int32_t value) { return number & ~value; }
  static int32_t AddLayer(int32_t number, int layer) { return AddValue(number, 1 << (layer & 31)); }
  static int32_t DeleteLayer(int32_t number, int layer) {
    return DeleteValue(number, 1 << (layer & 31));
  }
};

}  // namespace ostrel::core
