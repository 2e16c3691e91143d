#pragma once

#include "engine/render/camera.h"

namespace ostrel::presentation {

/// While it is enabled, the scene camera sees as wide as it would on a 9:16 portrait screen. The
/// projection is built when it is enabled, from a preset or a camera on its node or from its
/// fields.
class SceneCamera final : public Behaviour {
  OSTREL_CLASS(SceneCamera, Behaviour, "")

 public:
  float FieldOfView = 0;
  float NearClipPlane = 0;
  float FarClipPlane = 0;
  /// Where the values came from: 1 for a preset, 2 for a camera.
  int type = 0;

  /// Does nothing for a field of view of 0.
  void cameraSetPerspective();

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  void CopyFrom(const Camera& camera);

  Weak<Camera> minCam;
  Matrix4x4 ProjMatAdapt{{}};
};

/// Widens an orthographic camera until it shows at least `devWidth` world units across.
class SimpleSceneCamera final : public Behaviour {
  OSTREL_CLASS(SimpleSceneCamera, Behaviour, "")

 public:
  /// Authored, and not used.
  float devHeight = 1280;
  float devWidth = 720;
  Weak<Camera> sceneCamera;

  /// Acts once for each size of the screen.
  void RefOrthographic();

 protected:
  void Start() override { RefOrthographic(); }
  void Update() override { RefOrthographic(); }

 private:
  float oldHeight = 0;
  float oldWidth = 0;
};

/// Keeps its node at a fixed place in the main camera's view: where it locally was at its start.
class LensFlare final : public Behaviour {
  OSTREL_CLASS(LensFlare, Behaviour, "ZemoraEngine")

 public:
  /// Reaches the flare that started last, and those that start from now on.
  static void SetEnable(bool enable);

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  static inline bool m_bEnable = true;
  /// Lapses when that flare is destroyed, and only then.
  static inline Weak<LensFlare> m_Current;
  Vector3 m_LocalPosition;
};

}  // namespace ostrel::presentation
