/*
 * Sizes, places and refreshes UI nodes around the engine's own layout. The fitter first lets the
 * engine size the node, then compares each child's step with the one remembered from its last pass
 * and shifts the node by what changed in front of the view. The two rebuilders force layout at
 * once, one up the chain of parents and one over a given list. The follower projects a scene point
 * through one camera to the screen and through another onto the UI.
 */
#include "ui/layout/layout_helpers.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "base/number.h"
#include "core/log/log.h"
#include "core/scene/node_extensions.h"
#include "engine/canvas/layout_group.h"
#include "engine/canvas/rect_utility.h"
#include "engine/render/camera.h"
#include "engine/scene/game_time.h"
#include "host/launcher.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {

namespace {

float Along(Vector2 value, int axis) { return axis == 0 ? value.x : value.y; }

}  // namespace

// OstrelContentSizeFitter

const Weak<RectTransform>& OstrelContentSizeFitter::Rect() {
  if (!m_Rect) m_Rect = GetRectTransform();
  return m_Rect;
}

Weak<RectTransform> OstrelContentSizeFitter::GetViewport() const {
  if (mViewport) return mViewport;
  // Looked up at each call, so a change of parent is followed; a node without a parent gives none.
  const Weak<Transform> parent = GetTransform()->GetParent();
  return parent ? parent->GetNode()->GetRectTransform() : nullptr;
}

float OstrelContentSizeFitter::GetSize(const RectTransform& rect, int axis, FitMode fitMode) {
  // Any mode other than `MinSize`, `Unconstrained` included, yields the preferred size.
  return fitMode == FitMode::MinSize ? Layout::GetMinSize(rect, axis)
                                     : Layout::GetPreferredSize(rect, axis);
}

Vector2 OstrelContentSizeFitter::GetInterceptRange(const RectTransform& rect1,
                                                   const RectTransform& rect2, int axis) {
  const float p = Along(rect1.GetAnchoredPosition(), axis);
  const float a = Along(rect2.GetRect().Size(), axis);
  // The second end lies one viewport further in the direction of the scroll. With p = 100 and a
  // viewport of 400 the result is (-100, -500); with p = -100 it is (100, 500).
  return {-p, p == 0 ? -a : -(p + a * (p > 0 ? 1.0f : -1.0f))};
}

bool OstrelContentSizeFitter::InViewRange(Vector2 viewSize, float pos, float size) {
  // Signs are dropped because children may be laid out towards negative positions. For a range of
  // (100, 500) and a size of 80, a child at -30 is in view as 30 > 20, while one at -20 is out.
  return std::abs(pos) > std::abs(viewSize.x) - size && std::abs(pos) < std::abs(viewSize.y);
}

void OstrelContentSizeFitter::HandleSelfFittingAlongAxis(int axis) {
  if (!mAdaptive) return BaseHandleSelfFittingAlongAxis(axis);
  // Both axes share `mSizeList`, so a pass over an unconstrained axis must not replace it.
  if (GetFit(axis) == FitMode::Unconstrained) return;
  BaseHandleSelfFittingAlongAxis(axis);
  OnAdaptiveHandleSelfFittingAlongAxis(axis);
}

// Worked example on the y axis: the node is at 250 and three children have steps of 100. The first
// grows to 150, so the shift is 150 - 100 = 50 and the node goes to 300, leaving the later
// children where they were on screen.
void OstrelContentSizeFitter::OnAdaptiveHandleSelfFittingAlongAxis(int axis) {
  RectTransform& rect = *Rect();
  const Weak<LinearLayoutGroup> group = GetComponent<LinearLayoutGroup>();
  const float spacing = group ? group->GetSpacing() : 0;
  const float front = std::abs(Along(rect.GetAnchoredPosition(), axis));

  const auto remembered = [this](const RectTransform* child) {
    return std::ranges::find_if(mSizeList,
                                [child](const auto& entry) { return entry.first.Get() == child; });
  };
  float pos = 0;
  float shift = 0;
  std::vector<std::pair<Weak<RectTransform>, Vector3>> sizes;
  for (int i = 0; i < rect.GetChildCount(); ++i) {
    const Weak<Transform> child = rect.GetChild(i);
    const Weak<RectTransform> childRect = child->GetNode()->GetRectTransform();
    if (!childRect || !child->GetNode()->GetActiveSelf()) continue;
    const float step = GetSize(*childRect, axis, GetFit(axis)) + spacing;
    // A child counts as in front when its start is, even if its end reaches into the view. At
    // position 0 no child is in front, so growth there does not move the node.
    const bool inFront = pos < front;
    if (inFront) {
      const auto before = remembered(childRect.Get());
      // A child not seen in the last pass is new and counts with its whole step.
      shift += before != mSizeList.end() ? step - before->second.x : step;
    }
    sizes.emplace_back(childRect, Vector3{step, inFront ? 1.0f : 0.0f, 0});
    pos += step;
  }
  // Must run before `mSizeList` is replaced: the old entries are the one record of how much room a
  // vanished child took and whether it lay in front.
  for (const auto& [child, entry] : mSizeList) {
    const bool gone = !child || !child->GetNode()->GetActiveSelf();
    if (gone && entry.y == 1) shift -= entry.x;
  }
  mSizeList = std::move(sizes);
  Vector2 position = rect.GetAnchoredPosition();
  (axis == 0 ? position.x : position.y) += shift;
  rect.SetAnchoredPosition(position);
}

