#pragma once

#include <string>
#include <string_view>

#include "engine/math/vectors.h"
#include "reflect/callback.h"

namespace ostrel::engine {

/// The base of nodes, components and assets: an object whose life ends by destruction, whoever
/// still holds it. Main thread only.
class StageObject : public Object {
  OSTREL_CLASS(StageObject, Object, "Stagehost")

 public:
  static constexpr bool kHasLifeCycle = true;

  /// A component goes by the name of its node.
  virtual const std::string& GetName() const { return name_; }
  virtual void SetName(std::string_view name) { name_ = name; }

  /// Never 0, and never given twice.
  int GetInstanceID() const { return instanceId_; }

  /// The name, then the class in brackets.
  std::string ToString() const override;

  /// Destroys it at the end of this frame, or of the first one after `delay` scaled seconds. Until
  /// then it is found and counted as before. These take an empty or a destroyed object too.
  static void Destroy(const Weak<StageObject>& object, float delay = 0);
  /// Destroys it inside this call. Its memory, and so `this`, still lasts until the frame ends.
  static void DestroyImmediate(const Weak<StageObject>& object);

  /// Whether Destroy has been asked for, or its destruction has begun.
  bool IsDoomed() const { return isDoomed_; }

 protected:
  StageObject();

  /// Runs once, while handles still test true. An asset frees what it holds here.
  virtual void Teardown() {}
  bool IsTearingDown() const { return isTearingDown_; }

 private:
  friend class LifeCycle;

  std::string name_;
  int instanceId_;
  bool isDoomed_ = false;
  bool isTearingDown_ = false;
};

}  // namespace ostrel::engine
