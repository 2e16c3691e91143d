/*
 * Collects engine console messages into a bounded list and shows them as one text. The listener
 * that Awake registers can run on another thread, so it only appends to a shared record under its
 * lock and raises a flag. Update takes the flag down and rebuilds the text, and OnDestroy ends the
 * registration.
 */
#include "devtools/settings/debug_console_overlay.h"

#include "engine/canvas/text.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::devtools {
namespace {

std::string Coloured(Console::Level level, std::string_view message) {
  // The console's own colour tags would nest; a line keeps only its text.
  std::string line(message.substr(0, message.find('\n')));
  switch (level) {
    case Console::Level::Error:
      return "<color=#FF5050>" + line + "</color>";
    case Console::Level::Warning:
      return "<color=#FFD040>" + line + "</color>";
    case Console::Level::Plain:
      break;
  }
  return line;
}

}  // namespace

void DebugConsoleOverlay::Awake() {
  GetNode()->KeepAcrossScenes();
  // Held weakly, so a message that arrives after the overlay is gone finds no record and is
  // dropped.
  const std::weak_ptr<Lines> weakLines = lines_;
  // A maxLines of 0 or -3 still gives a limit of 1. The limit is fixed here; later changes to
  // maxLines do not reach the listener.
  const size_t limit = static_cast<size_t>(std::max(maxLines, 1));
  listener_ =
      Console::AddListener([weakLines, limit](Console::Level level, std::string_view message) {
        const auto lines = weakLines.lock();
        if (!lines) return;
        std::lock_guard guard(lines->lock);
        lines->lines.push_back(Coloured(level, message));
        while (lines->lines.size() > limit) lines->lines.pop_front();
        lines->isChanged = true;
      });
}

void DebugConsoleOverlay::Update() {
  std::string shown;
  {
    std::lock_guard guard(lines_->lock);
    if (!lines_->isChanged) return;
    lines_->isChanged = false;
    for (const std::string& line : lines_->lines) shown += line + "\n";
  }
  // Set outside the lock, so that writers wait only while the string is built.
  if (text) text->SetText(shown);
}

void DebugConsoleOverlay::OnDestroy() { Console::RemoveListener(listener_); }

void DebugConsoleOverlay::Describe(TypeBuilder<DebugConsoleOverlay>& type) {
  type.Field("text", &Self::text).Field("maxLines", &Self::maxLines);
}

}  // namespace ostrel::devtools
