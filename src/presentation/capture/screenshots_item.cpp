/*
 * Processes captured pictures one frame after they are queued, and releases render textures once
 * nothing shows or blurs them. Process queues the present picture under a ticket; Finish finds it
 * by that ticket, makes it current again, then blurs or copies it. Init spares queued pictures, so
 * captures can overlap. CustomUnloadRender works apart from this and parks replaced textures in
 * one list for all its instances.
 */
#include "presentation/capture/screenshots_item.h"

#include <algorithm>

#include "engine/canvas/image.h"
#include "engine/render/graphics.h"
#include "engine/scene/frame.h"
#include "presentation/capture/image_blur_tool.h"
#include "presentation/capture/screenshots_manager.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {
namespace {

constexpr int kBlurPasses = 5;

/// A texture that its owner has let go of while it may still be shown or blurred.
struct Retired {
  Ref<RenderTexture> texture;
  Weak<RawImage> widget;
};

std::vector<Retired>& RetiredTextures() {
  static std::vector<Retired> textures;
  return textures;
}

// A retired texture that is still in use stays listed for a later call. A widget that is gone
// counts as not showing it.
void ReleaseUnusedTextures() {
  std::erase_if(RetiredTextures(), [](const Retired& retired) {
    const bool isShown = retired.widget && retired.widget->GetTexture() == retired.texture;
    if (isShown || ImageBlurTool::IsAnyBlurring(*retired.texture)) return false;
    RenderTexture::ReleaseTemporary(retired.texture);
    return true;
  });
}

}  // namespace

void ScreenshotsItem::Init(const Ref<RenderTexture>& r) {
  // DelIfFinished works on mRender, so it has to run before the assignment.
  if (r != mRender) DelIfFinished();
  mRender = r;
  if (r) r->filterMode = FilterMode::Bilinear;
}

void ScreenshotsItem::SetAction(TextureAction endBack, TextureAction updateBack) {
  mEndBack = std::move(endBack);
  mUpdateBack = std::move(updateBack);
}

void ScreenshotsItem::Process(bool blur) {
  waiting_.push_back({++lastTicket_, mRender});
  StartFrameloop(Finish(lastTicket_, blur, mEndBack));
}

// Example: picture A waits under ticket 1 when B arrives with ticket 2. Finish(1) makes A current
// while B stays queued; Finish(2) then calls Init(B), which releases A unless the end action has
// taken it with Clear.
Frameloop ScreenshotsItem::Finish(int ticket, bool blur, TextureAction endBack) {
  co_await NextFrame();
  const auto entry = std::ranges::find(waiting_, ticket, &Waiting::ticket);
  if (entry == waiting_.end()) co_return;
  const Ref<RenderTexture> picture = entry->picture;
  // Erased before Init and the end action, which can change waiting_ and so invalidate the
  // iterator.
  waiting_.erase(entry);
  if (!picture) co_return;

  Init(picture);
  mEndBack = endBack;
  blur ? Blur() : SimpleBlit();
}

void ScreenshotsItem::Blur() {
  const auto scratch = RenderTexture::GetTemporary(mRender->GetWidth(), mRender->GetHeight());
  ScreenShotsByOmnirenderManage::Blur(*mRender, *scratch, kBlurPasses);
  RenderTexture::ReleaseTemporary(scratch);
  if (auto endBack = mEndBack) endBack(Get());
}

Ref<RenderTexture> ScreenshotsItem::GetCopyTexture() const {
  if (!mRender) return nullptr;
  auto copy = RenderTexture::GetTemporary(mRender->GetWidth(), mRender->GetHeight(), 1);
  Graphics::Blit(*mRender, *copy);
  return copy;
}

void ScreenshotsItem::SimpleBlit() {
  // Del resets mRender, so the copy is made first.
  const Ref<RenderTexture> copy = GetCopyTexture();
  if (!copy) return;
  Del();
  mRender = copy;
  if (auto endBack = mEndBack) endBack(copy);
}

void ScreenshotsItem::Clear() {
  std::erase_if(waiting_, [this](const Waiting& entry) { return entry.picture == mRender; });
  mRender.Reset();
}

void ScreenshotsItem::Del() {
  RenderTexture::ReleaseTemporary(mRender);
  Clear();
}

void ScreenshotsItem::DelIfFinished() {
  const auto isHeld = [this](const Waiting& entry) { return entry.picture == mRender; };
  if (std::ranges::none_of(waiting_, isHeld)) Del();
}

void ScreenshotsItem::OnDestroy() {
  Del();
  // Del took only the current picture; the others still queued are released here.
  for (const Waiting& entry : std::exchange(waiting_, {})) {
    RenderTexture::ReleaseTemporary(entry.picture);
  }
}

void ScreenshotsItem::Describe(TypeBuilder<ScreenshotsItem>& type) {
  type.Field("mEndBack", &ScreenshotsItem::mEndBack).Private();
  type.Field("mUpdateBack", &ScreenshotsItem::mUpdateBack).Private();
  type.Method("SetAction", &ScreenshotsItem::SetAction).Defaults(nullptr);
  type.Method("Init", &ScreenshotsItem::Init)
      .Method("Get", &ScreenshotsItem::Get)
      .Method("GetCopyTexture", &ScreenshotsItem::GetCopyTexture)
      .Method("SimpleBlit", &ScreenshotsItem::SimpleBlit)
      .Method("Clear", &ScreenshotsItem::Clear)
      .Method("Del", &ScreenshotsItem::Del);
}

void CustomUnloadRender::SetRender(const Ref<RenderTexture>& render) {
  const Ref<RenderTexture> before = std::exchange(mRender, render);
  // A texture that is taken up again leaves the list, or it would be released while this component
  // owns it.
  std::erase_if(RetiredTextures(), [&](const Retired& entry) { return entry.texture == render; });
  if (!before || before == render) return;
  // On a doomed node no widget is recorded, so one that still refers to the texture does not hold
  // back its release.
  RetiredTextures().push_back({before, GetNode()->IsDoomed() ? nullptr : GetComponent<RawImage>()});
  ReleaseUnusedTextures();
  // A caller may change the widget's texture only after this method, so the list is gone through
  // again later.
  Frame::AddStep(Phase::EndOfFrame, &ReleaseUnusedTextures);
}

void CustomUnloadRender::Describe(TypeBuilder<CustomUnloadRender>& type) {
  type.Property("Render", &CustomUnloadRender::GetRender, &CustomUnloadRender::SetRender);
}

}  // namespace ostrel::presentation
