#pragma once

#include <unordered_map>
#include <vector>

#include "engine/scene/stage_node.h"
#include "lua/interpreter.h"
#include "reflect/member.h"

namespace ostrel::app {

/// Makes values of any described type, as a script could.
class Samples {
 public:
  explicit Samples(Ref<lua::Interpreter> lua) : lua_(std::move(lua)) {}

  /// One that an operation is likely to accept; none when there is no way to make one.
  Value Ordinary(const Type& type);
  /// Those that an operation is likely to have overlooked.
  std::vector<Value> Hostile(const Type& type);

  /// A component whose node has never been active; none for other types.
  Value Asleep(const Type& type);
  /// None for a type without a life cycle.
  Value Destroyed(const Type& type);

  /// Destroys the nodes that have been made.
  void Clear();

 private:
  Value NewObject(const Type& type, bool isActive);
  Value MakeBy(std::span<const Method* const> makers);
  StageNode& NewNode(bool isActive);
  const Type* MakeableClass(const Type& type);
  Value StructOf(const Type& type, const Value& number);
  std::vector<Value> HostileLists(const Type& element);
  Value Script(std::string_view expression);

  const Ref<lua::Interpreter> lua_;
  Weak<StageNode> canvas_;
  std::unordered_map<const Type*, const Type*> makeable_;
  int depth_ = 0;
};

}  // namespace ostrel::app
