#pragma once

#include <vector>

#include "engine/render/camera.h"

namespace ostrel::presentation {

/// Empty without a launcher, and when it names none.
Weak<Camera> LauncherSceneCamera();
/// The first one on an active node.
Weak<Camera> FirstCameraFound();

/// A camera preset. The one that became active last drives the scene camera.
class VirtualCamera final : public Behaviour {
  OSTREL_CLASS(VirtualCamera, Behaviour, "")

 public:
  float FieldOfView = 60;
  float NearClipPlane = 0.3f;
  float FarClipPlane = 1000;

  void Add();
  void Remove();
  /// Applies it now, unless the engine has no main camera. It corrects its own clip planes.
  void Set();
  Weak<Camera> GetRealCamera() const;

 protected:
  void Awake() override { Add(); }
  void OnEnable() override { Add(); }
  void Update() override;
  void OnDisable() override { Remove(); }
  void OnDestroy() override { Remove(); }

 private:
  bool mIsAdd = false;
};

/// The stack of presets, on a node of its own that outlives the scenes.
class VirtualCameraController final : public Behaviour {
  OSTREL_CLASS(VirtualCameraController, Behaviour, "")

 public:
  /// Made on first use while the game is playing, and not again at shutdown.
  static Weak<VirtualCameraController> GetInstance();
  /// The launcher's, or else the first camera found.
  static Weak<Camera> GetSceneCamera();

  /// Raised every frame, after the active preset has been applied.
  HandlerList<void(const Weak<VirtualCamera>&)> OnSceneSettingBack;

  /// One that is there already keeps its place.
  void Add(VirtualCamera& vc);
  void Remove(VirtualCamera& vc);
  /// The active preset, if any.
  Weak<VirtualCamera> getCamera();
  void ImmediatelyUpdate();

 protected:
  void Update() override { ImmediatelyUpdate(); }

 private:
  static inline Weak<VirtualCameraController> INSTANCE;
  std::vector<Weak<VirtualCamera>> mVirtualCameras;
};

}  // namespace ostrel::presentation
