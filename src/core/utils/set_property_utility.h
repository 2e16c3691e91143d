#pragma once

#include <type_traits>

#include "core/names.h"
#include "engine/math/color.h"

namespace ostrel::core {

/// Setters that say whether they have changed anything. They compare exactly, where `==` on the
/// engine's vectors and colours is approximate.
class SetPropertyUtility {
 public:
  template <class T>
  static bool SetStruct(T& currentValue, const std::type_identity_t<T>& newValue) {
    if (Same(currentValue, newValue)) return false;
    currentValue = newValue;
    return true;
  }

  /// For handles, callbacks and texts.
  template <class T>
  static bool SetClass(T& currentValue, const std::type_identity_t<T>& newValue) {
    return SetStruct(currentValue, newValue);
  }

  static bool SetColor(Color& currentValue, Color newValue) {
    return SetStruct(currentValue, newValue);
  }
  static bool SetColor32(Color32& currentValue, Color32 newValue) {
    return SetStruct(currentValue, newValue);
  }

 private:
  static bool Same(Color p, Color q) {
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
  }
  static bool Same(Vector4 p, Vector4 q) { return p.XYZ().Equals(q.XYZ()) && p.w == q.w; }

  template <class T>
  static bool Same(const T& p, const T& q) {
    if constexpr (requires { p.Equals(q); }) {
      return p.Equals(q);
    } else if constexpr (std::is_floating_point_v<T>) {
      return p == q || (std::isnan(p) && std::isnan(q));
    } else {
      return p == q;
    }
  }
};

}  // namespace ostrel::core
