#pragma once

#include <vector>

#include "engine/assets/texture.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {
class Camera;
class TrailRenderer;
}  // namespace ostrel::engine

namespace ostrel::presentation {

/// Writes height fog into the global shader values when it is enabled, and clears it when it is
/// disabled. The shader "Scene/HeightFog" reads them.
class SetFog final : public Behaviour {
  OSTREL_CLASS(SetFog, Behaviour, "")

 public:
  bool HeightFogEnable = false;
  float GlobalDensity = 0;
  float HeightFogAltitude = 0;
  float HeightFallOff = 0;
  float HeightFogStart = 30;
  float MinFogOpacity = 0;
  Color _ExponentialHeightFogColor{0.33f, 0.51f, 0.75f, 1};
  float HeightFogLuminance = 2;
  float InscatterExponent = 16;
  Color InscatterColor{0.85f, 0.4f, 0.18f, 1};
  float InscatterLuminance = 0;
  float InscatterStart = 0;
  /// Otherwise the light comes from the two angles, in degrees.
  bool InscatterFromLightSource = false;
  int XAxis = 0;
  int YAxis = 0;
  Ref<Texture2D> HeightFogTexture;
  float HeightFogLum = 0;
  float HeightFogTile = 0;
  Vector4 HeightFogTextureTrans;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct ShaderConstants;

  Vector4 InscatterDirection() const;
};

/// Keeps its node `OffsetZ` beyond the near plane of a camera.
class ShadowPatcherHandler final : public Behaviour {
  OSTREL_CLASS(ShadowPatcherHandler, Behaviour, "")

 public:
  float OffsetZ = 2;
  Weak<Camera> m_handleCamera;

 protected:
  void LateUpdate() override;
};

/// Clears trails, so that an effect that is used again leaves no streak from its old place.
class ResetTailRender final : public Behaviour {
  OSTREL_CLASS(ResetTailRender, Behaviour, "")

 public:
  std::vector<Weak<TrailRenderer>> renderers;

  void ClearRenders();

 protected:
  void Start() override { ClearRenders(); }
  void OnEnable() override { ClearRenders(); }
};

}  // namespace ostrel::presentation
