/*
 * Hands the enums, structs and classes of the presentation layer to the reflection registry.
 * RegisterTypes is the one entry point: it registers the UI types first, then runs the helpers for
 * audio, rendering, timelines and sprite animation, and last registers the UI animation, UV move,
 * tween and skeleton types itself. The types travel as template arguments, so the headers above
 * must declare each one, and the functions here keep no state.
 */
#include "presentation/types.h"

#include "presentation/audio/audio_manager.h"
#include "presentation/audio/lua_audio_utils.h"
#include "presentation/cameras/scene_camera.h"
#include "presentation/cameras/virtual_camera.h"
#include "presentation/capture/image_blur_tool.h"
#include "presentation/capture/screenshots_manager.h"
#include "presentation/crowd/gpu_skinning.h"
#include "presentation/effects/animator_hooks.h"
#include "presentation/effects/color_space_pass.h"
#include "presentation/effects/scene_effects.h"
#include "presentation/quality/game_perform_switch.h"
#include "presentation/quality/perform_effect_setting.h"
#include "presentation/route/uv_move.h"
#include "presentation/skeleton/bonelace_skeleton.h"
#include "presentation/sprite/animation_2d.h"
#include "presentation/timeline/types.h"
#include "presentation/tween/designer_tweens.h"
#include "presentation/ui_animation/controllers.h"
#include "reflect/registry.h"
#include "ui/types.h"

namespace ostrel::presentation {
namespace {

// A nested type such as AudioManager::AudioModuleDefine is an entry of its own beside its owner.
void RegisterAudio() {
  Register<OstrelAudioSource, OstrelBaseAudioPlayer, Ostrel2DAudioPlayer,
           Ostrel2DOneShotAudioPlayer, Ostrel3DAudioPlayer>();
  Register<BaseAudioModule, Ostrel2DOneShotAudioModule, Ostrel2DAudioModule,
           Ostrel2DMultiAudioModule, Ostrel3DAudioModule>();
  Register<AudioManager, AudioManager::AudioModuleDefine, NivGameAudioManager>();
  Register<AudioUtils, LuaAudioUtils, NivGameAudioUtils>();
}

void RegisterRendering() {
  Register<LevelType, GamePerformSwitch, GamePerformSetting, PerformEffectSetting,
           PerformEffectNodeSetting>();
  Register<IScreenShot, ScreenShotsByOmnirenderManage, ScreenshotsItem, CustomUnloadRender,
           ImageBlurTool, ImageBlurTool::ProgressiveBlurMode>();
  // Two different structs are called InstanceData here, so each is qualified by its owner.
  Register<GPUSkinAndInstancing, GPUSkinAndInstancing::InstanceData, GPUSkinInstanceRenderer,
           GPUSkinInstanceRenderer::InstanceData>();
  Register<SetFog, ShadowPatcherHandler, ResetTailRender, UIGammaLinearCorrectionLitepipePass,
           UILinearGammaCorrectionLitepipePass>();
  Register<Animator_PlayAudio, AnimatorInactiveState, AnimatorInactiveState::ExecuteTime>();
  Register<IKHelperTool, IKHelperHand, IK_Off_Behaviour>();
  Register<VirtualCamera, VirtualCameraController, SceneCamera, SimpleSceneCamera, LensFlare>();
}

// The using directive stays inside this function body, so the short names from sprite cannot clash
// with names used elsewhere in this namespace.
void RegisterSpriteAnimation() {
  using namespace sprite;
  Register<WrapMode, FilpDirection, AnimationClipEventData, ClipData, SpriteClipData, UVClipData,
           UVClipData::UVData, ClipPackage>();
  Register<AnimtionSyncer, MaterialSyncer, RendererSyncer, SpriteRendererSyncer, ImageSyncer,
           RawImageSyncer>();
  Register<Animation2D, AnimationManager, RandomPlayFirstFrameAnim2D>();
}

}  // namespace

void RegisterTypes() {
  ui::RegisterTypes();
  RegisterAudio();
  RegisterRendering();
  RegisterTimelines();
  RegisterSpriteAnimation();
  // Bases come before the classes built on them: UiAnimationBase before the two controllers, and
  // UiAnimationTimerBehaviour before the loop list helper.
  Register<ui_animation::UiAnimationTimerBehaviour, ui_animation::UiAnimationBase,
           ui_animation::UiAnimationBase::HideType, ui_animation::UiTweenkitType,
           ui_animation::UiTweenkitData, ui_animation::UiTweenkitAsset, ui_animation::UiTweenkit,
           ui_animation::UiTweenkitController, ui_animation::UiTimeLineController,
           ui_animation::UiAnimationDirector, ui_animation::UiAnimationDirector::UiAnimationClip,
           ui_animation::UiAnimationHelperForLoopList>();
  Register<UIUVMove, UIUVMerageMove, MoveInfo, UIUVMoveManager, UIUVMoveBridage, TestUV>();
  // UiTweenType and TweenType are separate enums, although UiTween and OstrelTween both call the
  // field that holds them mUiTweenType. UiTweenData and SequenceStruct are the element types of
  // UiAnimation's two vectors.
  Register<UiTweenType, TweenType, UiTween, OstrelTween, UiTweenData, SequenceStruct,
           UiAnimation>();
  Register<BonelaceSkeleton, BonelaceSkeleton::BonelaceSkeletonRenderType>();
}

}  // namespace ostrel::presentation
