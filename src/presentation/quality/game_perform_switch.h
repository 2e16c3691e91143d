#pragma once

#include "engine/scene/stage_object.h"

namespace ostrel::engine {
class Camera;
}

namespace ostrel::presentation {

enum class LevelType { High = 1, Middle, Low };
OSTREL_ENUM(LevelType, "", High, Middle, Low)

/// Applies render values to the engine.
class GamePerformSetting final : public Object {
  OSTREL_CLASS(GamePerformSetting, Object, "")

 public:
  GamePerformSetting();

  /// Of the screen as it was when this was made.
  void RenderScaleSetting(float renderScale);
  void AnisotropicTextures(int level);

 private:
  int mWidth;
  int mHeight;
  Weak<Camera> mCamera;
};

/// The quality level. Scripts pass the render values with every switch; all but the render scale
/// are only recorded.
class GamePerformSwitch {
  OSTREL_STATIC_CLASS(GamePerformSwitch, "")

 public:
  static inline LevelType PERFORM_LEVEL = LevelType::Low;
  static inline HandlerList<void(int level)> ON_SWITCH_PERFORM;
  static Ref<GamePerformSetting>& GAME_PERFORM_SETTING();
  /// 1 until a level is applied, so that a switch with the stored values leaves the screen alone.
  static inline float RENDER_SCALE = 1;
  static inline int SHADOW_RESOLURION = 0;
  static inline bool POST_ENABLE = false;
  static inline int MSAA = 0;
  static inline bool HDR_ENABLE = false;
  static inline int ANISOTROPIC_TEXTRUES = 0;

  /// Does nothing for the current level, which is Low at first: start values go through Init.
  static void SwitchPerformLevel(int performLevel, float renderScale, int shadowValue, int isAns,
                                 bool isHdr, bool post);
  /// Applies everything, without a test of the level and without the event.
  static void Init(int performLevel, float renderScale, int shadowValue, int isAns, bool isHdr,
                   bool post);
  static int GetPerformLevel() { return static_cast<int>(GetPerformLevelType()); }
  static LevelType GetPerformLevelType();

  static void SetRenderScale(float rate);
  static void SetShadowQuality(int shadowValue) { SHADOW_RESOLURION = shadowValue; }
  static void SetMssaa(int ans) { MSAA = ans; }
  static void SetHdr(int isOpen) { HDR_ENABLE = isOpen > 0; }
  static void SetPost(int isOpen) { POST_ENABLE = isOpen > 0; }
  static void SetShaderGlobals();
  static void SetAnisotropicTextures(int level);
};

/// False for a number that Init has stored and that is no level.
inline bool IsLevel(LevelType level) { return level >= LevelType::High && level <= LevelType::Low; }

}  // namespace ostrel::presentation
