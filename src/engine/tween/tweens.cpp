/*
 * Builds tweens for the engine's own values out of a few helpers. Animate is at the bottom: its
 * prepare step runs when the tween first shows, reads the target and returns the function that
 * shows a progress. Towards goes to a value, Turn to angles, and Adding hands out shares of a
 * change; many public methods just pass a getter and a setter to one of them. Jumps, shakes, looks
 * and typed text use Animate directly.
 */
#include "engine/tween/tweens.h"

#include <algorithm>

#include "base/pattern.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "engine/math/scalar.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr int kMostSwings = 4096;

/// `prepare` reads the target and returns what shows a progress on it.
template <class T, class Prepare>
Ref<Tween> Animate(T& target, float duration, Prepare prepare) {
  // The weak reference keeps the tween from holding its target alive. Seek tests the target before
  // it shows anything, so it can be dereferenced here.
  return Tween::Start(&target, duration, [target = Weak(&target), prepare]() -> Tween::Shower {
    return [target, show = prepare(*target)](float t) mutable { show(*target, t); };
  });
}

template <class T, class V, class Get, class Set>
Ref<Tween> Towards(T& target, V to, float duration, Get get, Set set) {
  return Animate(target, duration, [=](T& start) {
    return [=, from = V(std::invoke(get, start))](T& now, float t) {
      // At 1 the sum can miss: in floats, 100000000 + (1 - 100000000) gives 0, not 1. Progress
      // outside 0..1 is not clamped, so eases such as OutBack overshoot.
      std::invoke(set, now, t == 1 ? to : from + (to - from) * t);
    };
  });
}

template <class T, class Get, class Set>
Ref<Tween> AxisTowards(T& target, int axis, float to, float duration, Get get, Set set) {
  CheckedIndex(axis, 3);
  const auto getAxis = [=](T& self) { return (self.*get)()[axis]; };
  const auto setAxis = [=](T& self, float value) {
    // Read anew for each showing, so tweens on x and y of one target can run side by side.
    Vector3 whole = (self.*get)();
    whole[axis] = value;
    (self.*set)(whole);
  };
  return Towards(target, to, duration, getAxis, setAxis);
}

Ref<Tween> Turn(Transform& target, Vector3 to, float duration, RotateMode mode,
                Vector3 (Transform::*get)() const, void (Transform::*set)(Vector3)) {
  return Animate(target, duration, [=](Transform& start) {
    const Vector3 from = (start.*get)();
    // Beyond360 keeps this plain difference: from 350 to 10 turns by -340, where Shortest turns by
    // 20.
    Vector3 turn = to - from;
    for (int axis = 0; axis < 3 && mode == RotateMode::Shortest; ++axis) {
      turn[axis] = scalar::DeltaAngle(from[axis], to[axis]);
    }
    return [=](Transform& now, float t) { (now.*set)(from + turn * t); };
  });
}

/// `add` gets each step's share of the whole.
template <class Add>
Ref<Tween> Adding(Transform& target, float duration, Add add) {
  return Animate(target, duration, [=](Transform&) {
    return [add, shown = 0.0f](Transform& now, float t) mutable {
      // The shares add up to the latest progress: 0.25 and then 0.75 adds 0.25 and 0.5. Going
      // backwards, the share is negative and takes the change off again.
      add(now, std::exchange(shown, t), t);
    };
  });
}

/// The offsets that a shake swings between, from rest to rest.
std::vector<Vector3> Swings(int count, Vector3 strength, float randomness) {
  // One entry more than there are stretches; the first and last stay as they are created, since
  // the loop fills just those between.
  std::vector<Vector3> swings(count + 1);
  float angle = scalar::RandomRange(0.0f, 360.0f);
  for (int i = 1; i < count; ++i) {
    angle += 180 + scalar::RandomRange(-randomness, randomness);
    const float tilt = scalar::RandomRange(-randomness, randomness);
    const Vector3 direction = Quaternion::Euler({0, tilt, angle}) * Vector3::Right();
    // Fades evenly: of 10 stretches, the first swing has full strength and the last, at i = 9, has
    // 0.2.
    swings[i] = direction * strength * (1 - static_cast<float>(i - 1) / count);
  }
  return swings;
}

/// Each character of the text, with the tags that stand in front of it.
std::vector<std::string> Letters(const std::string& text) {
  static const Pattern letter(R"((?:</?[a-zA-Z][^<>]*>)*+(?:.|$))", {.dotMatchesNewline = true});
  std::vector<std::string> letters;
  for (const Pattern::Match& match : letter.FindAll(text)) {
    // Tags at the very end have no character to stand in front of and join the last letter: Hi in
    // bold tags gives the opening tag with H, then i with the closing tag.
    const bool isOnlyTags = match.End() == text.size() && match.groups[0].ends_with('>');
    if (isOnlyTags && !letters.empty()) {
      letters.back() += match.groups[0];
    } else if (!match.groups[0].empty()) {
      letters.emplace_back(match.groups[0]);
    }
  }
  return letters;
}

}  // namespace

