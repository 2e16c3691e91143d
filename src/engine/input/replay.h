#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/stage_node.h"

namespace ostrel::engine {

/// Plays a script of input through the InputFeed, one step a frame; docs/input.md has the commands.
class InputReplay {
 public:
  /// A malformed line is a Format error that gives `name` and the line's number.
  InputReplay(std::string_view script, std::string name);

  /// Call it once before each frame's input. A command whose node does not come, or stays covered,
  /// is a Timeout error that ends the replay.
  void Step();
  bool IsDone() const { return steps_.empty(); }

 private:
  struct Action {
    /// Gives false to be called again in the next frame.
    std::function<bool()> run;
    int line;
  };
  class Parser;

  std::string name_;
  std::deque<Action> steps_;
  int framesWaited_ = 0;
};

}  // namespace ostrel::engine
