#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/stage_node.h"

namespace ostrel::engine {

/// Plays a script of input through the InputFeed, one step a frame; docs/input.md has the commands.
class InputReplay {
 public:
  /// A malformed line is a Format error that gives `name` and the line's number.
  InputReplay(std::string_view script, std::string name);
  ~InputReplay();
  InputReplay(const InputReplay&) = delete;
  InputReplay& operator=(const InputReplay&) = delete;

  /// Call it once before each frame's input. A command whose node does not come, or stays out of
  /// the pointer's reach, is a Timeout error that ends the replay and says why. A picture that
  /// could not be written ends it with that error in the next step.
  void Step();
  /// Throws the error of a picture that failed since the last step, if one did: a run that ends
  /// before the next step would otherwise not hear of it.
  void ThrowFailure();
  /// Not while a picture waits for the end of its frame.
  bool IsDone() const { return steps_.empty() && pictures_.empty() && !failure_; }
  /// Where a replay that is not done stands, as "NAME:LINE: COMMAND", with why that waits.
  std::string Position() const;
  const std::string& GetName() const { return name_; }
  /// Whether its own `quit` has been played, after which the rest of it is not wanted.
  bool HasQuit() const { return hasQuit_; }

 private:
  struct Action {
    /// Gives false to be called again in the next frame.
    std::function<bool()> run;
    int line;
  };
  class Parser;

  /// A picture shows the frame as it is shown, so it waits until the frame has been drawn.
  static void TakePictures();
  /// "NAME:LINE: COMMAND".
  std::string Where(int line) const;

  std::string name_;
  std::vector<std::string> lines_;
  std::deque<Action> steps_;
  int framesWaited_ = 0;
  /// Why the step that waits has not been done yet.
  std::string why_;
  struct Picture {
    std::string file;
    int line;
  };
  std::vector<Picture> pictures_;
  std::exception_ptr failure_;
  bool hasQuit_ = false;
};

}  // namespace ostrel::engine