Ref<Tween> Tweens::Number(float from, float to, float duration, Callback<void(float)> show) {
  return Tween::Start(nullptr, duration, [=]() -> Tween::Shower {
    return [=](float t) { show(t == 1 ? to : scalar::LerpUnclamped(from, to, t)); };
  });
}

Ref<Tween> Tweens::Move(Transform& target, Vector3 to, float duration) {
  return Towards(target, to, duration, &Transform::GetPosition, &Transform::SetPosition);
}

Ref<Tween> Tweens::MoveAxis(Transform& target, int axis, float to, float duration) {
  return AxisTowards(target, axis, to, duration, &Transform::GetPosition, &Transform::SetPosition);
}

Ref<Tween> Tweens::LocalMove(Transform& target, Vector3 to, float duration) {
  return Towards(target, to, duration, &Transform::GetLocalPosition, &Transform::SetLocalPosition);
}

Ref<Tween> Tweens::LocalMoveAxis(Transform& target, int axis, float to, float duration) {
  return AxisTowards(target, axis, to, duration, &Transform::GetLocalPosition,
                     &Transform::SetLocalPosition);
}

Ref<Tween> Tweens::AnchorMove(RectTransform& target, Vector2 to, float duration) {
  return Towards(target, to, duration, &RectTransform::GetAnchoredPosition,
                 &RectTransform::SetAnchoredPosition);
}

Ref<Tween> Tweens::AnchorMove3D(RectTransform& target, Vector3 to, float duration) {
  return Towards(target, to, duration, &RectTransform::GetAnchoredPosition3D,
                 &RectTransform::SetAnchoredPosition3D);
}

Ref<Tween> Tweens::AnchorMoveAxis(RectTransform& target, int axis, float to, float duration) {
  // The 3D position is used, as axis 2 has no place in a Vector2.
  return AxisTowards(target, axis, to, duration, &RectTransform::GetAnchoredPosition3D,
                     &RectTransform::SetAnchoredPosition3D);
}

Ref<Tween> Tweens::LocalJump(Transform& target, Vector3 to, float power, int jumps,
                             float duration) {
  const Ref<Tween> tween = Animate(target, duration, [=](Transform& start) {
    return [=, from = start.GetLocalPosition()](Transform& now, float t) {
      // A jump count below 1 is taken as 1. With 2 jumps, progress 0.25 is the middle of the first
      // hop, where 4 * power * 0.5 * 0.5 is the full power; at progress 1 the hop is 0 again, so
      // it lands on the goal.
      const float hop = scalar::Repeat(t * static_cast<float>(std::max(jumps, 1)), 1);
      now.SetLocalPosition(Vector3::LerpUnclamped(from, to, t) +
                           Vector3::Up() * (4 * power * hop * (1 - hop)));
    };
  });
  // Replaces the default OutQuad, which would make the first hops faster than the last. A caller
  // can still set another ease.
  return &tween->SetEase(Ease::Linear);
}

Ref<Tween> Tweens::ShakePosition(Transform& target, float duration, Vector3 strength, int vibrato,
                                 float randomness) {
  // At least 2 stretches, so that there is a swing between the two rests. Vibrato 10 over 0.5
  // seconds gives 5 stretches, thus 4 swings.
  const int count = std::clamp(Truncate<int>(vibrato * duration), 2, kMostSwings);
  const Ref<Tween> tween = Animate(target, duration, [=](Transform& start) {
    return [count, rest = start.GetLocalPosition(), swings = Swings(count, strength, randomness)](
               Transform& now, float t) {
      // Without the clamp, an overshooting ease would index outside the list.
      const float place = scalar::Clamp01(t) * count;
      // At progress 1 the place is count itself; the last stretch is then taken at fraction 1,
      // which is rest.
      const int index = std::min(Truncate<int>(place), count - 1);
      now.SetLocalPosition(rest + Vector3::Lerp(swings[index], swings[index + 1], place - index));
    };
  });
  return &tween->SetEase(Ease::Linear);
}

Ref<Tween> Tweens::Scale(Transform& target, Vector3 to, float duration) {
  return Towards(target, to, duration, &Transform::GetLocalScale, &Transform::SetLocalScale);
}

Ref<Tween> Tweens::Rotate(Transform& target, Vector3 to, float duration, RotateMode mode) {
  return Turn(target, to, duration, mode, &Transform::GetEulerAngles, &Transform::SetEulerAngles);
}

