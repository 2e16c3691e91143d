/*
 * Holds the current quality level and applies it to the engine. SwitchPerformLevel filters out
 * repeated and invalid levels, Init stores and applies the values, and ON_SWITCH_PERFORM then
 * tells the listeners. Screen resolution and texture filtering go through the single
 * GamePerformSetting object, while shader switches are written straight to the global shader
 * values.
 */
#include "presentation/quality/game_perform_switch.h"

#include "base/text.h"
#include "core/log/log.h"
#include "engine/device/screen.h"
#include "engine/math/scalar.h"
#include "engine/render/graphics.h"
#include "engine/render/shader.h"
#include "presentation/cameras/virtual_camera.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {
namespace {

constexpr int kQualityPreset = 6;

}  // namespace

// The size is read once, here, and stays the base for every later scale.
GamePerformSetting::GamePerformSetting()
    : mWidth(Screen::GetWidth()), mHeight(Screen::GetHeight()), mCamera(LauncherSceneCamera()) {}

void GamePerformSetting::RenderScaleSetting(float renderScale) {
  // Scales do not compound, because the base size never changes: on a 1920x1080 screen 0.5 gives
  // 960x540, and a following 0.75 gives 1440x810, not 720x405. Fractions are cut off.
  const int width = scalar::FloorToInt(mWidth * renderScale);
  const int height = scalar::FloorToInt(mHeight * renderScale);
  Log::Debug("RenderScaleSetting params", width, height);
  Screen::SetResolution(width, height);
  // Read back from Screen, so that the log shows the size asked for next to the size reported.
  Log::Debug("RenderScaleSetting screen", Screen::GetWidth(), Screen::GetHeight());
}

void GamePerformSetting::AnisotropicTextures(int level) {
  if (!IsLevel(static_cast<LevelType>(level))) return;
  // It is Middle that forces it, and not High.
  using enum AnisotropicFiltering;
  constexpr AnisotropicFiltering kByLevel[] = {Enable, ForceEnable, Disable};
  // Every level uses the same preset and differs only in filtering, which is set second so that
  // the level's value is the last one written.
  QualitySettings::SetQualityLevel(kQualityPreset);
  // Levels start at 1 and the table at 0: level 1 reads Enable, 2 ForceEnable, 3 Disable. The
  // IsLevel test above keeps the index inside the table.
  QualitySettings::SetAnisotropicFiltering(kByLevel[level - 1]);
}

void GamePerformSetting::Describe(TypeBuilder<GamePerformSetting>& type) {
  type.Method("RenderScaleSetting", &GamePerformSetting::RenderScaleSetting)
      .Method("AnisotropicTextures", &GamePerformSetting::AnisotropicTextures);
  // Scripts may call these; the engine has nothing for them to set.
  for (const char* name : {"MssaaSetting", "HdrEnable", "ShadowResolution", "PostSetting"}) {
    type.Method(name, [](GamePerformSetting&, Args) {});
  }
}

// Made at the first call. The reference lets a caller replace the object, but never with null,
// since the setters use it untested.
Ref<GamePerformSetting>& GamePerformSwitch::GAME_PERFORM_SETTING() {
  static Ref<GamePerformSetting> setting = New<GamePerformSetting>();
  return setting;
}

LevelType GamePerformSwitch::GetPerformLevelType() {
  // The first use fixes the screen size that render scales refer to.
  GAME_PERFORM_SETTING();
  return PERFORM_LEVEL;
}

void GamePerformSwitch::SwitchPerformLevel(int performLevel, float renderScale, int shadowValue,
                                           int isAns, bool isHdr, bool post) {
  // Comes before the range test, so repeating a stored number returns silently even if it is no
  // level.
  if (performLevel == GetPerformLevel()) return;
  if (!IsLevel(static_cast<LevelType>(performLevel))) {
    return Log::Error(fmt::format("performLevel {0} out of range", performLevel));
  }
  Init(performLevel, renderScale, shadowValue, isAns, isHdr, post);
  // Raised after Init, so that handlers which ask for the level get the new one.
  ON_SWITCH_PERFORM(performLevel);
}

void GamePerformSwitch::Init(int performLevel, float renderScale, int shadowValue, int isAns,
                             bool isHdr, bool post) {
  // Stored first because SetShaderGlobals reads it. A number that is no level is stored too: the
  // render scale is still applied, but shader globals and filtering stay as they were.
  PERFORM_LEVEL = static_cast<LevelType>(performLevel);
  SetRenderScale(renderScale);
  SetShadowQuality(shadowValue);
  SetMssaa(isAns);
  SetHdr(isHdr);
  SetPost(post);
  SetShaderGlobals();
  SetAnisotropicTextures(performLevel);
}

void GamePerformSwitch::SetRenderScale(float rate) {
  RENDER_SCALE = rate;
  GAME_PERFORM_SETTING()->RenderScaleSetting(rate);
}

void GamePerformSwitch::SetShaderGlobals() {
  if (!IsLevel(PERFORM_LEVEL)) return;
  ShaderProperties& globals = Shader::Globals();
  // No level switches this one back on.
  if (PERFORM_LEVEL == LevelType::Low) globals.SetFloat("_GlobalShaderLowQualitySwitch", 0);
  // The comparisons become 1 or 0. High sets fog 1 and mid 1, Middle sets 0 and 1, Low sets both
  // to 0.
  globals.SetFloat("_GlobalShaderLowQualitySwitch_Fog", PERFORM_LEVEL == LevelType::High);
  globals.SetFloat("_GlobalShaderMidQualitySwitch", PERFORM_LEVEL != LevelType::Low);
}

void GamePerformSwitch::SetAnisotropicTextures(int level) {
  // Recorded even when the number is no level and the filtering is left unchanged.
  ANISOTROPIC_TEXTRUES = level;
  GAME_PERFORM_SETTING()->AnisotropicTextures(level);
}

void GamePerformSwitch::Describe(TypeBuilder<GamePerformSwitch>& type) {
  type.StaticField("PERFORM_LEVEL", &PERFORM_LEVEL)
      .StaticField("ON_SWITCH_PERFORM", &ON_SWITCH_PERFORM)
      .StaticField("GAME_PERFORM_SETTING", &GAME_PERFORM_SETTING)
      .StaticField("RENDER_SCALE", &RENDER_SCALE)
      .StaticField("SHADOW_RESOLURION", &SHADOW_RESOLURION)
      .StaticField("POST_ENABLE", &POST_ENABLE)
      .StaticField("MSAA", &MSAA)
      .StaticField("HDR_ENABLE", &HDR_ENABLE)
      .StaticField("ANISOTROPIC_TEXTRUES", &ANISOTROPIC_TEXTRUES)
      .StaticMethod("SwitchPerformLevel", &SwitchPerformLevel)
      .StaticMethod("Init", &Init)
      .StaticMethod("GetPerformLevel", &GetPerformLevel)
      .StaticMethod("GetPerformLevelType", &GetPerformLevelType)
      .StaticMethod("SetRenderScale", &SetRenderScale)
      .StaticMethod("SetShadowQuality", &SetShadowQuality)
      .StaticMethod("SetMssaa", &SetMssaa)
      .StaticMethod("SetHdr", &SetHdr)
      .StaticMethod("SetPost", &SetPost)
      .StaticMethod("SetShaderGlobals", &SetShaderGlobals)
      .StaticMethod("SetAnisotropicTextures", &SetAnisotropicTextures);
}

}  // namespace ostrel::presentation
