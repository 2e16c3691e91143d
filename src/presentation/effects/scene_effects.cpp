/*
 * Holds three scene behaviours. SetFog copies its fields into the global shader values when
 * enabled and resets part of them when disabled; the globals are shared, so with several instances
 * the last one enabled or disabled decides what the shaders read. ShadowPatcherHandler moves its
 * node in front of a camera, and ResetTailRender clears a list of trails.
 */
#include "presentation/effects/scene_effects.h"

#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/shader.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {

struct SetFog::ShaderConstants {
  // The ids are made once, at the first call, and shared by all SetFog instances. A function-local
  // static also keeps them from being built during static initialisation.
  static const ShaderConstants& Get() {
    static const ShaderConstants ids;
    return ids;
  }

  PropertyId GlobalDensity = "_GlobalDensity";
  PropertyId HeightFogAltitude = "_HeightFogAltitude";
  PropertyId HeightFallOff = "_HeightFallOff";
  PropertyId HeightFogStart = "_HeightFogStart";
  PropertyId MinFogOpacity = "_MinFogOpacity";
  PropertyId ExponentialHeightFogColor = "_ExponentialHeightFogColor";
  PropertyId InscatterStart = "_InscatterStart";
  PropertyId InscatterExponent = "_InscatterExponent";
  PropertyId InscatterColor = "_InscatterColor";
  PropertyId HeightFogLum = "_HeightFogLum";
  PropertyId HeightFogTile = "_HeightFogTile";
  PropertyId HeightFogTextureTrans = "_HeightFogTextureTrans";
  PropertyId HeightFogTexture = "_HeightFogTexture";
  PropertyId InscatterDirection = "_InscatterDirection";
};

// Writes the values once. A field changed while the component is enabled reaches the shaders only
// after it is disabled and enabled again.
void SetFog::OnEnable() {
  const ShaderConstants& id = ShaderConstants::Get();
  ShaderProperties& globals = Shader::Globals();
  // Density is the switch: with HeightFogEnable false it is 0, while the other values are still
  // written.
  globals.SetFloat(id.GlobalDensity, HeightFogEnable ? GlobalDensity : 0);
  globals.SetFloat(id.HeightFogAltitude, HeightFogAltitude);
  globals.SetFloat(id.HeightFallOff, HeightFallOff);
  globals.SetFloat(id.HeightFogStart, HeightFogStart);
  globals.SetFloat(id.MinFogOpacity, MinFogOpacity);
  // The colour is scaled before it is sent, so shaders get one combined value: red 0.33 at
  // luminance 2 arrives as 0.66. The inscatter colour below is treated the same way, and its
  // default luminance of 0 turns it black.
  globals.SetColor(id.ExponentialHeightFogColor, _ExponentialHeightFogColor * HeightFogLuminance);
  globals.SetFloat(id.InscatterStart, InscatterStart);
  globals.SetFloat(id.InscatterExponent, InscatterExponent);
  globals.SetColor(id.InscatterColor, InscatterColor * InscatterLuminance);
  globals.SetFloat(id.HeightFogLum, HeightFogLum);
  globals.SetFloat(id.HeightFogTile, HeightFogTile);
  globals.SetVector(id.HeightFogTextureTrans, HeightFogTextureTrans);
  globals.SetTexture(id.HeightFogTexture, HeightFogTexture);
  globals.SetVector(id.InscatterDirection, InscatterDirection());
}

Vector4 SetFog::InscatterDirection() const {
  // A default vector is sent here, whereas a direction built from the angles carries 1 in w, which
  // lets a shader tell the two cases apart.
  if (InscatterFromLightSource) return {};
  // The right-hand rotation acts first: Forward is turned by XAxis about Up, then by YAxis about
  // the negative Right axis. With both angles 0 the result is Forward itself; with XAxis at 90 the
  // direction lies along the second axis, so YAxis no longer changes it.
  const Vector3 direction = Quaternion::AngleAxis(YAxis, -Vector3::Right()) *
                            Quaternion::AngleAxis(XAxis, Vector3::Up()) * Vector3::Forward();
  return {direction.x, direction.y, direction.z, 1};
}

void SetFog::OnDisable() {
  const ShaderConstants& id = ShaderConstants::Get();
  ShaderProperties& globals = Shader::Globals();
  // Only density and the texture values are reset. Altitude, falloff, colours and inscatter keep
  // what OnEnable wrote.
  globals.SetFloat(id.GlobalDensity, 0);
  globals.SetFloat(id.HeightFogLum, 0);
  globals.SetFloat(id.HeightFogTile, 0);
  globals.SetVector(id.HeightFogTextureTrans, {1, 1, 1, 1});
  globals.SetTexture(id.HeightFogTexture, nullptr);
}

void SetFog::Describe(TypeBuilder<SetFog>& type) {
  type.Field("HeightFogEnable", &SetFog::HeightFogEnable)
      .Field("GlobalDensity", &SetFog::GlobalDensity)
      .Field("HeightFogAltitude", &SetFog::HeightFogAltitude)
      .Field("HeightFallOff", &SetFog::HeightFallOff)
      .Field("HeightFogStart", &SetFog::HeightFogStart)
      .Field("MinFogOpacity", &SetFog::MinFogOpacity)
      .Field("_ExponentialHeightFogColor", &SetFog::_ExponentialHeightFogColor)
      .Field("HeightFogLuminance", &SetFog::HeightFogLuminance)
      .Field("InscatterExponent", &SetFog::InscatterExponent)
      .Field("InscatterColor", &SetFog::InscatterColor)
      .Field("InscatterLuminance", &SetFog::InscatterLuminance)
      .Field("InscatterStart", &SetFog::InscatterStart)
      .Field("InscatterFromLightSource", &SetFog::InscatterFromLightSource)
      .Field("XAxis", &SetFog::XAxis)
      .Field("YAxis", &SetFog::YAxis)
      .Field("HeightFogTexture", &SetFog::HeightFogTexture)
      .Field("HeightFogLum", &SetFog::HeightFogLum)
      .Field("HeightFogTile", &SetFog::HeightFogTile)
      .Field("HeightFogTextureTrans", &SetFog::HeightFogTextureTrans);
}

void ShadowPatcherHandler::LateUpdate() {
  if (!m_handleCamera) return;
  const Transform& eye = *m_handleCamera->GetTransform();
  GetTransform()->SetLocalScale(Vector3::One());
  // Measured from the eye along its view direction: a near plane at 0.3 and an OffsetZ of 2 put
  // the node 2.3 units ahead. Its rotation is left alone.
  GetTransform()->SetPosition(eye.GetPosition() +
                              eye.GetForward() * (m_handleCamera->nearClipPlane + OffsetZ));
}

void ShadowPatcherHandler::Describe(TypeBuilder<ShadowPatcherHandler>& type) {
  type.Field("OffsetZ", &ShadowPatcherHandler::OffsetZ)
      .Field("m_handleCamera", &ShadowPatcherHandler::m_handleCamera);
}

void ResetTailRender::ClearRenders() {
  for (const Weak<TrailRenderer>& trail : renderers) {
    // Trails destroyed since the list was filled are skipped.
    if (trail) trail->Clear();
  }
}

void ResetTailRender::Describe(TypeBuilder<ResetTailRender>& type) {
  type.Field("renderers", &ResetTailRender::renderers)
      .Method("ClearRenders", &ResetTailRender::ClearRenders);
}

}  // namespace ostrel::presentation
