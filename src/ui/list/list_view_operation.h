#pragma once

// How the operations of a list view nest: what an item hook asks for waits until the outermost
// operation has ended. For the sources of the list view only.

#include "ui/list/list_view.h"

namespace ostrel::ui {

/// Thrown out of an operation whose list a hook has destroyed; the outermost operation ends there.
struct Abandoned {};

// An operation asked for from inside a hook is queued; the others run at once.
#define OSTREL_LIST_OPERATION_(call)       \
  if (Defer([=, self = Weak(this), this] { \
        if (self) call;                    \
      }))                                  \
    return;                                \
  Operate([&] {
template <class F>
void LoopListView::Operate(F&& body) {
  ++busy_;
  try {
    body();
  } catch (const Abandoned&) {
    if (--busy_ > 0) throw;
    deferred_.clear();
    return;
  } catch (...) {
    if (--busy_ == 0) deferred_.clear();
    throw;
  }
  if (--busy_ == 0) RunDeferred();
}

template <class F>
auto LoopListView::InHook(F&& call) {
  ++hooks_;
  struct Leave {
    int& hooks;
    ~Leave() { --hooks; }
  } leave{hooks_};
  return call();
}

}  // namespace ostrel::ui
