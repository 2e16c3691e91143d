#pragma once

#include <concepts>
#include <iterator>
#include <utility>

#include "core/utils/random.h"
#include "engine/math/scalar.h"

namespace ostrel::core {

/// In place, on anything with a size and an index. The sorts are stable.
class SortUtils {
 public:
  /// `comparison(a, b)` is negative when a goes before b.
  template <class List, class Comparison>
  static void BubbleSort(List& list, Comparison comparison) {
    for (size_t i = 1; i < std::size(list); ++i) {
      for (size_t j = i; j > 0; --j) {
        if (comparison(list[j], list[j - 1]) < 0) std::swap(list[j], list[j - 1]);
      }
    }
  }

  /// `outOfOrder(a, b)` is true when a must go after b.
  template <class List, class Test>
  static void BubbleSort(List& list, Test outOfOrder)
    requires std::same_as<decltype(outOfOrder(list[0], list[0])), bool>
  {
    for (size_t end = std::size(list); end > 1; --end) {
      for (size_t k = 1; k < end; ++k) {
        if (outOfOrder(list[k - 1], list[k])) std::swap(list[k - 1], list[k]);
      }
    }
  }

  // The orders are not equally likely, but seeded replays rely on exactly these draws.
  template <class List>
  static void RamdomSort(List& list) {
    Shuffle(list, [](int count) { return scalar::RandomRange(0, count); });
  }
  template <class List>
  static void RamdomSort(List& list, XRandom& random) {
    Shuffle(list, [&random](int count) { return random.RandomValue(0, count - 1); });
  }

 private:
  template <class List, class Draw>
  static void Shuffle(List& list, Draw draw) {
    const int count = static_cast<int>(std::size(list));
    for (int i = 0; i < count; ++i) {
      if (const int j = draw(count); j != i) std::swap(list[i], list[j]);
    }
  }
};

}  // namespace ostrel::core
