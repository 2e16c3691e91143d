#pragma once

#include <vector>

#include "engine/scene/stage_node.h"

namespace ostrel::engine {

class Camera;

struct RaycastResult {
  OSTREL_STRUCT(RaycastResult, "Stagehost")

  /// Empty when nothing was hit.
  Weak<StageNode> node;
  /// None for an overlay.
  Weak<Camera> camera;
  Vector2 screenPosition;
  int sortingOrder = 0;
  int renderOrder = 0;
  int depth = 0;
};

class BaseEventData : public Object {
  OSTREL_CLASS(BaseEventData, Object, "Stagehost")

 public:
  /// Tells the input module that the event has been dealt with.
  void Use() { used = true; }

  bool used = false;
};

enum class MoveDirection { Left, Up, Right, Down, None };
OSTREL_ENUM(MoveDirection, "Stagehost", Left, Up, Right, Down, None)

class AxisEventData final : public BaseEventData {
  OSTREL_CLASS(AxisEventData, BaseEventData, "Stagehost")

 public:
  MoveDirection moveDir = MoveDirection::None;
  Vector2 moveVector;
};

/// One pointer, from its press to its release. The same object comes with each of its events.
class PointerEventData final : public BaseEventData {
  OSTREL_CLASS(PointerEventData, BaseEventData, "Stagehost")

 public:
  enum class InputButton { Left, Right, Middle };
  OSTREL_NESTED_ENUM(InputButton, "Stagehost.PointerEventData", Left, Right, Middle)

  bool IsLeftButton() const { return button == InputButton::Left; }
  const Weak<Camera>& GetPressEventCamera() const { return pointerPressRaycast.camera; }
  const Weak<Camera>& GetEnterEventCamera() const { return pointerCurrentRaycast.camera; }

  /// A finger's id, or -1, -2 and -3 for the mouse buttons.
  int pointerId = -1;
  InputButton button = InputButton::Left;
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  Vector2 scrollDelta;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;

  /// The node that took the press, the one that takes the drag, and the one under the pointer.
  Weak<StageNode> pointerPress;
  Weak<StageNode> pointerDrag;
  Weak<StageNode> pointerEnter;
  /// The nodes that have been entered and not yet left.
  std::vector<Weak<StageNode>> hovered;

  /// 2 for a double click.
  int clickCount = 0;
  float clickTime = 0;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
};

// A component takes a kind of event by deriving from its interface.
#define OSTREL_EVENT_HANDLER_(Interface, Method, Event)                              \
  class Interface {                                                                  \
   public:                                                                           \
    using Data = Event;                                                              \
    virtual ~Interface() = default;                                                  \
    virtual void Method(Event& event) = 0;                                           \
    static void Deliver(Interface& handler, Event& event) { handler.Method(event); } \
  };

OSTREL_EVENT_HANDLER_(IPointerEnterHandler, OnPointerEnter, PointerEventData)
OSTREL_EVENT_HANDLER_(IPointerExitHandler, OnPointerExit, PointerEventData)
OSTREL_EVENT_HANDLER_(IPointerDownHandler, OnPointerDown, PointerEventData)
OSTREL_EVENT_HANDLER_(IPointerUpHandler, OnPointerUp, PointerEventData)
OSTREL_EVENT_HANDLER_(IPointerClickHandler, OnPointerClick, PointerEventData)
OSTREL_EVENT_HANDLER_(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
OSTREL_EVENT_HANDLER_(IBeginDragHandler, OnBeginDrag, PointerEventData)
OSTREL_EVENT_HANDLER_(IDragHandler, OnDrag, PointerEventData)
OSTREL_EVENT_HANDLER_(IEndDragHandler, OnEndDrag, PointerEventData)
OSTREL_EVENT_HANDLER_(IDropHandler, OnDrop, PointerEventData)
OSTREL_EVENT_HANDLER_(IScrollHandler, OnScroll, PointerEventData)
OSTREL_EVENT_HANDLER_(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
OSTREL_EVENT_HANDLER_(ISelectHandler, OnSelect, BaseEventData)
OSTREL_EVENT_HANDLER_(IDeselectHandler, OnDeselect, BaseEventData)
OSTREL_EVENT_HANDLER_(IMoveHandler, OnMove, AxisEventData)
OSTREL_EVENT_HANDLER_(ISubmitHandler, OnSubmit, BaseEventData)
OSTREL_EVENT_HANDLER_(ICancelHandler, OnCancel, BaseEventData)

#undef OSTREL_EVENT_HANDLER_

/// Sends events. Only enabled components on active nodes take them; an error of one is logged.
class Events {
 public:
  /// How many deliveries may run inside one another. A handler that sends an event on, as a relay
  /// does, nests one; past this the delivery is dropped with an error, where a scene whose relays
  /// pass an event round in a circle would otherwise overflow the stack.
  static constexpr int kMaxNesting = 32;
  /// How many deliveries one delivery may lead to, however they nest. Several relays on each of a
  /// stack of nodes each pass an event on, so that the count doubles at every node; past this the
  /// rest are dropped with one error, where such a scene would otherwise hold the frame for
  /// minutes.
  static constexpr int kMaxPassedOn = 4096;

  /// To every component of this node that has the interface. Returns whether any had.
  template <class Handler>
  static bool Execute(const Weak<StageNode>& node, Handler::Data& event) {
    return Deliver(node, &Takes<Handler>, event, [](Component& component, BaseEventData& data) {
      Handler::Deliver(dynamic_cast<Handler&>(component), static_cast<Handler::Data&>(data));
    });
  }

  /// The nearest node, at or above this one, that would take the event.
  template <class Handler>
  static Weak<StageNode> FindHandler(const Weak<StageNode>& node) {
    return FindAbove(node, &Takes<Handler>);
  }

  /// Sends it to that node, and returns the node.
  template <class Handler>
  static Weak<StageNode> ExecuteHierarchy(const Weak<StageNode>& node, Handler::Data& event) {
    Weak<StageNode> target = FindHandler<Handler>(node);
    Execute<Handler>(target, event);
    return target;
  }

 private:
  using Filter = bool (*)(Component&);

  template <class Handler>
  static bool Takes(Component& component) {
    return dynamic_cast<Handler*>(&component) != nullptr;
  }

  static bool Deliver(const Weak<StageNode>& node, Filter takes, BaseEventData& event,
                      void (*call)(Component&, BaseEventData&));
  static Weak<StageNode> FindAbove(Weak<StageNode> node, Filter takes);
};

}  // namespace ostrel::engine
