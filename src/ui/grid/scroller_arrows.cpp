/*
 * Shows or hides scroll arrows according to whether content reaches past the view on that side.
 * Two components do this, one from a scroller's stored bounds and one from the corners of a scroll
 * rect's transforms. In both, Update compares the content position with the last one handled and
 * runs CheckArrow only after a real move.
 */
#include "ui/grid/scroller_arrows.h"

#include "reflect/type_builder.h"

namespace ostrel::ui {

namespace {

// Compared with a squared distance, so the real threshold is about 0.00001 units.
constexpr float kMinMove = 9.9999994e-11f;

// Hides by zero scale and leaves the node's active state alone; an unset arrow is skipped.
void Show(const Weak<StageNode>& arrow, bool shown) {
  if (arrow) arrow->GetTransform()->SetLocalScale(shown ? Vector3::One() : Vector3{});
}

}  // namespace

void ScrollerViewArrow::Update() {
  if (!Scroller) return;
  const Vector2 center = Scroller->contentBounds.center.XY();
  // Smaller moves are not stored, so slow drift adds up until it passes the threshold.
  if ((center - mLastCenter).SqrMagnitude() < kMinMove) return;
  mLastCenter = center;
  CheckArrow();
}

// Scroller must be set, which Update ensures.
void ScrollerViewArrow::CheckArrow() {
  const ScrollBounds& view = Scroller->viewBounds;
  const ScrollBounds& content = Scroller->contentBounds;
  // Vertical wins when both axes are on, and the left and right arrows then stay as they were.
  if (Scroller->GetVertical()) {
    // With a view top of 100 and Offset 5, content reaching 104 shows no arrow, but 106 does.
    Show(TopArrow, view.Max().y + Offset < content.Max().y);
    Show(BottomArrow, content.Min().y < view.Min().y - Offset);
  } else if (Scroller->GetHorizontal()) {
    Show(LeftArrow, view.Min().x - Offset > content.Min().x);
    Show(RightArrow, content.Max().x > view.Max().x + Offset);
  }
}

void ScrollRectArrow::Update() {
  if (!ScrollRect_ || !ScrollRect_->content) return;
  const Vector2 position = ScrollRect_->content->GetAnchoredPosition();
  if ((position - mLastAnchoredPosition).SqrMagnitude() < kMinMove) return;
  mLastAnchoredPosition = position;
  CheckArrow();
}

void ScrollRectArrow::CheckArrow() {
  // Checked again because CheckArrow is also registered by name and can run without Update.
  if (!ScrollRect_ || !ScrollRect_->content) return;
  const Weak<RectTransform> view = ScrollRect_->GetViewRect();
  const RectTransform::Corners viewCorners = view->GetLocalCorners();
  mCorners = ScrollRect_->content->GetWorldCorners();
  // Puts the content corners in the view's local space, where viewCorners and Offset are measured.
  for (Vector3& corner : mCorners) corner = view->InverseTransformPoint(corner);
  if (ScrollRect_->vertical) {
    Show(TopArrow, mCorners[1].y > viewCorners[1].y + Offset);
    Show(BottomArrow, mCorners[0].y < viewCorners[0].y - Offset);
  } else if (ScrollRect_->horizontal) {
    Show(LeftArrow, mCorners[0].x < viewCorners[0].x - Offset);
    Show(RightArrow, mCorners[3].x > viewCorners[3].x + Offset);
  }
}

void ScrollerViewArrow::Describe(TypeBuilder<ScrollerViewArrow>& type) {
  type.Field("mLastCenter", &Self::mLastCenter).Transient().Hidden();
  type.Field("Scroller", &Self::Scroller)
      .Field("LeftArrow", &Self::LeftArrow)
      .Field("RightArrow", &Self::RightArrow)
      .Field("TopArrow", &Self::TopArrow)
      .Field("BottomArrow", &Self::BottomArrow)
      .Field("Offset", &Self::Offset);
}

void ScrollRectArrow::Describe(TypeBuilder<ScrollRectArrow>& type) {
  type.Field("mLastAnchoredPosition", &Self::mLastAnchoredPosition).Transient().Hidden();
  type.Field("ScrollRect", &Self::ScrollRect_)
      .Field("LeftArrow", &Self::LeftArrow)
      .Field("RightArrow", &Self::RightArrow)
      .Field("TopArrow", &Self::TopArrow)
      .Field("BottomArrow", &Self::BottomArrow)
      .Field("Offset", &Self::Offset)
      .Method("CheckArrow", &Self::CheckArrow);
}

}  // namespace ostrel::ui
