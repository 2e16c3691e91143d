#include "resources/dispatch.h"

#include <algorithm>

#include "base/text.h"
#include "base/workers.h"
#include "core/log/log.h"

namespace ostrel::resources {

void LogCallbackError(const std::exception& error) { Log::Error(error); }

void AnswerNextFrame(std::function<void()> action) {
  MainThread::Post([action = std::move(action)] {
    try {
      action();
    } catch (const std::exception& error) {
      LogCallbackError(error);
    }
  });
}

namespace {

std::vector<std::pair<const void*, std::string>>& AnsweringNow() {
  static auto& answering = *new std::vector<std::pair<const void*, std::string>>;
  return answering;
}

}  // namespace

Answering::Answering(const void* owner, std::string path) : owner_(owner), path_(std::move(path)) {
  AnsweringNow().emplace_back(owner_, path_);
}

Answering::~Answering() {
  auto& answering = AnsweringNow();
  const auto mine = std::ranges::find(answering, std::pair(owner_, path_));
  if (mine != answering.end()) answering.erase(mine);
}

bool Answering::Now(const void* owner, const std::string& path) {
  return std::ranges::find(AnsweringNow(), std::pair(owner, path)) != AnsweringNow().end();
}

void SpriteTable::Fill(std::span<const Ref<StageObject>> sprites, Names names,
                       std::string_view path) {
  for (const Ref<StageObject>& sprite : sprites) {
    const std::string& authored = sprite->GetName();
    const std::string name = names == Names::LowerCase ? ToLower(authored) : authored;
    if (mSpriteDict.Contains(name)) {
      Log::Warning(fmt::format("[{0}] [{1}] more than one sprite has this name", path, name));
    } else {
      mSpriteDict.Add(name, Cast<Sprite>(sprite));
    }
  }
}

void SpriteTable::AnswerRequests(const std::string& path, const Resume& resume) {
  const auto waiting = WaitingIn(mSpCbDict);
  for (const auto& [name, count] : waiting) {
    if (!mSpCbDict.Contains(name)) continue;
    if (const Ref<Sprite>* sprite = mSpriteDict.Find(name)) {
      AnswerName(mSpCbDict, name, *sprite, path, resume);
    } else {
      Log::Error(fmt::format("[{0}] [{1}] sprite not exist", path, name));
      mSpCbDict.Remove(name);
    }
  }
  // Names that were first asked for during the round.
  for (const std::string& name : mSpCbDict.Keys()) {
    const bool asked = std::ranges::any_of(waiting, [&](const auto& w) { return w.first == name; });
    if (!asked) HoldName(mSpCbDict, name, resume);
  }
}

std::vector<Ref<StageObject>> SpriteTable::All() const {
  std::vector<Ref<StageObject>> sprites;
  for (const auto& [name, sprite] : mSpriteDict) sprites.emplace_back(sprite);
  return sprites;
}

void SpriteTable::Clear() {
  mSpCbDict.Clear();
  mSpriteDict.Clear();
}

std::optional<SpritePath> SpritePath::Of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash != path.npos) return SpritePath{path.substr(0, slash), path.substr(slash + 1)};
  Log::Error(path + " not exist in LoadSprite");
  return std::nullopt;
}

}  // namespace ostrel::resources
