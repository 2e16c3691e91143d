/*
 * Queues the rectangles whose layout is out of date and lays them out later in one go.
 * MarkForRebuild climbs from a changed node to the outermost group in an unbroken chain and queues
 * that root once. RebuildMarked takes the queue from the outermost roots inwards, and
 * ForceRebuildImmediate measures and arranges each one, first horizontally and then vertically.
 * The fitters at the end size single nodes: ContentSizeFitter within these passes,
 * AspectRatioFitter directly whenever something changes.
 */
#include "engine/canvas/layout.h"

#include <algorithm>
#include <climits>
#include <unordered_set>
#include <utility>

#include "base/scope_exit.h"
#include "engine/canvas/canvas_system.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

/// Layouts that keep marking each other go on in the next frame.
constexpr int kMaxRounds = 16;

struct Pending {
  std::vector<Weak<RectTransform>> roots;
  // Holds the same handles as roots, to refuse duplicates quickly. The two must change together: a
  // handle left here alone could not be queued again.
  std::unordered_set<Weak<RectTransform>> marked;
  std::vector<Callback<void()>> afterLayout;
  /// The sizes that a rebuild sets must not ask for the same rebuild again.
  const RectTransform* rebuilding = nullptr;
};

Pending& ThePending() {
  static Pending pending;
  return pending;
}

/// Visits the node's active components that are a Role, and returns whether there was one.
template <class Role, class Visit>
bool ForEachActive(const Transform& transform, Visit visit) {
  bool found = false;
  const Ref<StageNode> node = transform.GetNode();
  // The size is read afresh on each step and the node is held by a Ref, since a visit may add or
  // remove components.
  for (size_t i = 0; node && i < node->Components().size(); ++i) {
    auto* behaviour = Cast<UIBehaviour>(node->Components()[i].Get());
    auto* role = behaviour && behaviour->IsActive() ? Cast<Role>(behaviour) : nullptr;
    if (!role) continue;
    found = true;
    visit(*role);
  }
  return found;
}

template <class Role>
bool HasActive(const Transform& transform) {
  return ForEachActive<Role>(transform, [](Role&) {});
}

void ForEachChild(RectTransform& rect, int axis, void (*visit)(RectTransform&, int)) {
  for (size_t i = 0; !rect.IsDestroyed() && i < rect.ChildNodes().size(); ++i) {
    if (const auto child = rect.ChildNodes()[i]->GetRectTransform()) visit(*child, axis);
  }
}

// Children come first, so that a parent can add up sizes that are already current. A node with
// neither an element nor a group ends the descent, and nothing below it is measured.
void MeasureTree(RectTransform& rect, int axis) {
  if (!HasActive<ILayoutElement>(rect) && !HasActive<ILayoutGroup>(rect)) return;
  ForEachChild(rect, axis, &MeasureTree);
  ForEachActive<ILayoutElement>(rect, [&](auto& element) { element.CalculateLayoutInput(axis); });
}

void ArrangeTree(RectTransform& rect, int axis) {
  const auto run = [axis](ILayoutController& controller) {
    axis == 0 ? controller.SetLayoutHorizontal() : controller.SetLayoutVertical();
  };
  // The node's own size is settled before its group divides that size among the children. Where no
  // controller ran, the subtree is left as it is.
  const bool fitted = ForEachActive<ILayoutSelfController>(rect, run);
  const bool grouped = ForEachActive<ILayoutGroup>(rect, run);
  if (fitted || grouped) ForEachChild(rect, axis, &ArrangeTree);
}

int AncestorCount(const Weak<RectTransform>& rect) {
  int count = 0;
  // Counts the rectangle itself: 1 at the top of the tree, 2 for its child, 0 for an empty handle.
  for (Weak<Transform> at = rect; at; at = at->GetParent()) ++count;
  return count;
}

/// One of the three sizes, among the offers of a node's elements.
struct Bid {
  float value = 0;
  int priority = INT_MIN;

  void Offer(float offered, int offeredPriority) {
    // The negated test turns away NaN as well as negative sizes. If a picture offers 64 at
    // priority 0 and a LayoutElement 40 at priority 1, the result is 40; a second offer of 50 at
    // priority 1 makes it 50. With -1 the LayoutElement makes no offer and 64 stands. Each size
    // has its own Bid, so different elements may decide the minimum and the preferred size.
    if (!(offered >= 0) || offeredPriority < priority) return;
    value = offeredPriority > priority ? offered : std::max(value, offered);
    priority = offeredPriority;
  }
};

template <int axis, float LayoutSizes::* size>
float SizeOf(LayoutElement& element) {
  return element.GetLayoutSizes(axis).*size;
}

