/*
 * Runs the game's small text parsers on arbitrary input, cut in two for those that take a pair.
 */
#include <functional>

#include "core/config/config_manager.h"
#include "core/game/game_utils.h"
#include "core/log/log.h"

// The parsers that have a fallback never fail, and the others only with an Error.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  using namespace ostrel;
  using G = GameUtils;
  Log::LEVEL = Log::LogLevel::Off;
  const std::string_view text(data, size);
  const std::string_view left = text.substr(0, text.find(';'));
  // "12;ab" gives "12" and "ab". Without a semicolon left is the whole text, and the min keeps the
  // start at size, where substr gives an empty view instead of throwing.
  const std::string_view right = text.substr(std::min(left.size() + 1, size));

  // These two lines stand outside the try, so an Error from them ends the run.
  ChangeKit::ChangeTheScientificNotation(left);
  G::SecondFormat(G::StrToInt(left), right);
  const std::function<void()> parsers[] = {
      [&] { G::StrToShort(left), G::StrToByte(left); },
      [&] { G::UnixTimeToDateTime(G::StrToLong(left)); },
      [&] { G::CeilAndFloorToLong(G::PropFormat(left, 500, 1000)); },
      [&] { G::PropAdd(left, right); },
      [&] { G::StrToColor(left); },
      [&] { G::Vector3ToStr(G::StrToVector3(left)); },
      [&] { G::ComparisonData(left, right, {}); },
      [&] { G::clampStr(right, G::StrToInt(left)); },
  };
  for (const auto& parse : parsers) {
    // One try for each parser, so a refusal by one does not skip the rest.
    try {
      parse();
    } catch (const Error&) {
    }
  }
  return 0;
}
