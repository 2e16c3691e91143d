#pragma once

namespace ostrel::app {

/// Registers the types of this folder and of those that it uses. A second call changes nothing.
void RegisterTypes();

}  // namespace ostrel::app