template <int axis, void (LayoutElement::*set)(int, float)>
void SetSizeOf(LayoutElement& element, float value) {
  (element.*set)(axis, value);
}

template <int axis>
void DescribeSizes(TypeBuilder<LayoutElement>& type, std::string_view min,
                   std::string_view preferred, std::string_view flexible) {
  using E = LayoutElement;
  using S = LayoutSizes;
  type.Property(min, &SizeOf<axis, &S::min>, &SetSizeOf<axis, &E::SetMinSize>).Stored();
  type.Property(preferred, &SizeOf<axis, &S::preferred>, &SetSizeOf<axis, &E::SetPreferredSize>)
      .Stored();
  type.Property(flexible, &SizeOf<axis, &S::flexible>, &SetSizeOf<axis, &E::SetFlexibleSize>)
      .Stored();
}

}  // namespace

LayoutSizes Layout::GetSizes(const RectTransform& rect, int axis) {
  Bid min, preferred, flexible;
  ForEachActive<ILayoutElement>(rect, [&](ILayoutElement& element) {
    const LayoutSizes sizes = element.GetLayoutSizes(axis);
    const int priority = element.GetLayoutPriority();
    min.Offer(sizes.min, priority);
    preferred.Offer(sizes.preferred, priority);
    flexible.Offer(sizes.flexible, priority);
  });
  return {min.value, std::max(min.value, preferred.value), flexible.value};
}

float Layout::GetMinSize(const RectTransform& rect, int axis) { return GetSizes(rect, axis).min; }

float Layout::GetPreferredSize(const RectTransform& rect, int axis) {
  return GetSizes(rect, axis).preferred;
}

void Layout::MarkForRebuild(const Weak<RectTransform>& rect) {
  if (!rect) return;
  Weak<RectTransform> root = rect;
  // Stops at the first parent without an active group, even if there are groups further up,
  // because ArrangeTree would not come down through that gap.
  while (const auto parent = Cast<RectTransform>(root->GetParent())) {
    if (!HasActive<ILayoutGroup>(*parent)) break;
    root = parent;
  }
  Pending& pending = ThePending();
  // Setting sizes during a rebuild reports changes that lead back here. Marks for other roots are
  // still queued and wait for a later round.
  if (root == pending.rebuilding) return;
  if (!HasActive<ILayoutGroup>(*root) && !HasActive<ILayoutSelfController>(*root)) return;
  CanvasSystem::Install();
  if (pending.marked.insert(root).second) pending.roots.push_back(root);
}

void Layout::ForceRebuildImmediate(RectTransform& rect) {
  // Rebuilds can nest, so the outer root is put back on leaving, also when an exception passes
  // through.
  const RectTransform* outer = std::exchange(ThePending().rebuilding, &rect);
  const ScopeExit restore([outer] { ThePending().rebuilding = outer; });
  // Widths are final before heights are measured, so an element can base its height on its width.
  for (int axis : {0, 1}) {
    MeasureTree(rect, axis);
    ArrangeTree(rect, axis);
  }
}

void Layout::AfterLayout(const Callback<void()>& action) {
  CanvasSystem::Install();
  auto& actions = ThePending().afterLayout;
  if (std::ranges::find(actions, action) == actions.end()) actions.push_back(action);
}

void Layout::RebuildMarked() {
  Pending& pending = ThePending();
  const auto rebuildAll = [&] {
    for (int round = 0; round < kMaxRounds && !pending.roots.empty(); ++round) {
      // Taking the list out lets a rebuild queue new roots for the next round without disturbing
      // this loop.
      auto roots = std::exchange(pending.roots, {});
      std::ranges::sort(roots, {}, &AncestorCount);
      for (const Weak<RectTransform>& root : roots) {
        // Erased before the rebuild, so that the root can be marked again while its turn runs.
        pending.marked.erase(root);
        // An earlier rebuild may have destroyed this one, so the handle is tested only now.
        if (root) Guarded([&] { ForceRebuildImmediate(*root); });
      }
    }
  };
  rebuildAll();
  for (const Callback<void()>& action : std::exchange(pending.afterLayout, {})) Guarded(action);
  // Lays out what the actions marked. Actions added while they run go into a fresh list and wait
  // for the next call.
  rebuildAll();
}

void Layout::Describe(TypeBuilder<Layout>& type) {
  type.StaticMethod("GetMinSize", &GetMinSize)
      .StaticMethod("GetPreferredSize", &GetPreferredSize)
      .StaticMethod("MarkForRebuild", &MarkForRebuild)
      .StaticMethod("ForceRebuildImmediate", &ForceRebuildImmediate);
}

void LayoutBehaviour::SetDirty() {
  if (IsActive()) Layout::MarkForRebuild(GetRectTransform());
}

