#pragma once

#include <string_view>
#include <type_traits>

#include "engine/scene/component.h"
#include "engine/scene/frameloop.h"
#include "engine/scene/transform.h"

namespace ostrel::engine {

/// A component with a life cycle, an enabled flag and routines. An error that leaves one of its
/// hooks is logged, and the frame goes on. Override the hooks as protected, so that a class below
/// can call them.
class Behaviour : public Component {
  OSTREL_CLASS(Behaviour, Component, "Stagehost")

 public:
  /// Finds the per-frame hooks that a class overrides; only those are scheduled.
  struct ClassTraits {
    static constexpr unsigned kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4, kOnGUI = 8;

    template <class T>
    static constexpr unsigned Flags() {
      unsigned flags = 0;
      if constexpr (!std::is_same_v<T, Behaviour>) {
        flags = Flags<typename T::Super::DescribedClass>();
        if constexpr (requires { Overridden(&T::Update); }) flags |= kUpdate;
        if constexpr (requires { Overridden(&T::FixedUpdate); }) flags |= kFixedUpdate;
        if constexpr (requires { Overridden(&T::LateUpdate); }) flags |= kLateUpdate;
        if constexpr (requires { Overridden(&T::OnGUI); }) flags |= kOnGUI;
      }
      return flags;
    }

   private:
    template <class C>
      requires(!std::is_same_v<C, Behaviour>)
    static void Overridden(void (C::*)());
  };

  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// True from just before OnEnable until just before OnDisable.
  bool IsActiveAndEnabled() const { return isRunning_; }
  /// Whether Awake has been called.
  bool IsAwake() const { return isAwake_; }

  /// Runs the routine up to its first wait. On a node that is not active in the hierarchy it logs
  /// an error and starts nothing. The handle is empty then, and tests false once the routine ends.
  Weak<Routine> StartFrameloop(Frameloop routine, std::string_view name = {});
  /// Takes an empty or an ended one too.
  void StopFrameloop(const Weak<Routine>& routine);
  void StopFrameloop(std::string_view name);
  void StopAllFrameloops();

 protected:
  /// Once, when it is first on a node that is active in the hierarchy, enabled or not.
  virtual void Awake() {}
  virtual void OnEnable() {}
  /// Once, before its first step of any kind.
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  /// The immediate-mode pass.
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  /// Only if it was awake. Its node and the node's children are still whole.
  virtual void OnDestroy() {}

  // These reach a component that is awake and on a node that is active in the hierarchy.

  /// Its node, or a node above it, is about to get, or has got, another parent.
  virtual void OnBeforeTransformParentChanged() {}
  virtual void OnTransformParentChanged() {}
  /// A child of its node has come, gone or moved among its siblings.
  virtual void OnTransformChildrenChanged() {}
  /// The rectangle of its node has changed in size or in pivot.
  virtual void OnRectTransformDimensionsChange() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*isPaused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class LifeCycle;
  friend class Routine;

  void Teardown() final;

  std::vector<Weak<Routine>> routines_;
  /// Its place in the list of each per-frame hook.
  uint32_t slots_[4] = {};
  bool enabled_ = true;
  bool isAwake_ = false;
  bool isWaking_ = false;
  bool isRunning_ = false;
  bool isStarted_ = false;
};

/// The base of everything that lives on a canvas.
class UIBehaviour : public Behaviour {
  OSTREL_CLASS(UIBehaviour, Behaviour, "Stagehost")

 public:
  virtual bool IsActive() const { return IsActiveAndEnabled(); }

  // The canvas layer calls these on the active components of a subtree.

  /// A canvas at or above its node has been enabled or disabled, or has changed its sorting.
  virtual void OnCanvasHierarchyChanged() {}
  virtual void OnCanvasGroupChanged() {}
};

}  // namespace ostrel::engine
