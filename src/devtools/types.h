#pragma once

namespace ostrel::devtools {

/// Registers the types of this folder and of those that it uses. A second call changes nothing.
void RegisterTypes();

}  // namespace ostrel::devtools