Ref<Tween> Tweens::LocalRotate(Transform& target, Vector3 to, float duration, RotateMode mode) {
  return Turn(target, to, duration, mode, &Transform::GetLocalEulerAngles,
              &Transform::SetLocalEulerAngles);
}

Ref<Tween> Tweens::LookAt(Transform& target, Vector3 point, float duration) {
  return Animate(target, duration, [=](Transform& start) {
    // The direction is fixed when the tween begins; moving the transform later does not change it.
    const Quaternion to = Quaternion::LookRotation(point - start.GetPosition());
    return [to, from = start.GetRotation()](Transform& now, float t) {
      now.SetRotation(Quaternion::SlerpUnclamped(from, to, t));
    };
  });
}

Ref<Tween> Tweens::ScaleBy(Transform& target, Vector3 by, float duration) {
  return Adding(target, duration, [by](Transform& now, float before, float t) {
    now.SetLocalScale(now.GetLocalScale() + by * (t - before));
  });
}

Ref<Tween> Tweens::RotateBy(Transform& target, Vector3 by, float duration) {
  return Adding(target, duration, [by](Transform& now, float before, float t) {
    // Angles on several axes do not add up as rotations do, so what was shown before is undone and
    // the turn up to t applied whole: for 90 degrees, going from 0.5 to 1 takes back 45 and turns
    // by 90.
    now.SetLocalRotation(now.GetLocalRotation() * Quaternion::Euler(by * before).Inverse() *
                         Quaternion::Euler(by * t));
  });
}

Ref<Tween> Tweens::Tint(Graphic& target, Color to, float duration) {
  return Towards(target, to, duration, &Graphic::GetColor, &Graphic::SetColor);
}

Ref<Tween> Tweens::Fade(Graphic& target, float alpha, float duration) {
  // The colour is read at each showing, so a change that others make to its red, green or blue is
  // kept.
  return Towards(
      target, alpha, duration, [](Graphic& self) { return self.GetColor().a; },
      [](Graphic& self, float a) { self.SetColor(self.GetColor().WithAlpha(a)); });
}

Ref<Tween> Tweens::Fade(CanvasGroup& target, float alpha, float duration) {
  return Towards(target, alpha, duration, &CanvasGroup::GetAlpha, &CanvasGroup::SetAlpha);
}

Ref<Tween> Tweens::Fill(Image& target, float amount, float duration) {
  return Towards(target, amount, duration, &Image::GetFillAmount, &Image::SetFillAmount);
}

Ref<Tween> Tweens::TypeText(TextGraphic& target, std::string to, float duration) {
  return Animate(target, duration, [to = std::move(to)](TextGraphic& start) {
    return [to, fresh = Letters(to), old = Letters(start.GetText())](TextGraphic& now, float t) {
      if (t >= 1) return now.SetText(to);
      const auto share = [t](const auto& letters) { return Truncate<size_t>(t * letters.size()); };
      std::string text;
      for (size_t i = 0; i < share(fresh); ++i) text += fresh[i];
      // The old text shrinks at its own pace and gives way to the new: halfway, XY over abcd shows
      // Xcd, and WXYZ over ab shows WX.
      for (size_t i = std::max(share(fresh), share(old)); i < old.size(); ++i) text += old[i];
      now.SetText(text);
    };
  });
}

void Tweens::Describe(TypeBuilder<Tweens>& type) {
  // A function pointer carries no default arguments, so the declared ones are given again here.
  type.StaticMethod("ShakePosition", &ShakePosition).Defaults(90);
  type.StaticMethod("Rotate", &Rotate).Defaults(RotateMode::Shortest);
  type.StaticMethod("LocalRotate", &LocalRotate).Defaults(RotateMode::Shortest);
  type.StaticMethod("Number", &Number)
      .StaticMethod("Move", &Move)
      .StaticMethod("MoveAxis", &MoveAxis)
      .StaticMethod("LocalMove", &LocalMove)
      .StaticMethod("LocalMoveAxis", &LocalMoveAxis)
      .StaticMethod("AnchorMove", &AnchorMove)
      .StaticMethod("AnchorMove3D", &AnchorMove3D)
      .StaticMethod("AnchorMoveAxis", &AnchorMoveAxis)
      .StaticMethod("LocalJump", &LocalJump)
      .StaticMethod("Scale", &Scale)
      .StaticMethod("LookAt", &LookAt)
      .StaticMethod("ScaleBy", &ScaleBy)
      .StaticMethod("RotateBy", &RotateBy)
      .StaticMethod("Tint", &Tint)
      .StaticMethod("Fade", Overload<Graphic&, float, float>(&Fade))
      .StaticMethod("Fade", Overload<CanvasGroup&, float, float>(&Fade))
      .StaticMethod("Fill", &Fill)
      .StaticMethod("TypeText", &TypeText);
}

}  // namespace ostrel::engine
