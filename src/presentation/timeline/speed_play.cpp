/*
 * Runs a timeline at its own speed by moving its clock by hand. PlayWithSpeed puts the director in
 * manual mode, and Update then advances it by the scaled frame time. The finish action calls the
 * given function and puts the update modes back. PlayWithSpeed relies on Awake having found the
 * components and recorded those modes. The static functions are the way in for scripts, and those
 * that need the component add it on demand.
 */
#include "presentation/timeline/speed_play.h"

#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {

void XClipletDirectorExtend::PlayWithSpeed(float speed, const Callback<void()>& luaFunc,
                                           float startTime) {
  if (!m_XClipletDirector || !m_ClipletDirector) return;
  // The stop comes first, and silently, so that it does not count as the end of this play.
  m_XClipletDirector->ActionFinish.Reset();
  m_XClipletDirector->Stop();

  m_ClipletDirector->updateMode = ClipletDirector::UpdateMode::Manual;
  if (m_Animator) m_Animator->updateMode = Animator::UpdateMode::FixedStep;
  m_speed = speed;
  // The count marks this play: if luaFunc starts another, playCount_ has moved on and the modes
  // stay as the new play set them. The weak self covers a component destroyed before the finish.
  m_XClipletDirector->ActionFinish = [self = Weak(this), luaFunc, play = ++playCount_] {
    luaFunc();
    // The function may have started the next speed play.
    if (self && self->playCount_ == play) self->RestoreModes();
  };
  // The finish action is already in place, so even a play that ends at once reports it.
  m_XClipletDirector->PlayByStartTime(startTime);
}

void XClipletDirectorExtend::OnlyPlay() {
  TakeDirectors();
  if (m_XClipletDirector) m_XClipletDirector->Play();
}

void XClipletDirectorExtend::DoEvaluate() {
  OnlyPlay();
  if (m_ClipletDirector) m_ClipletDirector->Evaluate();
}

void XClipletDirectorExtend::Awake() {
  TakeDirectors();
  m_Animator = GetComponent<Animator>();
  // The modes are recorded once, before a speed play changes them. Reading them in PlayWithSpeed
  // would make a second play restore Manual.
  if (m_Animator) m_updateMode = m_Animator->updateMode;
  if (m_ClipletDirector) m_lastMode = m_ClipletDirector->updateMode;
}

void XClipletDirectorExtend::Update() {
  // At speed 2, a frame of 0.02 seconds moves the timeline by 0.04.
  if (m_speed != 0 && m_ClipletDirector) m_ClipletDirector->Advance(Time::DeltaTime() * m_speed);
}

void XClipletDirectorExtend::TakeDirectors() {
  m_ClipletDirector = GetComponent<ClipletDirector>();
  m_XClipletDirector = GetComponent<XClipletDirector>();
}

void XClipletDirectorExtend::RestoreModes() {
  if (m_ClipletDirector) m_ClipletDirector->updateMode = m_lastMode;
  if (m_Animator) m_Animator->updateMode = m_updateMode;
}

void XClipletDirectorExtend::Describe(TypeBuilder<XClipletDirectorExtend>& type) {
  type.Method("OnlyPlay", &Self::OnlyPlay).Method("DoEvaluate", &Self::DoEvaluate);
}

void XClipletDirectorExtends::PlayWithSpeed(XClipletDirector& director, float speed,
                                            const Action& luaFunc) {
  PlayWithSpeedByStartTime(director, speed, luaFunc, 0);
}

void XClipletDirectorExtends::PlayWithSpeedByStartTime(XClipletDirector& director, float speed,
                                                       const Action& luaFunc, float startTime) {
  director.GetOrAddComponent<XClipletDirectorExtend>()->PlayWithSpeed(speed, luaFunc, startTime);
}

void XClipletDirectorExtends::PlayWithFinishCb(XClipletDirector& director, const Action& luaFunc) {
  director.ActionFinish = luaFunc;
}

// Counts from the next Update: adding 0.5 to a speed of 1 gives 1.5, and adding -1.5 to that halts
// the advance.
void XClipletDirectorExtends::AddSpeed(XClipletDirector& director, float addSpeed) {
  director.GetOrAddComponent<XClipletDirectorExtend>()->m_speed += addSpeed;
}

void XClipletDirectorExtends::SetWrapMode(XClipletDirector& director, int mode) {
  if (const auto wrapped = director.GetComponent<ClipletDirector>()) {
    wrapped->wrapMode = static_cast<ClipletDirector::WrapMode>(mode);
  }
}

void XClipletDirectorExtends::Describe(TypeBuilder<XClipletDirector>& type) {
  type.Method("PlayWithSpeed", &PlayWithSpeed)
      .Method("PlayWithSpeedByStartTime", &PlayWithSpeedByStartTime)
      .Method("PlayWithFinishCb", &PlayWithFinishCb)
      .Method("AddSpeed", &AddSpeed)
      .Method("SetWrapMode", &SetWrapMode);
}

}  // namespace ostrel::presentation
