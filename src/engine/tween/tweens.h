#pragma once

#include <string>

#include "engine/math/color.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"

namespace ostrel::engine {

class CanvasGroup;
class Graphic;
class Image;
class TextGraphic;

/// Shortest takes the short way to the angles; Beyond360 goes through all the degrees up to them.
enum class RotateMode { Shortest, Beyond360 };
OSTREL_ENUM(RotateMode, "Stagehost", Shortest, Beyond360)

/// The tweens of the engine's own values. Each has its first parameter as its target.
class Tweens {
  OSTREL_STATIC_CLASS(Tweens, "Stagehost")

 public:
  /// Of a number that has no target.
  static Ref<Tween> Number(float from, float to, float duration, Callback<void(float)> show);

  // An `axis` is 0 for x, 1 for y and 2 for z; the others are left to whatever else moves them.
  static Ref<Tween> Move(Transform& target, Vector3 to, float duration);
  static Ref<Tween> MoveAxis(Transform& target, int axis, float to, float duration);
  static Ref<Tween> LocalMove(Transform& target, Vector3 to, float duration);
  static Ref<Tween> LocalMoveAxis(Transform& target, int axis, float to, float duration);
  static Ref<Tween> AnchorMove(RectTransform& target, Vector2 to, float duration);
  static Ref<Tween> AnchorMove3D(RectTransform& target, Vector3 to, float duration);
  static Ref<Tween> AnchorMoveAxis(RectTransform& target, int axis, float to, float duration);
  /// In that many hops of that height.
  static Ref<Tween> LocalJump(Transform& target, Vector3 to, float power, int jumps,
                              float duration);
  /// Around its local position, `vibrato` times a second and ever less. Each swing turns from the
  /// opposite of the last by up to `randomness` degrees.
  static Ref<Tween> ShakePosition(Transform& target, float duration, Vector3 strength, int vibrato,
                                  float randomness = 90);

  static Ref<Tween> Scale(Transform& target, Vector3 to, float duration);
  static Ref<Tween> Rotate(Transform& target, Vector3 to, float duration,
                           RotateMode mode = RotateMode::Shortest);
  static Ref<Tween> LocalRotate(Transform& target, Vector3 to, float duration,
                                RotateMode mode = RotateMode::Shortest);
  static Ref<Tween> LookAt(Transform& target, Vector3 point, float duration);
  // These add to what is there, so that several can run at once.
  static Ref<Tween> ScaleBy(Transform& target, Vector3 by, float duration);
  static Ref<Tween> RotateBy(Transform& target, Vector3 by, float duration);

  static Ref<Tween> Tint(Graphic& target, Color to, float duration);
  static Ref<Tween> Fade(Graphic& target, float alpha, float duration);
  static Ref<Tween> Fade(CanvasGroup& target, float alpha, float duration);
  static Ref<Tween> Fill(Image& target, float amount, float duration);
  /// Types the new text over the old one. Rich-text tags come whole, and take no time.
  static Ref<Tween> TypeText(TextGraphic& target, std::string to, float duration);
};

}  // namespace ostrel::engine
