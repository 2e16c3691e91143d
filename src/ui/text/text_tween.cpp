/*
 * Starts a typing tween on a label and ends the label's tweens on request; no handle is kept, so
 * Kill finds them by the label.
 */
#include "ui/text/text_tween.h"

#include "engine/tween/tweens.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {

void TextTween::Do(const std::string& content, float duration, const Callback<void()>& onComplete) {
  Tweens::TypeText(*text, content, duration)->SetEase(Ease::Linear).OnComplete(onComplete);
}

void TextTween::Kill(bool complete) { Tween::KillAllOf(text, complete); }

void TextTween::Describe(TypeBuilder<TextTween>& type) {
  type.Field("text", &Self::text).Method("Kill", &Self::Kill);
  // The default lets scripts leave out onComplete.
  type.Method("Do", &Self::Do).Defaults(Value());
}

}  // namespace ostrel::ui
