#pragma once

#include "engine/scene/stage_node.h"
#include "reflect/callback.h"

namespace ostrel::host {

/// The app as the launcher and the services see it. The launcher creates it by its class name.
class IApp {
  OSTREL_INTERFACE(IApp, "OstrelLua")

 public:
  /// What SetFrame calls. It sets the engine's target frame rate, unless a script has replaced it.
  static Callback<void(int rate)>& SetFramImpl();
  static void SetFrame(int rate) { SetFramImpl()(rate); }

  /// The launch loading screen, while it is shown.
  virtual const Weak<StageNode>& GetLaunchLoadingUi() const = 0;
  virtual void SetLaunchLoadingUi(const Weak<StageNode>& node) = 0;
  /// Whether hot-update content is used.
  virtual bool GetUseHotFix() const = 0;
  virtual void SetUseHotFix(bool use) = 0;

  // The launcher calls the rest.

  virtual void Init() = 0;
  /// Right after Init, and again before the first frame.
  virtual void Start() {}
  virtual void Update() = 0;
  virtual void FixedUpdate() = 0;
  virtual void LateUpdate() = 0;
  virtual void OnFocus(bool focused) = 0;
  virtual void OnPause(bool paused) = 0;
  virtual void OnQuit() = 0;
};

}  // namespace ostrel::host
