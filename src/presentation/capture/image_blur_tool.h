#pragma once

#include <string>

#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/scene/behaviour.h"

namespace ostrel::presentation {

/// Blurs a texture in place, at once or a little more in each frame.
class ImageBlurTool final : public Behaviour {
  OSTREL_CLASS(ImageBlurTool, Behaviour, "")

 public:
  using Action = Callback<void()>;

  enum class ProgressiveBlurMode {
    LINEAR_SPEEDUP = 1,
    LINEAR_SLOWDOWN,
    LINEAR_SPEEDUP_AND_SLOWDOWN,
  };
  OSTREL_NESTED_ENUM(ProgressiveBlurMode, "ImageBlurTool", LINEAR_SPEEDUP, LINEAR_SLOWDOWN,
                     LINEAR_SPEEDUP_AND_SLOWDOWN)

  static constexpr const char* IMAGE_BLUR_SHADER_PATH = "Shader/UI/UI_ImageBlur";
  static constexpr const char* IMAGE_BLUR_SHADER_NAME = "UI/UI_ImageBlur";
  /// For widgets that show a progressive blur; see the loaders.
  static inline Ref<Material> ImageBlurMaterial;

  /// Gets the progress, up to 1, as "_Fade".
  Ref<Material> UIBackgroundMaterail;
  /// The stepping is linear whatever this says.
  ProgressiveBlurMode mProgressiveBlurMode = ProgressiveBlurMode::LINEAR_SLOWDOWN;

  /// The failed action is never called.
  void SetAction(Action beganAction, Action endAction, Action failedAction, Action updateAction);
  /// From the next update on. With a duration of 0 or less, that update does it all.
  void BlurProgressive(const Ref<RenderTexture>& rt, int blurCount, float blurDuration);
  void BlurImmediately(const Ref<RenderTexture>& rt, int blurCount);
  /// Stops, without the end action.
  void Clear();

  static bool IsAnyBlurring(const RenderTexture& texture);

  // These make the shared material where there is none.
  static void LoadMaterail(Callback<void(bool isLoaded, const Ref<Material>&)> onLoaded);
  static void LoadMaterial();
  static void UnloadMaterial();

 protected:
  void Update() override;
  void OnDestroy() override { Clear(); }

 private:
  bool TakeSource(const Ref<RenderTexture>& rt);
  void BlurBegan(int passes, int count);
  void BlurOnce();
  void BlurEnd();
  void RunPasses(int passes);
  void ReleaseScratch();
  static void Load(const char* nameInMessage, Callback<void(bool, const Ref<Material>&)> onLoaded);

  bool mUseProgressiveBlur = false;
  int mBlurCount = 1;
  float mBlurDuration = 0;
  float mBlurInterval = 0;
  int mCurrentBlurCount = 0;
  float mCurrentBlurDuration = 0;
  /// Its owner's to release.
  Ref<RenderTexture> m_OriginalRT;
  Ref<RenderTexture> mTempRT;
  Action mBeganAction;
  Action mUpdateAction;
  Action mEndAction;
  Action mFailedAction;
  /// The bundle that the shared material's shader keeps a reference on.
  static inline std::string shaderBundle_;
};

}  // namespace ostrel::presentation
