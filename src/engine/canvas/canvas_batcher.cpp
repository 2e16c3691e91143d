/*
 * Gathers the graphics of one sorting canvas into a single geometry and cuts it into as few draw
 * calls as the drawing order allows. Collect drives it all: UpdateOrder walks the nodes when the
 * structure stamp has moved and lists the graphics in entries_, then UpdateBatches brings alphas,
 * clips, vertices and runs up to date. The order must come first, because scopes and runs hold
 * indices into vectors that the walk rebuilds. Two flags, mustRepack_ and mustFindRuns_, carry
 * work over from the step that notices a change to the step that deals with it.
 */
#include "engine/canvas/canvas_batcher.h"

#include <algorithm>

#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_system.h"
#include "engine/canvas/rect_mask.h"
#include "engine/canvas/rect_utility.h"
#include "engine/math/scalar.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"

namespace ostrel::engine {
namespace {

// The first T on the node that is active and enabled, or null. A disabled one does not hide an
// enabled one behind it.
template <class T>
T* ActiveComponent(const StageNode& node) {
  for (const Ref<Component>& component : node.Components()) {
    T* found = Cast<T>(component.Get());
    if (found && found->IsActiveAndEnabled()) return found;
  }
  return nullptr;
}

// The walk of an outer canvas stops at one that overrides the sorting, so that one has to look for
// disabled canvases above itself.
bool AllCanvasesEnabled(const Canvas& canvas) {
  return canvas.IsActiveAndEnabled() &&
         std::ranges::all_of(canvas.GetComponentsInParent<Canvas>(), &Canvas::GetEnabled);
}

/// The canvas groups above a sorting canvas count for it too; the outermost comes first.
std::vector<Weak<CanvasGroup>> GroupsAbove(const Canvas& canvas) {
  // Begins at the parent, since Walk adds a group on the canvas's own node and it would otherwise
  // fade twice.
  const auto parent = canvas.GetTransform()->GetParent();
  if (!parent) return {};
  auto groups = parent->GetComponentsInParent<CanvasGroup>();
  std::erase_if(groups, [](const auto& group) { return !group->IsActiveAndEnabled(); });
  // UpdateScopes works out the alphas in one pass, which needs each parent ahead of its children.
  std::ranges::reverse(groups);
  return groups;
}

Rect Intersection(const Rect& a, const Rect& b) {
  const Vector2 min = Vector2::Max(a.Min(), b.Min());
  // Rectangles that do not meet give an empty one, not a negative size: 0 to 10 and 20 to 30
  // become 20 to 20.
  return Rect::MinMax(min, Vector2::Max(min, Vector2::Min(a.Max(), b.Max())));
}

bool IsGreyMarker(Color32 color) {
  // Alpha is left out of the comparison, so a faded marker still counts as one.
  color.a = Graphic::kGreyMarker.a;
  return color == Graphic::kGreyMarker;
}

Color32 Tinted(Color32 color, Color tint) {
  Color32 tinted = Color32::Of(color.ToColor() * tint);
  // A fade that passes through the marker must not flash grey.
  if (IsGreyMarker(tinted) && !IsGreyMarker(color)) tinted.r = 255;
  return tinted;
}

// Moves only the translation, so the graphic keeps its size. Pixels are counted from the root's
// lower corner: with the corner at -640 and a scale of 1.5, an origin of -599.8 is 60.3 pixels in,
// becomes 60, and ends at -600.
void SnapOrigin(Matrix4x4& toRoot, const Canvas& root) {
  const Vector2 corner = root.GetRectTransform()->GetRect().Min();
  const float scale = root.GetScaleFactor();
  for (int axis : {0, 1}) {
    // Not at the very half, where rounding errors would make a centred label jitter.
    const float pixel = std::floor((toRoot(axis, 3) - corner[axis]) * scale + 0.51f);
    toRoot(axis, 3) = corner[axis] + pixel / scale;
  }
}

}  // namespace

void CanvasBatcher::UpdateOrder() {
  // After Clear the stamp is empty and differs from any other, which forces a walk.
  if (!Change(structureStamp_, CanvasSystem::StructureStamp())) return;
  groups_.clear();
  masks_.clear();
  size_t count = 0;
  // A nested canvas that does not override the sorting gathers nothing, because its graphics are
  // in the batcher of its sorting canvas.
  if (canvas_.GetSortingCanvas() == &canvas_ && AllCanvasesEnabled(canvas_)) {
    Scope scope;
    for (const Weak<CanvasGroup>& group : GroupsAbove(canvas_)) {
      // Each group has the one before it as its parent: two groups get the parents -1 and 0, and
      // the walk starts in group 1.
      groups_.push_back({group, scope.group});
      ++scope.group;
    }
    Walk(*canvas_.GetNode(), scope, count);
  }
  // Append grows the list as it goes, so the sizes differ only when graphics have dropped off the
  // end. Runs are always sought again, as the mask indices may have moved.
  mustRepack_ |= count != entries_.size();
  mustFindRuns_ = true;
  entries_.resize(count);
}

// Visits a node before its children, which gives the drawing order. The scope is passed by value
// so that what a node adds reaches its subtree and not its siblings, while the count is shared by
// the whole walk.
void CanvasBatcher::Walk(const StageNode& node, Scope scope, size_t& count) {
  if (!node.GetActiveSelf()) return;
  if (const Canvas* canvas = node.GetComponent<Canvas>().Get()) {
    if (canvas != &canvas_ && (!canvas->GetEnabled() || canvas->GetOverrideSorting())) return;
    scope.canvas = canvas;
  }
  // The group comes before the graphic and the mask after it: a group fades the graphic on its own
  // node, but a mask clips only what lies below.
  if (auto* group = ActiveComponent<CanvasGroup>(node)) {
    groups_.push_back({group, scope.group});
    scope.group = static_cast<int>(groups_.size()) - 1;
  }
  if (auto* graphic = ActiveComponent<Graphic>(node)) Append(*graphic, scope, count);
  if (ActiveComponent<RectMask>(node)) {
    masks_.push_back({node.GetRectTransform(), scope.mask});
    scope.mask = static_cast<int>(masks_.size()) - 1;
  }
  for (const Ref<StageNode>& child : node.GetTransform()->ChildNodes()) Walk(*child, scope, count);
}

void CanvasBatcher::Append(Graphic& graphic, Scope scope, size_t& count) {
  if (count == entries_.size()) entries_.emplace_back();
  Entry& entry = entries_[count];
  // Entries are reused by position. The same graphic in the same place keeps its record of what
  // was last written, and so may need no rewriting at all.
  if (entry.graphic != &graphic) {
    entry.graphic = &graphic;
    mustRepack_ = true;
  }
  scope.mask = MaskOf(graphic, scope.mask);
  entry.scope = scope;
  graphic.depth_ = static_cast<int>(count++);
}

// A graphic that is not maskable escapes every mask. One added to an active mask gets an entry of
// its own, which clips to that mask and the inherited one together; having its own index, it joins
// no neighbour's draw call.
int CanvasBatcher::MaskOf(Graphic& graphic, int inherited) {
  const auto* maskable = Cast<MaskableGraphic>(&graphic);
  if (!maskable || !maskable->maskable_) return kNone;
  const RectMask* added = maskable->addedTo_.Get();
  if (!added || !added->IsActive()) return inherited;
  masks_.push_back({added->GetRectTransform(), inherited});
  return static_cast<int>(masks_.size()) - 1;
}

// The graphic's depth may stem from another batcher or an earlier order, so it counts only if the
// entry at that place is this graphic. A negative depth turns into a huge index and fails the
// range test.
int CanvasBatcher::DepthOf(const Graphic& graphic) const {
  const auto depth = static_cast<size_t>(graphic.depth_);
  return depth < entries_.size() && entries_[depth].graphic == &graphic ? graphic.depth_ : -1;
}

std::vector<Weak<Graphic>> CanvasBatcher::GraphicsOf(const Canvas& nearest) const {
  std::vector<Weak<Graphic>> graphics;
  for (const Entry& entry : entries_) {
    // A graphic may have been destroyed since the last walk.
    if (entry.graphic && entry.scope.canvas == &nearest) graphics.push_back(entry.graphic);
  }
  return graphics;
}

void CanvasBatcher::Clear() {
  entries_.clear();
  geometry_.Reset();
  // With no stamp and no entries, the next walk finds each graphic new and asks for a repack,
  // which creates the geometry again.
  structureStamp_.reset();
}

void CanvasBatcher::Collect(DrawList& list) {
  const Canvas& root = *canvas_.GetRootCanvas();
  if (!BelongsIn(list, root)) return;
  UpdateOrder();
  if (entries_.empty()) return;
  UpdateBatches();
  list.Add({.sortingOrder = canvas_.GetSortingOrder(),
            .position = root.GetTransform()->GetPosition(),
            .tieBreak = canvas_.GetRenderOrder()},
           batches_);
}

void CanvasBatcher::UpdateBatches() {
  const Canvas& root = *canvas_.GetRootCanvas();
  const Transform& space = *root.GetTransform();
  // Alphas come before the geometry, which compares them, and the runs come last, because
  // refreshing an entry may change its material or texture.
  UpdateScopes(space);
  UpdateGeometry(root);
  if (std::exchange(mustFindRuns_, false)) FindRuns();

  // Built anew each time, as the clips can change without any vertex changing.
  batches_.clear();
  for (const Run& run : runs_) {
    const Entry& first = entries_[run.entry];
    const int mask = first.scope.mask;
    batches_.push_back(
        {.geometry = geometry_.Get(),
         .firstIndex = first.firstIndex,
         .indexCount = run.indexCount,
         .localToWorld = space.GetLocalToWorldMatrix(),
         .material = first.material.Get(),
         .texture = first.texture ? first.texture.Get() : nullptr,
         .clipRect = mask == kNone ? std::nullopt : std::optional(masks_[mask].clip)});
  }
}

bool CanvasBatcher::BelongsIn(const DrawList& list, const Canvas& root) const {
  if (root.GetRenderMode() == RenderMode::WorldSpace) {
    return list.SeesLayer(root.GetNode()->GetLayer());
  }
  // An overlay has no event camera, so it matches only a list without a camera.
  return list.WantsUI() && root.GetEventCamera().Get() == list.GetCamera();
}

void CanvasBatcher::UpdateScopes(const Transform& root) {
  // Done at every update, because a new alpha is not announced. A group of 0.5 inside another of
  // 0.5 comes to 0.25, or stays at 0.5 if it ignores its parents.
  for (Group& group : groups_) {
    const bool inherits = group.parent != kNone && !group.component->GetIgnoreParentGroups();
    group.alpha = group.component->GetAlpha() * (inherits ? groups_[group.parent].alpha : 1);
  }
  for (Mask& mask : masks_) {
    mask.clip = RectUtility::BoundsIn(root, *mask.rect);
    if (mask.parent != kNone) mask.clip = Intersection(mask.clip, masks_[mask.parent].clip);
  }
}

float CanvasBatcher::AlphaOf(const Entry& entry) const {
  return entry.scope.group == kNone ? 1 : groups_[entry.scope.group].alpha;
}

void CanvasBatcher::UpdateGeometry(const Canvas& root) {
  const Matrix4x4 worldToRoot = root.GetTransform()->GetWorldToLocalMatrix();
  for (Entry& entry : entries_) {
    if (mustRepack_) break;
    const Graphic& graphic = *entry.graphic;
    // The last condition catches a material that is still held but has been destroyed.
    const bool unchanged = entry.revision == graphic.revision_ && entry.alpha == AlphaOf(entry) &&
                           entry.worldStamp == graphic.GetTransform()->WorldStamp() &&
                           !(entry.material.Get() && !entry.material);
    if (unchanged) continue;
    // Once one entry no longer fits, the loop ends, since Repack refreshes and writes them all.
    mustRepack_ = !Refresh(entry);
    if (!mustRepack_) Write(entry, root, worldToRoot);
  }
  if (mustRepack_) Repack(root, worldToRoot);
}

bool CanvasBatcher::Refresh(Entry& entry) {
  const Graphic& graphic = *entry.graphic;
  entry.revision = graphic.revision_;
  entry.worldStamp = graphic.GetTransform()->WorldStamp();
  entry.alpha = AlphaOf(entry);

  mustFindRuns_ |= Change(entry.material, graphic.GetMaterial());
  Ref<Texture> texture = graphic.GetMainTexture();
  // A texture that the material has anyway is dropped, so that such a graphic can share a draw
  // call with one that names none.
  if (entry.material && texture == entry.material->GetMainTexture()) texture.Reset();
  mustFindRuns_ |= Change(entry.texture, texture);

  // An invisible graphic takes up no vertices, so fading to or from zero causes a repack.
  const bool shows = entry.alpha * graphic.tint_.a > 0;
  // Both counts are compared in statements of their own, because each call also stores the new
  // value and must not be skipped.
  const bool newVertexCount = Change(entry.vertexCount, shows ? graphic.mesh_.VertexCount() : 0);
  const bool newIndexCount = Change(entry.indexCount, shows ? graphic.mesh_.Indices().size() : 0);
  return !newVertexCount && !newIndexCount;
}

void CanvasBatcher::Repack(const Canvas& root, const Matrix4x4& worldToRoot) {
  uint32_t vertexCount = 0;
  uint32_t indexCount = 0;
  for (Entry& entry : entries_) {
    Refresh(entry);
    // Each entry starts where the last one ended: three quads of 4 vertices and 6 indices start at
    // vertices 0, 4, 8 and indices 0, 6, 12.
    entry.firstVertex = std::exchange(vertexCount, vertexCount + entry.vertexCount);
    entry.firstIndex = std::exchange(indexCount, indexCount + entry.indexCount);
  }
  if (!geometry_) geometry_ = New<Geometry>();
  geometry_->vertices.resize(vertexCount);
  geometry_->indices.resize(indexCount);
  for (const Entry& entry : entries_) Write(entry, root, worldToRoot);
  mustRepack_ = false;
  mustFindRuns_ = true;
}

// Relies on Refresh having just matched the counts to the mesh, and on the geometry being large
// enough.
void CanvasBatcher::Write(const Entry& entry, const Canvas& root, const Matrix4x4& worldToRoot) {
  geometry_->MarkChanged();
  if (entry.vertexCount == 0) return;
  const Graphic& graphic = *entry.graphic;
  Matrix4x4 toRoot = worldToRoot * graphic.GetTransform()->GetLocalToWorldMatrix();
  // A canvas in world space has no fixed relation to screen pixels, so nothing is snapped there.
  if (graphic.SnapsToPixels() && root.GetRenderMode() != RenderMode::WorldSpace) {
    SnapOrigin(toRoot, root);
  }
  const Color tint = graphic.tint_.WithAlpha(graphic.tint_.a * entry.alpha);
  const bool isTinted = tint != Color::White();

  UIVertex* vertex = geometry_->vertices.data() + entry.firstVertex;
  for (const UIVertex& source : graphic.mesh_.Vertices()) {
    *vertex = source;
    vertex->position = toRoot.MultiplyPoint3x4(source.position);
    vertex->normal = toRoot.MultiplyVector(source.normal);
    if (isTinted) vertex->color = Tinted(source.color, tint);
    ++vertex;
  }
  // Mesh indices count from the graphic's own first vertex: index 2 of a graphic that starts at
  // vertex 8 becomes 10.
  std::ranges::transform(graphic.mesh_.Indices(), geometry_->indices.begin() + entry.firstIndex,
                         [&](uint32_t index) { return index + entry.firstVertex; });
}

void CanvasBatcher::FindRuns() {
  runs_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    // A hidden graphic has no indices, so the ranges around it still touch and it does not break a
    // run.
    if (entry.indexCount == 0) continue;
    const Entry* first = runs_.empty() ? nullptr : &entries_[runs_.back().entry];
    // Only the run just before can be joined, or the drawing order would change: materials A, B, A
    // make three draw calls.
    const bool joins = first && first->material == entry.material &&
                       first->texture == entry.texture && first->scope.mask == entry.scope.mask;
    if (!joins) runs_.push_back({i, 0});
    runs_.back().indexCount += entry.indexCount;
  }
}

}  // namespace ostrel::engine
