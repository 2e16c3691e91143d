#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/names.h"
#include "reflect/object.h"

// A request may come from inside its own answer: a callback that asks again for what it has just
// been given, a retry after a failure, a completion handler that starts again. Answered at once,
// such a request recurses, or loops inside one frame; so it is answered in the next frame, once a
// frame. Every owner of callbacks that can come back this way goes through these.
namespace ostrel::core {

/// Runs the action at the start of the next frame, on the main thread; its error is logged.
void AnswerNextFrame(std::function<void()> action);

/// Marks what is being answered, by its owner and topic, while the scope lives.
class Answering {
 public:
  explicit Answering(const void* owner, std::string topic = {});
  Answering(const Answering&) = delete;
  Answering& operator=(const Answering&) = delete;
  ~Answering();

  /// Whether the same is being answered further up this call.
  static bool Now(const void* owner, const std::string& topic = {});

 private:
  const void* owner_;
  std::string topic_;
};

/// Whether the request comes from inside an answer of the same owner and topic: then it is made
/// `again` in the next frame, and the caller answers nothing now.
template <class Again>
bool AskedFromAnAnswer(const void* owner, const std::string& topic, Again again) {
  if (!Answering::Now(owner, topic)) return false;
  AnswerNextFrame(std::move(again));
  return true;
}

/// Gives an answer at once, marked as answering, unless the request comes from inside an answer
/// of the same owner and topic: then it is made `again` in the next frame.
template <class Answer, class Again>
void AnswerAtOnce(const void* owner, const std::string& topic, const Answer& answer, Again again) {
  if (AskedFromAnAnswer(owner, topic, std::move(again))) return;
  const Answering scope(owner, topic);
  answer();
}

/// The callback, which marks `owner` as answering while it runs, whenever it is called.
template <class... A, class Cb>
auto AnsweringAs(const void* owner, Cb callback) {
  return [owner, callback = std::move(callback)](A... values) {
    const Answering scope(owner);
    callback(values...);
  };
}

/// The requests that joined a round of answers and wait for the next frame. Their record keeps
/// them, and so counts as busy and is not released under them. At the start of the next frame
/// they are put back where they wait, and `answer` runs once.
class HeldRequests {
 public:
  HeldRequests(Object& owner, std::function<void()> answer)
      : owner_(owner), answer_(std::move(answer)) {}
  HeldRequests(const HeldRequests&) = delete;
  HeldRequests& operator=(const HeldRequests&) = delete;

  /// `putBack` returns the held requests to where they wait; the owner lives until it has run.
  void Hold(std::function<void()> putBack);
  bool Any() const { return !putBacks_.empty(); }

 private:
  void PutBackAndAnswer();

  Object& owner_;
  std::function<void()> answer_;
  std::vector<std::function<void()>> putBacks_;
};

/// Keeps something that has just ended from ending again before the next frame, when it is
/// started again from inside the answers of its end.
class EndsNoEarlierThanNextFrame {
 public:
  void HoldThisFrame();
  bool Held() const;

 private:
  int frame_ = -1;
};

}  // namespace ostrel::core
