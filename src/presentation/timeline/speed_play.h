#pragma once

#include "engine/animation/animator.h"
#include "presentation/timeline/x_director.h"

namespace ostrel::presentation {

/// Drives the director of its node at a chosen speed. The speed outlives the play.
class XClipletDirectorExtend final : public Behaviour {
  OSTREL_CLASS(XClipletDirectorExtend, Behaviour, "TimelineEx")

 public:
  /// 0 for no speed play.
  float m_speed = 0;

  /// The function runs at the director's stop, and the update modes are then put back.
  void PlayWithSpeed(float speed, const Callback<void()>& luaFunc, float startTime);
  // These two are for authored events.
  void OnlyPlay();
  void DoEvaluate();

 protected:
  void Awake() override;
  void Update() override;

 private:
  void TakeDirectors();
  void RestoreModes();

  Weak<ClipletDirector> m_ClipletDirector;
  Weak<XClipletDirector> m_XClipletDirector;
  Weak<Animator> m_Animator;
  ClipletDirector::UpdateMode m_lastMode = ClipletDirector::UpdateMode::GameTime;
  Animator::UpdateMode m_updateMode = Animator::UpdateMode::Normal;
  unsigned playCount_ = 0;
};

/// Lua sees these as methods of the director.
struct XClipletDirectorExtends {
  using Action = Callback<void()>;

  static void PlayWithSpeed(XClipletDirector& director, float speed, const Action& luaFunc);
  static void PlayWithSpeedByStartTime(XClipletDirector& director, float speed,
                                       const Action& luaFunc, float startTime);
  /// Only sets the finish action: it does not play.
  static void PlayWithFinishCb(XClipletDirector& director, const Action& luaFunc);
  static void AddSpeed(XClipletDirector& director, float addSpeed);
  static void SetWrapMode(XClipletDirector& director, int mode);

  static void Describe(TypeBuilder<XClipletDirector>& type);
};

}  // namespace ostrel::presentation
