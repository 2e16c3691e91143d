/*
 * Blurs a render texture in place by repeated passes through a temporary scratch texture.
 * BlurProgressive only records the request, and Update then begins, steps and ends it;
 * BlurImmediately begins and ends within the call. A held m_OriginalRT marks the request as open:
 * Update idles without it, and BlurEnd and Clear let it go. Separately, the static loaders keep
 * one shared material, with a reference on its shader's bundle until UnloadMaterial.
 */
#include "presentation/capture/image_blur_tool.h"

#include <algorithm>

#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "presentation/capture/screenshots_manager.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"

namespace ostrel::presentation {
namespace {

using resources::ResourceManager;

// A huge count or a tiny interval must not stall the frame. The progress counts them all.
constexpr int kMostPassesAtOnce = 100;

void Call(ImageBlurTool::Action action) {
  if (action) action();
}

}  // namespace

void ImageBlurTool::SetAction(Action beganAction, Action endAction, Action failedAction,
                              Action updateAction) {
  mBeganAction = std::move(beganAction);
  mEndAction = std::move(endAction);
  mFailedAction = std::move(failedAction);
  mUpdateAction = std::move(updateAction);
}

bool ImageBlurTool::TakeSource(const Ref<RenderTexture>& rt) {
  // A null texture is refused before anything changes, so a blur already under way goes on.
  if (!rt) {
    Console::LogError("ImageBlurTool: origin render texture is null.");
    return false;
  }
  m_OriginalRT = rt;
  return true;
}

void ImageBlurTool::BlurProgressive(const Ref<RenderTexture>& rt, int blurCount,
                                    float blurDuration) {
  if (!TakeSource(rt)) return;
  mUseProgressiveBlur = true;
  // At least 1, since the interval here and the fade in RunPasses divide by it.
  mBlurCount = std::max(blurCount, 1);
  mBlurDuration = blurDuration;
  mBlurInterval = blurDuration / mBlurCount;
  // A count of 0 tells Update that this blur has yet to begin. If another was under way, BlurBegan
  // releases its scratch texture.
  mCurrentBlurCount = 0;
  mCurrentBlurDuration = 0;
}

void ImageBlurTool::BlurImmediately(const Ref<RenderTexture>& rt, int blurCount) {
  if (!TakeSource(rt)) return;
  mUseProgressiveBlur = false;
  BlurBegan(blurCount, 1);
  BlurEnd();
}

void ImageBlurTool::Update() {
  if (!m_OriginalRT || !mUseProgressiveBlur) return;
  if (mCurrentBlurCount == 0) {
    // With a duration, the first update makes one pass and the stepping starts in the next.
    // Without one, all passes run here and control falls through to the end below.
    if (mBlurDuration > 0) return BlurBegan(1, 1);
    BlurBegan(mBlurCount, mBlurCount);
    // The began action may have called BlurProgressive, which sets the count back to 0. That new
    // blur must begin in the next update, with a scratch texture of its own size.
    const bool hasStartedOver = mCurrentBlurCount == 0;
    if (hasStartedOver) return;
  }
  // The end comes in an update after the one that reached the count: with a duration and a count
  // of 1, the first update blurs and the second ends.
  if (mCurrentBlurCount < mBlurCount) return BlurOnce();
  BlurEnd();
  mUseProgressiveBlur = false;
}

void ImageBlurTool::BlurBegan(int passes, int count) {
  // Set ahead of RunPasses, which works out the fade from it.
  mCurrentBlurCount = count;
  mCurrentBlurDuration = 0;
  ReleaseScratch();
  mTempRT = RenderTexture::GetTemporary(m_OriginalRT->GetWidth(), m_OriginalRT->GetHeight(), 0,
                                        RenderTextureFormat::ARGBHalf);
  RunPasses(passes);
  Call(mBeganAction);
}

void ImageBlurTool::BlurOnce() {
  mCurrentBlurDuration += Time::DeltaTime();
  if (mCurrentBlurDuration < mBlurInterval) return;
  // A slow frame catches up with several passes: at an interval of 0.1, 0.25 seconds give 2
  // passes, and the remaining 0.05 is carried over.
  const int passes = Truncate<int>(mCurrentBlurDuration / mBlurInterval);
  // Added as doubles because a tiny interval can make the passes so many that an int sum would
  // overflow.
  mCurrentBlurCount = Truncate<int>(static_cast<double>(mCurrentBlurCount) + passes);
  mCurrentBlurDuration -= mBlurInterval * passes;
  RunPasses(passes);
  Call(mUpdateAction);
}

void ImageBlurTool::RunPasses(int passes) {
  if (UIBackgroundMaterail) {
    // The material is optional and only shows the progress: 2 of 5 gives 0.4.
    UIBackgroundMaterail->SetFloat("_Fade", static_cast<float>(mCurrentBlurCount) / mBlurCount);
  }
  ScreenShotsByOmnirenderManage::Blur(*m_OriginalRT, *mTempRT, std::min(passes, kMostPassesAtOnce));
}

void ImageBlurTool::BlurEnd() {
  ReleaseScratch();
  Call(mEndAction);
  m_OriginalRT.Reset();
}

void ImageBlurTool::Clear() {
  // Without the source Update does nothing, so the progress fields can stay as they are; the next
  // BlurProgressive resets them.
  m_OriginalRT.Reset();
  ReleaseScratch();
}

void ImageBlurTool::ReleaseScratch() {
  RenderTexture::ReleaseTemporary(std::exchange(mTempRT, nullptr));
}

bool ImageBlurTool::IsAnyBlurring(const RenderTexture& texture) {
  // A texture counts from the moment BlurProgressive takes it, before its first pass.
  return std::ranges::any_of(
      StageNode::FindAllAnywhere(TypeOf<ImageBlurTool>()),
      [&](Component* tool) { return static_cast<ImageBlurTool*>(tool)->m_OriginalRT == &texture; });
}

void ImageBlurTool::LoadMaterail(Callback<void(bool, const Ref<Material>&)> onLoaded) {
  Load(IMAGE_BLUR_SHADER_PATH, std::move(onLoaded));
}

void ImageBlurTool::LoadMaterial() { Load(IMAGE_BLUR_SHADER_NAME, {}); }

void ImageBlurTool::Load(const char* nameInMessage,
                         Callback<void(bool, const Ref<Material>&)> onLoaded) {
  // Captured by value, since a load may finish after this call has returned. The name is kept as a
  // bare pointer, so it must outlive the load, as the two constants do.
  const auto finish = [=](const Ref<StageObject>& asset, const std::string& bundlePath) {
    const Ref<Shader> shader = Cast<Shader>(asset);
    // When two loads overlap, the later one to finish uses the material already made and takes no
    // second reference.
    if (!ImageBlurMaterial && shader) {
      ImageBlurMaterial = New<Material>(shader);
      shaderBundle_ = bundlePath;
      if (!bundlePath.empty()) ResourceManager::Instance().AddRefCount(bundlePath, "");
    }
    const Ref<Material> material = ImageBlurMaterial ? ImageBlurMaterial : nullptr;
    if (!material) {
      Console::LogError(std::string("ImageBlurTool: failed to load shader ") + nameInMessage);
    }
    if (onLoaded) onLoaded(static_cast<bool>(material), material);
  };
  // The callback then runs before the loader returns. The null asset does no harm, because finish
  // falls back on the existing material.
  if (ImageBlurMaterial) return finish(nullptr, {});
  // Found by name, the shader has no bundle path, so no reference is taken.
  if (!ResourceManager::IS_BUNDLE) return finish(Shader::Find(IMAGE_BLUR_SHADER_NAME), {});
  ResourceManager::Instance().LoadObject(IMAGE_BLUR_SHADER_PATH, finish, true);
}

void ImageBlurTool::UnloadMaterial() {
  StageObject::Destroy(std::exchange(ImageBlurMaterial, nullptr));
  if (shaderBundle_.empty()) return;
  // Balances the AddRefCount in Load. Emptying the path keeps a second unload from giving the
  // reference back twice.
  ResourceManager::Instance().ReduceRefCount(std::exchange(shaderBundle_, {}), "");
}

void ImageBlurTool::Describe(TypeBuilder<ImageBlurTool>& type) {
  using T = ImageBlurTool;
  type.Field("mBeganAction", &T::mBeganAction).Private();
  type.Field("mUpdateAction", &T::mUpdateAction).Private();
  type.Field("mEndAction", &T::mEndAction).Private();
  type.Field("mFailedAction", &T::mFailedAction).Private();
  type.Constant("IMAGE_BLUR_SHADER_PATH", IMAGE_BLUR_SHADER_PATH)
      .Constant("IMAGE_BLUR_SHADER_NAME", IMAGE_BLUR_SHADER_NAME)
      .StaticField("ImageBlurMaterial", &ImageBlurMaterial)
      .Field("UIBackgroundMaterail", &T::UIBackgroundMaterail)
      .Field("mProgressiveBlurMode", &T::mProgressiveBlurMode)
      .Method("SetAction", &T::SetAction)
      .Method("BlurProgressive", &T::BlurProgressive)
      .Method("BlurImmediately", &T::BlurImmediately)
      .Method("Clear", &T::Clear)
      .StaticMethod("LoadMaterail", &LoadMaterail)
      .StaticMethod("LoadMaterial", &LoadMaterial)
      .StaticMethod("UnloadMaterial", &UnloadMaterial);
}

}  // namespace ostrel::presentation
