#pragma once

#include "engine/input/event_data.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {
class Camera;
class Canvas;
}  // namespace ostrel::engine

namespace ostrel::devtools {

/// A floating button that can be dragged about; a click opens or closes its small window, whose
/// buttons start and pause the background package download.
class SimpleConsole final : public Behaviour,
                            public IDragHandler,
                            public IEndDragHandler,
                            public IPointerClickHandler {
  OSTREL_CLASS(SimpleConsole, Behaviour, "")

 public:
  Weak<Canvas> canvas;
  Weak<StageNode> window;
  /// The camera of the node named "UiCamera", found when it starts.
  Weak<Camera> UICamera;

  void StartDown();
  void PauseDown();

  void OnDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;
  void OnPointerClick(PointerEventData& event) override;

 protected:
  void Start() override;
};

}  // namespace ostrel::devtools
