#pragma once

#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/ordered_map.h"
#include "core/collections/ostrel_queue.h"
#include "resources/manage_resource.h"

// How both back ends call those who wait. A callback may come back with new requests, or release
// the very record that is calling it.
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

/// Answers the queue, those who join it meanwhile too, with `state` at Dispatch, and sets that back
/// to Loaded. Returns false when a callback released the record, which ends the dispatch.
template <class Cb, class Result>
bool DispatchQueue(LoadState& state, OstrelQueue<Cb>& queue, Result result,
                   const std::string& path) {
  state = LoadState::Dispatch;
  while (state == LoadState::Dispatch && queue.Count() > 0) {
    CallLogged(queue.Dequeue(), result, path);
  }
  if (state != LoadState::Dispatch) return false;
  state = LoadState::Loaded;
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

/// Answers the queue under a name until it is empty, and only then removes the name.
template <class Cb, class Result>
void AnswerName(CallbackTable<Cb>& table, const std::string& name, Result result,
                const std::string& path) {
  for (auto* queue = table.Find(name); queue && (*queue)->Count() > 0; queue = table.Find(name)) {
    CallLogged((*queue)->Dequeue(), result, path);
  }
  table.Remove(name);
}

/// A record's sprites by name, and the requests that wait for them.
struct SpriteTable {
  enum class Names { AsAuthored, LowerCase };

  /// Of two sprites with one name the first stays, with a warning.
  void Fill(std::span<const Ref<StageObject>> sprites, Names names, std::string_view path);
  /// A request for a name that is not there is logged and dropped.
  void AnswerRequests(const std::string& path);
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
