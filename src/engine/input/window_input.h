#pragma once

namespace ostrel::engine {

/// Passes the window's key, text, mouse and finger events to the InputFeed.
void ListenToWindow();

}  // namespace ostrel::engine
