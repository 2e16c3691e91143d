#pragma once

#include <string>
#include <vector>

#include "lua/state.h"
#include "reflect/member.h"

namespace ostrel::lua {

struct Box;

/// The methods of one name, or the constructors of a type, as one Lua function. An instance method
/// takes its receiver first. The choice among them follows ChooseOverload.
class Overloads {
 public:
  /// `place` names them in errors.
  explicit Overloads(std::string place) : place_(std::move(place)) {}

  void Add(const Method& method);
  bool IsEmpty() const { return candidates_.empty(); }
  bool TakesCount(int count) const;

  /// Calls the best one with all that is on the stack, and pushes its result and its outputs.
  int Call(Frame& frame) const;

 private:
  struct Candidate {
    const Method* method;
    /// The stack index of the first input.
    int first;
    int inputs;
    int required;
    bool isVariadic;
    bool hasOutputs;
    /// Neither variadic nor with outputs, so that each parameter takes one argument.
    bool isPlain = false;

    bool TakesCount(int count) const;
    // `box` is the first argument, where that is one.
    int Score(lua_State* L, const Box* box, int count) const;
    int Invoke(Frame& frame, Box* box, int count) const;
  };

  const Candidate& Choose(lua_State* L, const Box* box, int count) const;
  [[noreturn]] void ThrowNoneFits(lua_State* L, int count) const;

  std::string place_;
  std::vector<Candidate> candidates_;
  bool hasReceivers_ = false;
};

}  // namespace ostrel::lua
