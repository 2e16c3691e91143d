#pragma once

#include "core/singletons/stage_singleton.h"
#include "presentation/capture/screenshots_item.h"

namespace ostrel::engine {
class Material;
class RawImage;
class Shader;
}  // namespace ostrel::engine

namespace ostrel::presentation {

class ImageBlurTool;

/// The frame-grab hook, which the game supplies; Graphics::DrawFrame does the drawing for it.
class IScreenShot {
  OSTREL_INTERFACE(IScreenShot, "")

 public:
  /// Calls `shotEnd` once, with a texture that holds the frame and that the callee may release.
  virtual void Shot(const Ref<RenderTexture>& texture, TextureAction shotEnd) = 0;
  virtual void ShotContainUI(const Ref<RenderTexture>& texture, TextureAction shotEnd) = 0;
  /// The item holds the picture now, and will process it in the next frame.
  virtual void ShotResult(ScreenshotsItem& item) = 0;
};

/// Takes pictures of the frame, blurs them and puts them on widgets. Without a hook, or without a
/// widget, a request completes at once and changes nothing.
class ScreenShotsByOmnirenderManage final : public StageSingleton<ScreenShotsByOmnirenderManage> {
  OSTREL_CLASS(ScreenShotsByOmnirenderManage, StageSingleton<ScreenShotsByOmnirenderManage>, "")

 public:
  using Completion = Callback<void()>;

  /// Authored, and not used.
  Ref<Shader> mBlurEffect;

  void Init() override;
  void Destroy() override;
  void ResetData() override {}
  /// Stops a progressive blur.
  void Clear();

  void SetSceenShot(Ref<IScreenShot> hook) { ScreenShotMethod = std::move(hook); }
  Weak<ScreenshotsItem> GetOrCreateScerrnShotItem(bool isTemp, bool cantainUi);

  // These take the picture at a quarter of each side, and complete in the next frame.
  void Capture(int width, int height, Completion completion, bool blur, bool containUI,
               ScreenshotsItem& item);
  /// Replaces the cached picture, which is blurred and has no UI.
  void CacheCapture(int width, int height, Completion completion);
  /// Shows a copy of the cached picture; at once if there is one.
  void SetRawImageByCacheCaptured(int width, int height, const Weak<RawImage>& rawImage,
                                  Completion completion);
  void SetRawImageByTempCaptured(int width, int height, bool blur, const Weak<RawImage>& rawImage,
                                 Completion completion);
  void SetRawImageByTempCapturedUI(int width, int height, bool blur, const Weak<RawImage>& rawImage,
                                   Completion completion);

  /// At full size and with UI. It completes when the widget shows the first pass.
  void BlurRawImageUIProgressive(int width, int height, const Weak<RawImage>& rawImage,
                                 Completion completion, int blurCount, float blurDuration);

  /// Runs that many horizontal and vertical passes over the picture, by way of the scratch texture.
  static void Blur(RenderTexture& picture, RenderTexture& scratch, int passes);

 private:
  void LoadBlurShader(const std::string& name, Ref<Shader> ScreenShotsByOmnirenderManage::* shader);
  void SetRenderValue(const Ref<RenderTexture>& rt, ScreenshotsItem& item, bool blur,
                      Completion completion);
  void CaptureOntoWidget(int width, int height, bool blur, bool containUI,
                         const Weak<RawImage>& rawImage, Completion completion);

  Weak<ScreenshotsItem> cacheCapture;
  Weak<ScreenshotsItem> tempCapture;
  Weak<ScreenshotsItem> tempUiCapture;
  Ref<IScreenShot> ScreenShotMethod;
  Weak<ImageBlurTool> imageBlurTool;
  Ref<Shader> horizontalShader;
  Ref<Shader> verticalShader;
  Ref<Material> horizontalMaterial;
  Ref<Material> verticalMaterial;
};

}  // namespace ostrel::presentation
