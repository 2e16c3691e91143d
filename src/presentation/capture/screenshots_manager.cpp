/*
 * Asks a supplied hook for frame grabs, passes them through ScreenshotsItem holders for blurring
 * or copying, and puts the results on widgets. A request goes from Capture to the hook, whose
 * callback reaches SetRenderValue; that queues the picture in the holder, and the holder's end
 * action runs the completion. One holder keeps the cached picture and two more serve temporary
 * captures. A shown picture passes to CustomUnloadRender on the widget's node. The progressive
 * blur bypasses the holders and works through ImageBlurTool.
 */
#include "presentation/capture/screenshots_manager.h"

#include <algorithm>

#include "engine/canvas/image.h"
#include "engine/render/graphics.h"
#include "lua/handles.h"
#include "presentation/capture/image_blur_tool.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"

namespace ostrel::presentation {
namespace {

using Screenshots = ScreenShotsByOmnirenderManage;
using resources::ResourceManager;

class LuaScreenShot final : public lua::TableAdapter, public IScreenShot {
 public:
  using TableAdapter::TableAdapter;

  void Shot(const Ref<RenderTexture>& texture, TextureAction shotEnd) override {
    table->Invoke("Shot", texture, shotEnd);
  }
  void ShotContainUI(const Ref<RenderTexture>& texture, TextureAction shotEnd) override {
    table->Invoke("ShotContainUI", texture, shotEnd);
  }
  void ShotResult(ScreenshotsItem& item) override { table->Invoke("ShotResult", item); }
};

void Complete(const Screenshots::Completion& completion) {
  if (completion) completion();
}

// At least 1 by 1: Capture shifts a width of 3 right by 2, which gives 0 and becomes 1 here.
Ref<RenderTexture> TakeTexture(int width, int height, RenderTextureFormat format) {
  return RenderTexture::GetTemporary(std::max(width, 1), std::max(height, 1), 0, format);
}

/// The widget's node owns the picture from here on.
void Show(const Weak<RawImage>& widget, const Ref<RenderTexture>& picture) {
  if (!widget) return RenderTexture::ReleaseTemporary(picture);
  if (!picture) return;
  // The widget changes first, so that SetRender finds the former texture no longer shown and can
  // release it at once.
  widget->SetTexture(picture);
  widget->GetOrAddComponent<CustomUnloadRender>()->SetRender(picture);
}

// Reuses the component behind the caller's own handle, and makes a child node with a new one when
// that handle is empty or its target has gone.
template <class T>
Weak<T> OnChildNode(Weak<T>& component, std::string_view name, const Component& parent) {
  if (!component) component = StageNode::Create(name, *parent.GetTransform())->AddComponent<T>();
  return component;
}

// Made from the shader on first use and kept afterwards. Null as long as there is no shader, so
// the blit then gets no material.
Material* MaterialOf(Ref<Material>& material, const Ref<Shader>& shader) {
  if (!material && shader) material = New<Material>(shader);
  return material ? material.Get() : nullptr;
}

}  // namespace

void IScreenShot::Describe(TypeBuilder<IScreenShot>& type) {
  type.AdaptedBy<LuaScreenShot>()
      .Method("Shot", &IScreenShot::Shot)
      .Method("ShotContainUI", &IScreenShot::ShotContainUI)
      .Method("ShotResult", &IScreenShot::ShotResult);
}

void Screenshots::Init() {
  LoadBlurShader("UI/UI_BlurHorizontal", &Screenshots::horizontalShader);
  LoadBlurShader("UI/UI_BlurVertical", &Screenshots::verticalShader);
}

// The member pointer tells which shader field to fill. Outside bundle mode it is filled before
// returning; otherwise the callback fills it, and until then blurs run without that material.
void Screenshots::LoadBlurShader(const std::string& name, Ref<Shader> Screenshots::* shader) {
  if (!ResourceManager::IS_BUNDLE) {
    this->*shader = Shader::Find(name);
    return;
  }
  const auto store = [self = Weak(this), name, shader](const Ref<StageObject>& asset,
                                                       const std::string& bundlePath) {
    if (!self) return;
    // A game that ships none of its own gets the built-in one.
    self.Get()->*shader = asset ? Cast<Shader>(asset) : Shader::Find(name);
    if (asset) ResourceManager::Instance().AddRefCount(bundlePath, "");
  };
  ResourceManager::Instance().LoadObject("Shader/" + name, store, true);
}

void Screenshots::Destroy() {
  if (cacheCapture) cacheCapture->Del();
  cacheCapture.Reset();
  Clear();
}

void Screenshots::Clear() {
  if (imageBlurTool) imageBlurTool->Clear();
  // With the handle empty, the next progressive blur makes a tool on a new child node.
  imageBlurTool.Reset();
}

// cantainUi counts only for temporary captures. Those with and without UI have separate holders,
// so neither replaces the other's picture.
Weak<ScreenshotsItem> Screenshots::GetOrCreateScerrnShotItem(bool isTemp, bool cantainUi) {
  if (isTemp && cantainUi) return OnChildNode(tempUiCapture, "TempUiCapture", *this);
  if (isTemp) return OnChildNode(tempCapture, "TempCapture", *this);
  if (!cacheCapture) cacheCapture = GetOrAddComponent<ScreenshotsItem>();
  return cacheCapture;
}

void Screenshots::Capture(int width, int height, Completion completion, bool blur, bool containUI,
                          ScreenshotsItem& item) {
  const Ref<IScreenShot> hook = ScreenShotMethod;
  if (!hook) return Complete(completion);
  const auto texture = TakeTexture(width >> 2, height >> 2, RenderTextureFormat::Default);
  // The hook may answer late, so the callback holds weak handles. If either target has gone, the
  // texture is released and the completion does not run.
  const TextureAction done = [self = Weak(this), item = Weak(&item), blur,
                              completion](const Ref<RenderTexture>& rt) {
    if (!self || !item) return RenderTexture::ReleaseTemporary(rt);
    self->SetRenderValue(rt, *item, blur, completion);
  };
  containUI ? hook->ShotContainUI(texture, done) : hook->Shot(texture, done);
}

void Screenshots::SetRenderValue(const Ref<RenderTexture>& rt, ScreenshotsItem& item, bool blur,
                                 Completion completion) {
  item.Init(rt);
  // Set before Process, which copies the end action into the queued work.
  item.SetAction([completion](const Ref<RenderTexture>&) { Complete(completion); }, {});
  item.Process(blur);
  if (const Ref<IScreenShot> hook = ScreenShotMethod) hook->ShotResult(item);
}

void Screenshots::CacheCapture(int width, int height, Completion completion) {
  // This call also sets cacheCapture, which is dereferenced below.
  GetOrCreateScerrnShotItem(false, false)->DelIfFinished();
  Capture(width, height, std::move(completion), true, false, *cacheCapture);
}

void Screenshots::SetRawImageByCacheCaptured(int width, int height, const Weak<RawImage>& rawImage,
                                             Completion completion) {
  if (!rawImage) return Complete(completion);
  const Weak<ScreenshotsItem> cache = GetOrCreateScerrnShotItem(false, false);
  // Serves both ways: run at once with a cached picture, or as the completion of a new capture.
  // Without a hook Capture runs it straight away; GetCopyTexture then gives nothing and Show
  // leaves the widget as it is.
  const auto show = [=] {
    Show(rawImage, cache->GetCopyTexture());
    Complete(completion);
  };
  cache->Get() ? show() : Capture(width, height, show, true, false, *cache);
}

void Screenshots::SetRawImageByTempCaptured(int width, int height, bool blur,
                                            const Weak<RawImage>& rawImage, Completion completion) {
  CaptureOntoWidget(width, height, blur, false, rawImage, std::move(completion));
}

void Screenshots::SetRawImageByTempCapturedUI(int width, int height, bool blur,
                                              const Weak<RawImage>& rawImage,
                                              Completion completion) {
  CaptureOntoWidget(width, height, blur, true, rawImage, std::move(completion));
}

void Screenshots::CaptureOntoWidget(int width, int height, bool blur, bool containUI,
                                    const Weak<RawImage>& rawImage, Completion completion) {
  // The hook is checked here too, since Capture without one would run handOver at once and take a
  // picture that the holder may still be waiting to process.
  if (!rawImage || !ScreenShotMethod) return Complete(completion);
  const Weak<ScreenshotsItem> holder = GetOrCreateScerrnShotItem(true, containUI);
  const auto handOver = [=] {
    const Ref<RenderTexture> picture = holder->Get();
    // The holder has to let go before the widget takes over, or its next Init would release a
    // texture that is being shown.
    holder->Clear();
    Show(rawImage, picture);
    Complete(completion);
  };
  Capture(width, height, handOver, blur, containUI, *holder);
}

void Screenshots::BlurRawImageUIProgressive(int width, int height, const Weak<RawImage>& rawImage,
                                            Completion completion, int blurCount,
                                            float blurDuration) {
  const Ref<IScreenShot> hook = ScreenShotMethod;
  if (!rawImage || !hook) return Complete(completion);
  const auto texture = TakeTexture(width, height, RenderTextureFormat::ARGBHalf);
  // The widget's node owns the texture from before the grab, so it is given back even if the
  // widget dies while the hook works. A texture owned before stays retired as long as the widget
  // shows it.
  rawImage->GetOrAddComponent<CustomUnloadRender>()->SetRender(texture);
  const Weak<ImageBlurTool> tool = OnChildNode(imageBlurTool, "UIImageBlurTool", *this);
  tool->UIBackgroundMaterail = rawImage->GetMaterial();

  hook->ShotContainUI(texture, [=](const Ref<RenderTexture>& rt) {
    // A widget that has gone meanwhile has given the texture back.
    if (!tool || !rawImage) return Complete(completion);
    // Until the tool calls this, the widget keeps its old picture.
    const auto began = [=] {
      if (rawImage) rawImage->SetTexture(rt);
      Complete(completion);
    };
    const ImageBlurTool::Action clear = Bind(tool.Get(), &ImageBlurTool::Clear);
    tool->SetAction(began, clear, clear, {});
    tool->BlurProgressive(rt, blurCount, blurDuration);
  });
}

void Screenshots::Blur(RenderTexture& picture, RenderTexture& scratch, int passes) {
  // Instance() is dereferenced next, so the singleton has to exist by then.
  InitSingleton(true);
  Screenshots& self = *Instance();
  // Each pass goes to the scratch texture and back, so the result ends in the picture whatever the
  // count: 5 passes make 10 blits. With 0 passes nothing changes.
  for (int pass = 0; pass < passes; ++pass) {
    Graphics::Blit(picture, scratch, MaterialOf(self.horizontalMaterial, self.horizontalShader));
    Graphics::Blit(scratch, picture, MaterialOf(self.verticalMaterial, self.verticalShader));
  }
}

void Screenshots::Describe(TypeBuilder<Screenshots>& type) {
  // Registered under the same name as the full method, for calls that leave out the blur flag;
  // these get a blurred picture.
  const auto showBlurred = [](Screenshots& self, int width, int height,
                              const Weak<RawImage>& rawImage, Completion completion) {
    self.SetRawImageByTempCaptured(width, height, true, rawImage, std::move(completion));
  };
  DescribeSingleton(type);
  type.Method("CacheCapture", &Screenshots::CacheCapture).Defaults(nullptr);
  type.Method("SetRawImageByCacheCaptured", &Screenshots::SetRawImageByCacheCaptured)
      .Defaults(nullptr);
  type.Method("SetRawImageByTempCaptured", showBlurred).Defaults(nullptr);
  type.Method("SetRawImageByTempCaptured", &Screenshots::SetRawImageByTempCaptured)
      .Defaults(nullptr);
  type.Method("SetRawImageByTempCapturedUI", &Screenshots::SetRawImageByTempCapturedUI)
      .Defaults(nullptr);
  type.Field("mBlurEffect", &Screenshots::mBlurEffect)
      .Method("SetSceenShot", &Screenshots::SetSceenShot)
      .Method("Capture", &Screenshots::Capture)
      .Method("BlurRawImageUIProgressive", &Screenshots::BlurRawImageUIProgressive)
      .Method("Clear", &Screenshots::Clear)
      .Method("GetOrCreateScerrnShotItem", &Screenshots::GetOrCreateScerrnShotItem);
}

}  // namespace ostrel::presentation
