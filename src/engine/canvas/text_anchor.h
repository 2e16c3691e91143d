#pragma once

#include "engine/math/vectors.h"

namespace ostrel::engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
OSTREL_ENUM(TextAnchor, "Stagehost", UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter,
            MiddleRight, LowerLeft, LowerCenter, LowerRight)

/// How much of the spare room goes to the left of the content (x) and above it (y): 0, 0.5 or 1.
inline Vector2 AnchorShares(TextAnchor anchor) {
  const unsigned index = static_cast<unsigned>(anchor) % 9;
  return {static_cast<float>(index % 3) / 2, static_cast<float>(index / 3) / 2};
}

}  // namespace ostrel::engine
