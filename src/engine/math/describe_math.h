#pragma once

#include "engine/math/vectors.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {

/// Gives Lua the sums, the differences and the scaling of a vector or a colour.
template <class V>
void DescribeArithmetic(TypeBuilder<V>& type) {
  type.StaticMethod("op_Add", [](V a, V b) { return a + b; })
      .StaticMethod("op_Subtract", [](V a, V b) { return a - b; })
      .StaticMethod("op_Multiply", [](V a, float k) { return a * k; })
      .StaticMethod("op_Multiply", [](float k, V a) { return a * k; });
}

}  // namespace ostrel::engine
