#pragma once

#include "reflect/type.h"

namespace ostrel::ui {

/// Why a grid or list cell was placed; the add-item hooks pass it on to Lua as a number.
enum class ItemCreateType { CountChange = 1, MoveTo = 2, Wheel = 3, RefreshIndex = 4 };
OSTREL_ENUM(ItemCreateType, "", CountChange, MoveTo, Wheel, RefreshIndex)

}  // namespace ostrel::ui