// Marks without the IsActive test in SetDirty, so that a behaviour on its way out still has its
// surroundings laid out.
void LayoutBehaviour::OnDisable() { Layout::MarkForRebuild(GetRectTransform()); }

void LayoutBehaviour::Describe(TypeBuilder<LayoutBehaviour>& type) {
  type.Attribute(New<RequireComponent>(TypeOf<RectTransform>()));
}

void LayoutElement::Describe(TypeBuilder<LayoutElement>& type) {
  type.Property("ignoreLayout", &Self::GetIgnoreLayout, &Self::SetIgnoreLayout).Stored();
  type.Property("layoutPriority", &Self::GetLayoutPriority, &Self::SetLayoutPriority).Stored();
  DescribeSizes<0>(type, "minWidth", "preferredWidth", "flexibleWidth");
  DescribeSizes<1>(type, "minHeight", "preferredHeight", "flexibleHeight");
}

void ContentSizeFitter::FitAlongAxis(int axis) {
  if (GetFit(axis) == FitMode::Unconstrained) return;
  RectTransform& rect = *GetRectTransform();
  const LayoutSizes sizes = Layout::GetSizes(rect, axis);
  // The new size comes back through OnRectTransformDimensionsChange as a mark, which
  // MarkForRebuild drops if this node is the root being rebuilt. The cast relies on Axis numbering
  // horizontal 0 and vertical 1.
  rect.SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis),
                                 GetFit(axis) == FitMode::MinSize ? sizes.min : sizes.preferred);
}

void ContentSizeFitter::Describe(TypeBuilder<ContentSizeFitter>& type) {
  type.Property("horizontalFit", &Self::GetHorizontalFit, &Self::SetHorizontalFit).Stored();
  type.Property("verticalFit", &Self::GetVerticalFit, &Self::SetVerticalFit).Stored();
  type.Method("SetLayoutHorizontal", &Self::SetLayoutHorizontal)
      .Method("SetLayoutVertical", &Self::SetLayoutVertical);
}

void AspectRatioFitter::SetAspectMode(AspectMode mode) {
  aspectMode_ = mode;
  Fit();
}

void AspectRatioFitter::SetAspectRatio(float ratio) {
  aspectRatio_ = ratio;
  Fit();
}

void AspectRatioFitter::Fit() {
  // Resizing below calls Fit again through OnRectTransformDimensionsChange, and fitting_ ends that
  // recursion. Zero, negative, NaN and infinite ratios leave the rectangle untouched.
  if (fitting_ || !IsActive() || !(aspectRatio_ > 0) || std::isinf(aspectRatio_)) return;
  fitting_ = true;
  const ScopeExit done([this] { fitting_ = false; });

  using Axis = RectTransform::Axis;
  RectTransform& rect = *GetRectTransform();
  if (aspectMode_ == AspectMode::WidthControlsHeight) {
    rect.SetSizeWithCurrentAnchors(Axis::Vertical, rect.GetRect().width / aspectRatio_);
  } else if (aspectMode_ == AspectMode::HeightControlsWidth) {
    rect.SetSizeWithCurrentAnchors(Axis::Horizontal, rect.GetRect().height * aspectRatio_);
  } else if (aspectMode_ != AspectMode::None) {
    FitToParent(rect);
  }
}

void AspectRatioFitter::FitToParent(RectTransform& rect) {
  const auto parent = Cast<RectTransform>(rect.GetParent());
  if (!parent) return;
  const Vector2 room = parent->GetRect().Size();
  // In a 200x100 parent with ratio 1, FitInParent takes min(200, 100) = 100 and stays inside;
  // EnvelopeParent takes 200 and covers it with 200x200.
  const float width = aspectMode_ == AspectMode::FitInParent
                          ? std::min(room.x, room.y * aspectRatio_)
                          : std::max(room.x, room.y * aspectRatio_);
  // Stretched, so that a change of the parent's size reaches it.
  rect.SetAnchorMin({0, 0});
  rect.SetAnchorMax({1, 1});
  rect.SetAnchoredPosition({0, 0});
  // With stretched anchors the delta is added to the parent's size, so 100x100 in a 200x100 parent
  // needs (-100, 0).
  rect.SetSizeDelta(Vector2{width, width / aspectRatio_} - room);
}

void AspectRatioFitter::Describe(TypeBuilder<AspectRatioFitter>& type) {
  type.Attribute(New<RequireComponent>(TypeOf<RectTransform>()));
  type.Property("aspectMode", &Self::GetAspectMode, &Self::SetAspectMode).Stored();
  type.Property("aspectRatio", &Self::GetAspectRatio, &Self::SetAspectRatio).Stored();
}

}  // namespace ostrel::engine
