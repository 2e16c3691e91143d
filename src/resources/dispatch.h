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
#include "resources/manage_resource.h"

// How the back ends, the caches and the pools call those who wait. A callback may come back with
// new requests, or release the very record that is calling it. A request that comes back from
// inside the answers of what it asks for is answered in the next frame, not in the same round: so a
// callback that asks again, as a retry after a failure does, is answered once a frame, and neither
// loops nor recurses inside one.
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

/// Runs the action at the start of the next frame; its error is logged.
void AnswerNextFrame(std::function<void()> action);

/// Marks what is being answered at once, outside any queue, by its owner and path, while the
/// scope lives.
class Answering {
 public:
  Answering(const void* owner, std::string path);
  Answering(const Answering&) = delete;
  ~Answering();

  static bool Now(const void* owner, const std::string& path);

 private:
  const void* owner_;
  std::string path_;
};

/// Gives an answer at once, unless the same is being answered at once already, further up this
/// call: then the request is made `again` in the next frame.
template <class Answer, class Again>
void AnswerAtOnce(const void* owner, const std::string& path, const Answer& answer, Again again) {
  if (Answering::Now(owner, path)) return AnswerNextFrame(std::move(again));
  const Answering scope(owner, path);
  answer();
}

/// What a round of answers leaves for the next frame: those who joined the round. They are taken
/// out, so that nothing answers them in this frame, and put back at the start of the next, where
/// `resume` answers them.
struct Resume {
  Object& owner;
  std::function<void()> answer;
};

template <class Cb>
void HoldForNextFrame(OstrelQueue<Cb>& queue, const Resume& resume) {
  std::vector<Cb> held;
  while (queue.Count() > 0) held.push_back(queue.Dequeue());
  AnswerNextFrame(
      [keep = Ref(&resume.owner), &queue, held = std::move(held), resume = resume.answer] {
        for (const Cb& callback : held) queue.Enqueue(callback);
        resume();
      });
}

/// Answers the callbacks that wait when it begins, with `state` at Dispatch, and sets that back to
/// Loaded. Those who join meanwhile are held for the next frame. Returns false when a callback
/// released the record, which ends the dispatch.
template <class Cb, class Result>
bool DispatchQueue(LoadState& state, OstrelQueue<Cb>& queue, Result result, const std::string& path,
                   const Resume& resume) {
  state = LoadState::Dispatch;
  for (int waiting = queue.Count(); state == LoadState::Dispatch && waiting > 0; --waiting) {
    CallLogged(queue.Dequeue(), result, path);
  }
  if (state != LoadState::Dispatch) return false;
  state = LoadState::Loaded;
  if (queue.Count() > 0) HoldForNextFrame(queue, resume);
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
void HoldName(CallbackTable<Cb>& table, const std::string& name, const Resume& resume) {
  std::vector<Cb> held;
  if (const auto* queue = table.Find(name)) {
    while ((*queue)->Count() > 0) held.push_back((*queue)->Dequeue());
  }
  table.Remove(name);
  if (held.empty()) return;
  AnswerNextFrame(
      [keep = Ref(&resume.owner), &table, name, held = std::move(held), resume = resume.answer] {
        for (const Cb& callback : held) EnqueueUnder(table, name, callback);
        resume();
      });
}

/// Answers the callbacks that wait under a name when it begins, and removes the name. Those who
/// join meanwhile are held for the next frame.
template <class Cb, class Result>
void AnswerName(CallbackTable<Cb>& table, const std::string& name, Result result,
                const std::string& path, const Resume& resume) {
  const auto* first = table.Find(name);
  for (int waiting = first ? (*first)->Count() : 0; waiting > 0; --waiting) {
    const auto* queue = table.Find(name);
    if (!queue || (*queue)->Count() == 0) break;
    CallLogged((*queue)->Dequeue(), result, path);
  }
  HoldName(table, name, resume);
}

/// A record's sprites by name, and the requests that wait for them.
struct SpriteTable {
  enum class Names { AsAuthored, LowerCase };

  /// Of two sprites with one name the first stays, with a warning.
  void Fill(std::span<const Ref<StageObject>> sprites, Names names, std::string_view path);
  /// A request for a name that is not there is logged and dropped. Those who join meanwhile are
  /// held for the next frame.
  void AnswerRequests(const std::string& path, const Resume& resume);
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
