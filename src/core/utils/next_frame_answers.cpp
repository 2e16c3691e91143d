#include "core/utils/next_frame_answers.h"

#include <algorithm>

#include "base/workers.h"
#include "core/log/log.h"
#include "engine/scene/game_time.h"

namespace ostrel::core {
namespace {

std::vector<std::pair<const void*, std::string>>& AnsweringNow() {
  static auto& answering = *new std::vector<std::pair<const void*, std::string>>;
  return answering;
}

}  // namespace

void AnswerNextFrame(std::function<void()> action) {
  MainThread::Post([action = std::move(action)] {
    try {
      action();
    } catch (const std::exception& error) {
      Log::Error(error);
    }
  });
}

Answering::Answering(const void* owner, std::string topic)
    : owner_(owner), topic_(std::move(topic)) {
  AnsweringNow().emplace_back(owner_, topic_);
}

Answering::~Answering() {
  auto& answering = AnsweringNow();
  const auto mine = std::ranges::find(answering, std::pair(owner_, topic_));
  if (mine != answering.end()) answering.erase(mine);
}

bool Answering::Now(const void* owner, const std::string& topic) {
  return std::ranges::any_of(AnsweringNow(), [&](const auto& entry) {
    return entry.first == owner && entry.second == topic;
  });
}

void HeldRequests::Hold(std::function<void()> putBack) {
  putBacks_.push_back(std::move(putBack));
  if (putBacks_.size() > 1) return;
  AnswerNextFrame([keep = Ref(&owner_), this] { PutBackAndAnswer(); });
}

void HeldRequests::PutBackAndAnswer() {
  for (const auto& putBack : std::exchange(putBacks_, {})) putBack();
  answer_();
}

void EndsNoEarlierThanNextFrame::HoldThisFrame() { frame_ = engine::Time::FrameCount(); }

bool EndsNoEarlierThanNextFrame::Held() const { return frame_ == engine::Time::FrameCount(); }

}  // namespace ostrel::core
