#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "reflect/callback.h"

namespace ostrel::resources {

/// The load requests that the facade holds back while Lua restarts, in the order of their arrival.
class WaitingLoadQueue final : public Object {
  OSTREL_CLASS(WaitingLoadQueue, Object, "")

 public:
  struct Entry {
    std::string path;
    bool sync = false;
    /// Passes the request, with the callback that it came with, to the back end.
    std::function<void(const std::string& path, bool sync)> action;
  };

  /// `action` takes the path, the callback and the flag, whatever the type of the callback.
  template <class Action, class Cb>
  void Add(Action action, std::string path, Cb cb, bool sync) {
    Add({std::move(path), sync,
         [action, cb](const std::string& held, bool isSync) { action(held, cb, isSync); }});
  }
  void Add(Entry entry);
  int Count() const;

  /// A request that fails is logged, and the others still run.
  void ExecuteAll();
  bool ExecuteOneIfExist();
  /// Their callbacks are never called.
  void Clear();

 private:
  static void Execute(const Entry& entry);

  mutable std::mutex mutex_;
  std::deque<Entry> mList;
};

}  // namespace ostrel::resources
