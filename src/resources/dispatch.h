#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.h"
#include "core/collections/ostrel_queue.h"
#include "core/utils/next_frame_answers.h"
#include "resources/manage_resource.h"

// How the back ends, the caches and the pools call those who wait. A callback may come back with
// new requests, or release the very record that is calling it. A request that comes back from
// inside the answers of what it asks for is held by its record for the next frame
// (core/utils/next_frame_answers.h).
namespace ostrel::resources {

void LogCallbackError(const std::exception& error);

/// Calls a callback or a handler list, and logs the error that it lets out.
template <class Cb, class... A>
void CallLogged(const Cb& callback, const A&... arguments) {
  try {
    callback(arguments...);
  } catch (const std::exception& error) {
    LogCallbackError(error);
  }
}

/// Takes those who joined a round of answers out of the queue, so that nothing answers them in
/// this frame; the record holds them for the next.
template <class Cb>
void HoldForNextFrame(OstrelQueue<Cb>& queue, HeldRequests& held) {
  std::vector<Cb> joined;
  while (queue.Count() > 0) joined.push_back(queue.Dequeue());
  held.Hold([&queue, joined = std::move(joined)] {
    for (const Cb& callback : joined) queue.Enqueue(callback);
  });
}

/// Answers the callbacks that wait when it begins, with `state` at Dispatch, and sets that back to
/// Loaded. Those who join meanwhile are held for the next frame. Returns false when a callback
/// released the record, which ends the dispatch.
template <class Cb, class Result>
bool DispatchQueue(LoadState& state, OstrelQueue<Cb>& queue, Result result, const std::string& path,
                   HeldRequests& held) {
  state = LoadState::Dispatch;
  for (int waiting = queue.Count(); state == LoadState::Dispatch && waiting > 0; --waiting) {
    CallLogged(queue.Dequeue(), result, path);
  }
  if (state != LoadState::Dispatch) return false;
  state = LoadState::Loaded;
  if (queue.Count() > 0) HoldForNextFrame(queue, held);
  return true;
}

template <class Cb>
using CallbackTable = OrderedMap<std::string, std::unique_ptr<OstrelQueue<Cb>>>;

template <class Cb>
void EnqueueUnder(CallbackTable<Cb>& table, const std::string& name, const Cb& callback) {
  std::unique_ptr<OstrelQueue<Cb>>& queue = table[name];
  if (!queue) queue = std::make_unique<OstrelQueue<Cb>>();
  queue->Enqueue(callback);
}

/// How many wait under each name.
template <class Cb>
std::vector<std::pair<std::string, int>> WaitingIn(const CallbackTable<Cb>& table) {
  std::vector<std::pair<std::string, int>> waiting;
  for (const auto& [name, queue] : table) waiting.emplace_back(name, queue->Count());
  return waiting;
}

/// Takes the callbacks under a name out, as HoldForNextFrame does.
template <class Cb>
void HoldName(CallbackTable<Cb>& table, const std::string& name, HeldRequests& held) {
  std::vector<Cb> joined;
  if (const auto* queue = table.Find(name)) {
    while ((*queue)->Count() > 0) joined.push_back((*queue)->Dequeue());
  }
  table.Remove(name);
  if (joined.empty()) return;
  held.Hold([&table, name, joined = std::move(joined)] {
    for (const Cb& callback : joined) EnqueueUnder(table, name, callback);
  });
}

/// Answers the callbacks that wait under a name when it begins, and removes the name. Those who
/// join meanwhile are held for the next frame.
template <class Cb, class Result>
void AnswerName(CallbackTable<Cb>& table, const std::string& name, Result result,
                const std::string& path, HeldRequests& held) {
  const auto* first = table.Find(name);
  for (int waiting = first ? (*first)->Count() : 0; waiting > 0; --waiting) {
    const auto* queue = table.Find(name);
    if (!queue || (*queue)->Count() == 0) break;
    CallLogged((*queue)->Dequeue(), result, path);
  }
  HoldName(table, name, held);
}

/// A record's sprites by name, and the requests that wait for them.
struct SpriteTable {
  enum class Names { AsAuthored, LowerCase };

  /// Of two sprites with one name the first stays, with a warning.
  void Fill(std::span<const Ref<StageObject>> sprites, Names names, std::string_view path);
  /// A request for a name that is not there is logged and dropped. Those who join meanwhile are
  /// held for the next frame.
  void AnswerRequests(const std::string& path, HeldRequests& held);
  std::vector<Ref<StageObject>> All() const;
  void Clear();

  CallbackTable<LoadSpCb> mSpCbDict;
  OrderedMap<std::string, Ref<Sprite>> mSpriteDict;
};

struct SpritePath {
  std::string location;
  std::string name;

  /// Splits at the last "/"; a path without one is logged.
  static std::optional<SpritePath> Of(const std::string& path);
};

}  // namespace ostrel::resources
