#pragma once

#include "engine/input/event_data.h"
#include "engine/scene/behaviour.h"

namespace ostrel::ui {

/// Calls plain callbacks, with its own node, for clicks, double clicks, presses and releases.
class ClickEventListener final : public Behaviour,
                                 public IPointerClickHandler,
                                 public IPointerDownHandler,
                                 public IPointerUpHandler {
  OSTREL_CLASS(ClickEventListener, Behaviour, "")

 public:
  using Handler = Callback<void(const Weak<StageNode>& node)>;

  Handler clickedHandler;
  Handler doubleClickedHandler;
  Handler onPointerDownHandler;
  Handler onPointerUpHandler;

  /// The node's listener, added when it has none.
  static Weak<ClickEventListener> Get(const Weak<StageNode>& node);
  void SetPointerDownHandler(const Handler& handler) { onPointerDownHandler = handler; }
  void SetPointerUpHandler(const Handler& handler) { onPointerUpHandler = handler; }
  bool GetIsPressed() const { return isPressed_; }

  void OnPointerClick(PointerEventData& event) override;
  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;

 private:
  bool isPressed_ = false;
};

}  // namespace ostrel::ui
