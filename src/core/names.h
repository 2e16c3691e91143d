#pragma once

#include "base/error.h"

// The folders above write this one's names unqualified.
namespace ostrel {
namespace core {}
using namespace core;
}  // namespace ostrel