void OstrelContentSizeFitter::OnLog(int axis, bool isWarring) {
  RectTransform& rect = *Rect();
  const Weak<RectTransform> viewport = GetViewport();
  // Without a viewport the range is (0, 0), and every child is then logged as out of view.
  const Vector2 range = viewport ? GetInterceptRange(rect, *viewport, axis) : Vector2{};
  std::string text = fmt::format("Time: {0}", RealText(Time::Now()));
  text += "\n\tPath: " + core::ComponentExtensions::GetHierarchyPath(*this);
  text += fmt::format("\n\tRoot: (Pos: {0}, Size: {1})",
                      RealText(Along(rect.GetAnchoredPosition(), axis)),
                      RealText(Along(rect.GetRect().Size(), axis)));
  text += fmt::format("\n\tCount: {0}, Range: ({1} ~ {2})", rect.GetChildCount(), RealText(range.x),
                      RealText(range.y));
  for (int i = 0; i < rect.GetChildCount(); ++i) {
    const Weak<Transform> child = rect.GetChild(i);
    const Weak<RectTransform> childRect = child->GetNode()->GetRectTransform();
    if (!childRect || !child->GetNode()->GetActiveSelf()) continue;
    const float pos = Along(childRect->GetAnchoredPosition(), axis);
    const float size = Along(childRect->GetRect().Size(), axis);
    text +=
        fmt::format("\n\t[{0}]  (inView: {1}, Pos: {2}, Size: {3})", child->GetNode()->GetName(),
                    BoolText(InViewRange(range, pos, size)), RealText(pos), RealText(size));
  }
  if (isWarring) {
    core::Log::Warning(text);
  } else {
    core::Log::Info(text);
  }
}

// Rebuilders

void UILayoutAutoRebuilder::ForceRebuild() {
  // Goes from the inside out, so an outer fitter measures inner ones that are already settled. The
  // walk ends at the first ancestor without a rectangle.
  for (Weak<Transform> at = GetTransform(); at; at = at->GetParent()) {
    const Weak<RectTransform> rect = at->GetNode()->GetRectTransform();
    if (!rect) break;
    const Weak<ContentSizeFitter> fitter = at->GetNode()->GetComponent<ContentSizeFitter>();
    if (fitter && fitter->GetEnabled()) Layout::ForceRebuildImmediate(*rect);
  }
}

void UILayoutRebuilder::RebuildLayout() {
  // Iterates over a copy, so a layout callback may change `transLst` without breaking the loop.
  for (const Weak<RectTransform>& rect : std::vector(transLst)) {
    if (rect) Layout::ForceRebuildImmediate(*rect);
  }
}

// UIFollowTarget

void UIFollowTarget::Start() {
  const Weak<host::Launcher> launcher = host::Launcher::Instance();
  if (!FollowTargetCamera) {
    FollowTargetCamera =
        launcher && launcher->sceneCamera ? launcher->sceneCamera : Camera::GetMain();
  }
  // Without a launcher this can stay unset, and `Update` then leaves the node where it is.
  if (!UICamera && launcher) UICamera = launcher->uiCamera;
}

void UIFollowTarget::Update() {
  if (!FollowTarget || !FollowTargetCamera || !UICamera) return;
  // The offset is in world space and does not turn with the target.
  const Vector3 world = FollowTarget->GetPosition() + FollowOffset;
  const Vector3 screen = FollowTargetCamera->WorldToScreenPoint(world);
  if (const Weak<RectTransform> rect = GetRectTransform()) {
    Vector3 onPlane;
    RectUtility::ScreenPointToWorldPoint(*rect, screen.XY(), UICamera, onPlane);
    rect->SetPosition(onPlane);
  } else {
    // Passes the whole screen point, depth included, whereas the branch above drops z and uses the
    // rectangle's plane.
    GetTransform()->SetPosition(UICamera->ScreenToWorldPoint(screen));
  }
}

// Descriptions

void OstrelContentSizeFitter::Describe(TypeBuilder<OstrelContentSizeFitter>& type) {
  type.Field("mViewSize", &Self::mViewSize).Transient().Hidden();
  type.Field("mAdaptive", &Self::mAdaptive)
      .Field("mViewport", &Self::mViewport)
      .Property("Viewport", &Self::GetViewport)
      .StaticMethod("GetSize", &Self::GetSize)
      .StaticMethod("GetInterceptRange", &Self::GetInterceptRange)
      .StaticMethod("InViewRange", &Self::InViewRange)
      .Method("OnLog", &Self::OnLog);
}

void UILayoutAutoRebuilder::Describe(TypeBuilder<UILayoutAutoRebuilder>& type) {
  type.Method("ForceRebuild", &Self::ForceRebuild);
}

void UILayoutRebuilder::Describe(TypeBuilder<UILayoutRebuilder>& type) {
  type.Field("transLst", &Self::transLst).Method("RebuildLayout", &Self::RebuildLayout);
}

void UIFollowTarget::Describe(TypeBuilder<UIFollowTarget>& type) {
  type.Field("FollowTarget", &Self::FollowTarget)
      .Field("FollowOffset", &Self::FollowOffset)
      .Field("FollowTargetCamera", &Self::FollowTargetCamera)
      .Field("UICamera", &Self::UICamera);
}

// To resize such a node, set `s`; a scale written to the transform lasts until the next `Update`.
void LockScale::Describe(TypeBuilder<LockScale>& type) { type.Field("s", &Self::s); }

}  // namespace ostrel::ui
