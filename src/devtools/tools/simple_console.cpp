/*
 * Moves a floating node with the pointer and toggles a window on a click, while two
 * script-callable methods pass on to SilentDownload. Dragging depends on the camera that Start
 * looks up.
 */
#include "devtools/tools/simple_console.h"

#include "devtools/debugger/silent_download.h"
#include "engine/canvas/canvas.h"
#include "engine/render/camera.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::devtools {

void SimpleConsole::Start() {
  if (const auto node = StageNode::Find("UiCamera")) UICamera = node->GetComponent<Camera>();
  if (canvas && UICamera) canvas->SetWorldCamera(UICamera);
}

void SimpleConsole::StartDown() { SilentDownload::StartDown(); }

void SimpleConsole::PauseDown() { SilentDownload::PauseDown(); }

// The node follows the pointer at its own depth.
void SimpleConsole::OnDrag(PointerEventData& event) {
  // Without a camera there is no way to turn the pointer into a world position, so the node stays
  // put.
  if (!UICamera) return;
  const auto transform = GetTransform();
  const Vector3 world = UICamera->ScreenToWorldPoint({event.position.x, event.position.y, 0});
  transform->SetPosition({world.x, world.y, transform->GetPosition().z});
}

void SimpleConsole::OnEndDrag(PointerEventData& /*event*/) {
  // Ending a drag also closes the window.
  if (window) window->SetActive(false);
}

void SimpleConsole::OnPointerClick(PointerEventData& event) {
  // A release that ends a drag is not taken as a click, which would toggle the window again.
  if (!window || event.dragging) return;
  window->SetActive(!window->GetActiveInHierarchy());
}

void SimpleConsole::Describe(TypeBuilder<SimpleConsole>& type) {
  type.Field("canvas", &Self::canvas)
      .Field("window", &Self::window)
      .Field("UICamera", &Self::UICamera)
      .Method("StartDown", &Self::StartDown)
      .Method("PauseDown", &Self::PauseDown);
}

}  // namespace ostrel::devtools
