/*
 * Runs the canvas layer's two frame steps over one shared state. The layout step fits the root
 * canvases to the screen and then rebuilds the marked layouts; the mesh step builds the graphics
 * that queued themselves when they turned dirty. Meshes are built in rounds, because drawing a new
 * glyph can restart a font's texture and void texts that are already built. Canvases and graphics
 * are held weakly, so their entries are tested before use.
 */
#include "engine/canvas/canvas_system.h"

#include <algorithm>
#include <utility>

#include "engine/canvas/canvas_batcher.h"
#include "engine/canvas/text.h"
#include "engine/scene/console.h"
#include "engine/scene/frame.h"
#include "engine/scene/scene.h"

namespace ostrel::engine {
namespace {

/// Building a mesh can void others, by filling a font's texture; this ends an endless chain.
constexpr int kMaxMeshRounds = 8;

struct State {
  std::vector<Weak<Canvas>> canvases;
  std::vector<Weak<Graphic>> dirtyMeshes;
  uint32_t structureChanges = 1;
  uint32_t seenAtlasRevisions = 0;
};

State& TheState() {
  static State state;
  return state;
}

}  // namespace

void CanvasSystem::Install() {
  // The initialiser of a local static runs once, so the steps are added a single time however
  // often Add and QueueMesh come here.
  [[maybe_unused]] static const bool installed = [] {
    Frame::AddStep(Phase::Layout, &UpdateLayout);
    Frame::AddStep(Phase::Meshes, &UpdateMeshes);
    return true;
  }();
}

void CanvasSystem::Add(Canvas& canvas) {
  Install();
  TheState().canvases.emplace_back(&canvas);
}

void CanvasSystem::Remove(Canvas& canvas) {
  std::erase_if(TheState().canvases, [&](const Weak<Canvas>& entry) { return entry == &canvas; });
}

void CanvasSystem::QueueMesh(Graphic& graphic) {
  Install();
  TheState().dirtyMeshes.emplace_back(&graphic);
}

void CanvasSystem::StructureChanged() { ++TheState().structureChanges; }

uint32_t CanvasSystem::StructureStamp() {
  return TheState().structureChanges + Scene::HierarchyStamp();
}

CanvasBatcher& CanvasSystem::BatcherOf(const Canvas& canvas) {
  CanvasBatcher& batcher = *canvas.GetSortingCanvas()->batcher_;
  batcher.UpdateOrder();
  return batcher;
}

void CanvasSystem::Broadcast(const Component& from, void (UIBehaviour::*hook)()) {
  for (const Weak<UIBehaviour>& behaviour : from.GetComponentsInChildren<UIBehaviour>()) {
    if (behaviour && behaviour->IsActiveAndEnabled()) Guarded([&] { (*behaviour.*hook)(); });
  }
}

void CanvasSystem::UpdateLayout() {
  // By index: a resize runs hooks, and those may enable and disable canvases.
  const auto& canvases = TheState().canvases;
  for (size_t i = 0; i < canvases.size(); ++i) {
    const Ref<Canvas> canvas = canvases[i];
    if (!canvas || !canvas->IsRootCanvas()) continue;
    const auto scaler = canvas->GetComponent<CanvasScaler>();
    if (scaler && scaler->IsActive()) scaler->Apply();
    if (canvas) canvas->FitToScreen();
  }
  Layout::RebuildMarked();
}

void CanvasSystem::UpdateMeshes() {
  auto& queue = TheState().dirtyMeshes;
  QueueTextsWithStaleGlyphs();
  for (int round = 0; round < kMaxMeshRounds && !queue.empty(); ++round) {
    // Takes the whole queue out first: a graphic that turns dirty during a build joins the next
    // round instead of growing the list being walked.
    for (const Weak<Graphic>& graphic : std::exchange(queue, {})) {
      // The flag is down if the graphic was disabled after queueing, or if it was queued twice and
      // the first entry has already built it.
      if (graphic && graphic->verticesDirty_) Guarded([&] { graphic->UpdateGeometry(); });
    }
    QueueTextsWithStaleGlyphs();
  }
}

void CanvasSystem::QueueTextsWithStaleGlyphs() {
  // While no font has restarted its texture, this one comparison spares the search through the
  // texts.
  if (!Change(TheState().seenAtlasRevisions, Font::AllAtlasRevisions())) return;
  for (Component* component : StageNode::FindAllAnywhere(TypeOf<TextGraphic>())) {
    auto* text = static_cast<TextGraphic*>(component);
    if (text->HasStaleGlyphs()) text->SetVerticesDirty();
  }
}

}  // namespace ostrel::engine
