#pragma once

#include <map>

#include "engine/input/event_system.h"
#include "engine/input/input.h"

namespace ostrel::engine {

/// Makes events of touches, the mouse and the navigation keys. A class below it overrides Process
/// and calls the steps that it wants.
///
/// A press sends pointer-down and the potential drag. Past the threshold come begin-drag and, in
/// the same frame, the first drag. The release sends pointer-up to the pressed node, wherever it
/// is, then the click or the drop, then end-drag.
class InputModule : public UIBehaviour {
  OSTREL_CLASS(InputModule, UIBehaviour, "Stagehost")

 public:
  virtual void Process();

 protected:
  Weak<EventSystem> GetEventSystem() const;

  // These return whether the event was used.
  bool SendUpdateEventToSelectedObject();
  bool SendMoveEventToSelectedObject();
  bool SendSubmitEventToSelectedObject();

  /// All of one touch's events in this frame, by the steps below.
  void ProcessTouch(const Touch& touch);
  /// Brings the touch's record up to date, with what lies under it.
  Ref<PointerEventData> GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released);
  void ProcessTouchPress(PointerEventData& pointer, bool pressed, bool released);
  void ProcessMove(PointerEventData& pointer);
  void ProcessDrag(PointerEventData& pointer);
  void RemovePointerData(const PointerEventData& pointer);
  void ProcessMouseEvent();

 private:
  bool ProcessTouchEvents();
  Ref<PointerEventData> PointerAt(int id, Vector2 position);
  void Press(PointerEventData& pointer);
  void Release(PointerEventData& pointer);
  void Hover(PointerEventData& pointer, const Weak<StageNode>& node);

  std::map<int, Ref<PointerEventData>> pointers_;
  // Kept here, since a finger's record ends with its touch.
  Weak<StageNode> lastPressed_;
  float lastPressTime_ = 0;
  int clickCount_ = 0;
};

}  // namespace ostrel::engine
