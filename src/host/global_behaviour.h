#pragma once

#include "engine/scene/behaviour.h"

namespace ostrel::host {

/// Per-frame callbacks for code that is no component. Each is in its set at most once. A pass runs
/// those that were there at its start, and ends at an error. Destroying the node empties the sets.
class GlobalBehaviour final : public Behaviour {
  OSTREL_CLASS(GlobalBehaviour, Behaviour, "")

 public:
  using Action = Callback<void()>;

  /// Made on first use, on a node that outlives scene loads.
  static Weak<GlobalBehaviour> Instance();

  void AddUpdate(const Action& back) { AddOnce(mUpdateBack, back); }
  void RemoveUpdate(const Action& back) { mUpdateBack.Remove(back); }
  void AddLateUpdate(const Action& back) { AddOnce(mLateUpdateBack, back); }
  void RemoveLateUpdate(const Action& back) { mLateUpdateBack.Remove(back); }
  void AddFixedUpdate(const Action& back) { AddOnce(mFixedUpdateBack, back); }
  void RemoveFixedUpdate(const Action& back) { mFixedUpdateBack.Remove(back); }

 protected:
  void Update() override { mUpdateBack(); }
  void LateUpdate() override { mLateUpdateBack(); }
  void FixedUpdate() override { mFixedUpdateBack(); }
  void OnDestroy() override;

 private:
  using Set = HandlerList<void()>;

  static void AddOnce(Set& set, const Action& back);

  static inline Set mUpdateBack, mLateUpdateBack, mFixedUpdateBack;
};

}  // namespace ostrel::host
