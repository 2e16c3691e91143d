/*
 * Sorts canvases and renderers by a depth that adds up along a chain of parent links. A node's
 * depth is its local value plus those of its ancestors up to a root, and UpdateRenders writes it
 * to the node's canvas or to the renderers below it. Nodes also register in their parent's child
 * list, through which OnDepthChanged passes a change down. The link and that list must change
 * together: Unregister before `parent` is replaced, Register after. Two small helpers set a depth
 * from outside, one by call and one from Update.
 */
#include "ui/depth/ui_depth.h"

#include "engine/canvas/canvas.h"
#include "engine/device/application.h"
#include "engine/render/renderer.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {
namespace {

/// More links than any hierarchy has: the limit for walks over links that a file has set.
constexpr int kLongestChain = 2000;

void SortAt(Canvas& canvas, int order) {
  canvas.SetOverrideSorting(true);
  canvas.SetSortingOrder(order);
}

}  // namespace

// A root keeps its parent link, but GetDepth stops there.
void UiDepth::SetIsRoot(bool root) {
  if (std::exchange(isRoot, root) != root) OnDepthChanged();
}

void UiDepth::SetLocalDepth(int depth) {
  if (std::exchange(localDepth, depth) != depth) OnDepthChanged();
}

// Adds from this node upwards, and a root's own value still counts: 5 under 10 under a root at 100
// gives 115. The sum is unsigned so that an overflow wraps, where signed addition would be
// undefined.
int UiDepth::GetDepth() const {
  auto total = static_cast<uint32_t>(localDepth);
  const UiDepth* node = this;
  for (int links = 0; !node->isRoot && node->parent && links < kLongestChain; ++links) {
    node = node->parent.Get();
    total += static_cast<uint32_t>(node->localDepth);
  }
  return static_cast<int>(total);
}

// A walk that uses up its links also gives true, so a ring that does not contain this node is
// refused as well.
bool UiDepth::LeadsToThis(Weak<UiDepth> node) const {
  for (int links = 0; node && node != this && links < kLongestChain; ++links) node = node->parent;
  return static_cast<bool>(node);
}

void UiDepth::SetParent(const Weak<UiDepth>& newParent) {
  if (newParent == parent) return;
  // Both tests come before any change, so a refused parent leaves the node as it was. The second
  // catches nodes below this one that are not linked to it.
  if (LeadsToThis(newParent) ||
      (newParent && newParent->GetTransform()->IsChildOf(*GetTransform()))) {
    Throw(ErrorKind::InvalidOperation,
          "a depth node cannot count from itself or from one below it");
  }
  Unregister();
  parent = newParent;
  // Looks up the nearest node above when the new parent is null, so null means automatic, not
  // none.
  ForceRefresh();
}

Weak<UiDepth> UiDepth::FindParent() const {
  const Weak<Transform> above = GetTransform()->GetParent();
  if (isRoot || !above) return nullptr;
  const Weak<UiDepth> nearest = above->GetComponentInParent<UiDepth>(Inactive::Include);
  return LeadsToThis(nearest) ? nullptr : nearest;
}

// Leaving rings out of the child lists keeps OnDepthChanged from running round them. The key is
// the instance ID, so registering again replaces the entry.
void UiDepth::Register() {
  if (parent && !LeadsToThis(parent)) parent->children.Set(GetInstanceID(), this);
}

void UiDepth::Unregister() {
  if (parent) parent->children.Remove(GetInstanceID());
}

void UiDepth::ForceRefresh() {
  if (!parent) parent = FindParent();
  Unregister();
  Register();
  UpdateRenders(GetDepth());
}

// Also replaces a parent chosen through SetParent if that is not the nearest node above.
void UiDepth::MarkParentMaybeChanged() {
  const Weak<UiDepth> nearest = FindParent();
  if (nearest == parent) return;
  Unregister();
  parent = nearest;
  Register();
  UpdateRenders(GetDepth());
}

void UiDepth::OnDepthChanged() {
  UpdateRenders(GetDepth());
  for (const Weak<UiDepth>& child : children.Values()) {
    if (child) child->OnParentDepthChanged();
  }
}

