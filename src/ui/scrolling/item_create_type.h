#pragma once

#include "reflect/type.h"

namespace ostrel::ui {

/// Why a cell of a grid scroller or a list view was placed; its add-item hook gets it, and Lua
/// gets it as a number. Neither widget produces RefreshIndex by itself: a caller may pass it on.
enum class ItemCreateType { CountChange = 1, MoveTo = 2, Wheel = 3, RefreshIndex = 4 };
OSTREL_ENUM(ItemCreateType, "", CountChange, MoveTo, Wheel, RefreshIndex)

}  // namespace ostrel::ui
