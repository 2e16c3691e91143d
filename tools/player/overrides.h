#pragma once

#include <string_view>

#include "engine/assets/serialization.h"

namespace ostrel::player {

/// Applies "Class.field=value" to every component of that class in the scene, and to every record
/// of that class that they hold. The value is written as in a blueprint, except that a text needs
/// no quotes. An assignment that sets nothing is an Argument error.
void ApplyOverride(const SceneTemplate& scene, std::string_view assignment);

/// Whether a component of the scene, or a record that one holds, is of that type.
bool HoldsAny(const SceneTemplate& scene, const Type& type);

}  // namespace ostrel::player
