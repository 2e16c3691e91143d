#include "resources/dispatch.h"

#include <algorithm>

#include "base/text.h"
#include "core/log/log.h"

namespace ostrel::resources {

void LogCallbackError(const std::exception& error) { Log::Error(error); }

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

void SpriteTable::AnswerRequests(const std::string& path, HeldRequests& held) {
  const auto waiting = WaitingIn(mSpCbDict);
  for (const auto& [name, count] : waiting) {
    if (!mSpCbDict.Contains(name)) continue;
    if (const Ref<Sprite>* sprite = mSpriteDict.Find(name)) {
      AnswerName(mSpCbDict, name, *sprite, path, held);
    } else {
      Log::Error(fmt::format("[{0}] [{1}] sprite not exist", path, name));
      mSpCbDict.Remove(name);
    }
  }
  // Names that were first asked for during the round.
  for (const std::string& name : mSpCbDict.Keys()) {
    const bool asked = std::ranges::any_of(waiting, [&](const auto& w) { return w.first == name; });
    if (!asked) HoldName(mSpCbDict, name, held);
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