void UiDepth::UpdateRenders(int baseDepth) {
  if (Has(Mode::Canvas)) {
    if (!targetCanvas) targetCanvas = GetComponent<Canvas>();
    if (targetCanvas) SortAt(*targetCanvas, baseDepth);
  }
  if (!Has(Mode::Renderer) && !Has(Mode::DynamicRenderer)) return;
  // Outside play mode the list is gathered anew on every update. The flag is not set here;
  // CacheTargets does that once the list is filled.
  if (!isCollected || !Application::IsPlaying()) {
    targetRenderers.clear();
    Collect(*GetTransform());
  }
  for (const Weak<Renderer>& renderer : targetRenderers) {
    if (renderer) renderer->sortingOrder = baseDepth;
  }
}

void UiDepth::Collect(const Transform& under) {
  for (const Ref<StageNode>& child : under.ChildNodes()) {
    // A child with its own UiDepth is left out with everything below it, since that node sorts its
    // own targets.
    if (child->GetComponent<UiDepth>()) continue;
    if (Weak<Renderer> renderer = child->GetComponent<Renderer>())
      targetRenderers.push_back(renderer);
    Collect(*child->GetTransform());
  }
}

void UiDepth::CacheTargets() {
  targetCanvas.Reset();
  targetRenderers.clear();
  isCollected = false;
  UpdateRenders(GetDepth());
  isCollected = true;
}

void UiDepth::OnTransformChildrenChanged() {
  if (isRoot || !Has(Mode::DynamicRenderer)) return;
  isCollected = false;
  UpdateRenders(GetDepth());
}

// With a UiDepth the value is local: 5 under a parent at 100 sorts at 105, where a bare canvas
// would get 5.
void CanvasUtils::SetDepth(Canvas& canvas, int depth) {
  const Weak<UiDepth> node = canvas.GetComponent<UiDepth>();
  node ? node->SetLocalDepth(depth) : SortAt(canvas, depth);
}

// Takes over the node's present depth, so that the first Update does not move it.
void Animator_CtrlNewDepth::Reset() {
  mUIDepthNew = GetComponent<UiDepth>();
  if (mUIDepthNew) localDepth = mUIDepthNew->GetLocalDepth();
  sync = true;
}

// While sync is on, this overrides a local depth set elsewhere. SetLocalDepth ignores an unchanged
// value, so a repeated call refreshes nothing.
void Animator_CtrlNewDepth::Update() {
  if (mUIDepthNew && sync) mUIDepthNew->SetLocalDepth(localDepth);
}

// Parent, LocalDepth and IsRoot go through their setters, while the fields of the same names in
// lower case are bound directly and bypass them.
void UiDepth::Describe(TypeBuilder<UiDepth>& type) {
  type.Field("parent", &Self::parent).Private();
  type.Field("isRoot", &Self::isRoot).Private();
  type.Field("localDepth", &Self::localDepth).Private();
  type.Field("isCollected", &Self::isCollected).Private();
  type.Field("targetCanvas", &Self::targetCanvas).Private();
  type.Field("targetRenderers", &Self::targetRenderers).Private();
  type.Field("ControllMode", &Self::ControllMode)
      .Property("IsRoot", &Self::GetIsRoot, &Self::SetIsRoot)
      .Property("LocalDepth", &Self::GetLocalDepth, &Self::SetLocalDepth)
      .Property("Parent", &Self::GetParent, &Self::SetParent)
      .Property("Depth", &Self::GetDepth)
      .Method("ForceRefresh", &Self::ForceRefresh)
      .Method("MarkParentMaybeChanged", &Self::MarkParentMaybeChanged)
      .Method("OnDepthChanged", &Self::OnDepthChanged)
      .Method("OnParentDepthChanged", &Self::OnParentDepthChanged)
      .Method("UpdateRenders", &Self::UpdateRenders);
}

void CanvasUtils::Describe(TypeBuilder<CanvasUtils>& type) {
  type.StaticMethod("SetDepth", &SetDepth);
}

void Animator_CtrlNewDepth::Describe(TypeBuilder<Animator_CtrlNewDepth>& type) {
  type.Field("mUIDepthNew", &Self::mUIDepthNew)
      .Field("localDepth", &Self::localDepth)
      .Field("sync", &Self::sync)
      .Method("Reset", &Self::Reset);
}

}  // namespace ostrel::ui
