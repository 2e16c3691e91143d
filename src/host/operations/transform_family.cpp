#include "host/operations/transform_family.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_utility.h"
#include "engine/render/camera.h"
#include "engine/tween/tweens.h"
#include "reflect/type_builder.h"

namespace ostrel::host {
namespace {

using Done = const TweenDone&;

/// Describes functions of a transform as methods of the receiver.
template <class Receiver>
class Family {
 public:
  explicit Family(TypeBuilder<Receiver>& type) : type_(type) {}

  template <class Operation>
  TypeBuilder<Receiver>& Add(std::string_view name, Operation) {
    return type_.Method(name, Lifted<Operation>(+Operation()));
  }

  /// The callback, which comes last, may be left out.
  template <class Operation>
  void AddTween(std::string_view name, Operation operation) {
    Add(name, operation).Defaults(Value());
  }

 private:
  template <class Operation, class R, class... A>
  static auto Lifted(R (*)(Transform&, A...)) {
    return +[](Receiver& self, A... arguments) -> R {
      return Operation()(*self.GetTransform(), arguments...);
    };
  }

  TypeBuilder<Receiver>& type_;
};

void Give(Vector3 value, float& x, float& y, float& z) {
  x = value.x;
  y = value.y;
  z = value.z;
}

void Give(Vector2 value, float& x, float& y) {
  x = value.x;
  y = value.y;
}

template <class Receiver>
void AddPlacement(Family<Receiver> family) {
  family.Add("GetPosition",
             [](Transform& t, float& x, float& y, float& z) { Give(t.GetPosition(), x, y, z); });
  family.Add("GetLocalPosition", [](Transform& t, float& x, float& y, float& z) {
    Give(t.GetLocalPosition(), x, y, z);
  });
  family.Add("GetLocalScale",
             [](Transform& t, float& x, float& y, float& z) { Give(t.GetLocalScale(), x, y, z); });
  family.Add("SetPosition",
             [](Transform& t, float x, float y, float z) { t.SetPosition({x, y, z}); });
  family.Add("SetLocalPosition",
             [](Transform& t, float x, float y, float z) { t.SetLocalPosition({x, y, z}); });
  family.Add("SetLocalPositionTo", [](Transform& t, float x, float y, float z, float v) {
    t.SetLocalPosition(Vector3::Lerp(t.GetLocalPosition(), {x, y, z}, v));
  });
  family.Add("RectTransformlocalPositionAdd", [](Transform& t, float x, float y) {
    t.SetLocalPosition(t.GetLocalPosition() + Vector3{x, y, 0});
  });
  family.Add("SetLocalScale",
             [](Transform& t, float x, float y, float z) { t.SetLocalScale({x, y, z}); });
  family.Add("SetForward",
             [](Transform& t, float x, float y, float z) { t.SetForward({x, y, z}); });
  family.Add("SetRotation",
             [](Transform& t, float x, float y, float z) { t.SetEulerAngles({x, y, z}); });
  family.Add("SetLocalRotation",
             [](Transform& t, float x, float y, float z) { t.SetLocalEulerAngles({x, y, z}); });
  family.Add("RotationWord",
             [](Transform& t, float x, float y, float z) { t.Rotate({x, y, z}, Space::World); });
  family.Add("RotationSelf", [](Transform& t, float x, float y, float z) { t.Rotate({x, y, z}); });
  family
      .Add("DestroyThis",
           [](Transform& t, float delay) { StageObject::Destroy(t.GetNode(), delay); })
      .Defaults(0);
  family.Add("DestroyChildren", [](Transform& t) {
    for (const Ref<StageNode>& child : t.ChildNodes()) StageObject::Destroy(child);
  });
}

template <class Receiver>
void AddRectangle(Family<Receiver> family) {
  family.Add("GetAnchoredPosition",
             [](Transform& t, float& x, float& y) { Give(AsRect(t).GetAnchoredPosition(), x, y); });
  family.Add("SetAnchoredPosition", [](Transform& t, float x, float y) {
    RectTransformWrapExpend::SetAnchoredPosition(t, x, y);
  });
  family.Add("GetSizeDelta",
             [](Transform& t, float& x, float& y) { Give(AsRect(t).GetSizeDelta(), x, y); });
  family.Add("SetSizeDelta",
             [](Transform& t, float x, float y) { AsRect(t).SetSizeDelta({x, y}); });
  family.Add("ForceRebuildLayoutImmediate",
             [](Transform& t) { Layout::ForceRebuildImmediate(AsRect(t)); });
  family.Add("MarkLayoutForRebuild", [](Transform& t) { Layout::MarkForRebuild(&AsRect(t)); });

  family
      .Add("RectangleContainsScreenPoint",
           [](Transform& t, Vector2 point, const Weak<Camera>& camera) {
             return RectUtility::ContainsScreenPoint(AsRect(t), point, camera);
           })
      .Defaults(Value());
  family.Add("RectangleContainsScreenPoint", [](Transform& t, float x, float y) {
    return RectUtility::ContainsScreenPoint(AsRect(t), {x, y}, nullptr);
  });

  constexpr const char* kToLocal = "ScreenPointToLocalPointInRectangle";
  family.Add(kToLocal, [](Transform& t, Vector2 point, const Weak<Camera>& camera, Vector2& local) {
    return RectUtility::ScreenPointToLocalPoint(AsRect(t), point, camera, local);
  });
  family.Add(kToLocal, [](Transform& t, Vector2 point, Vector2& local) {
    return RectUtility::ScreenPointToLocalPoint(AsRect(t), point, CanvasCameraOf(t), local);
  });
  family.Add(kToLocal, [](Transform& t, float x, float y, float& localX, float& localY) {
    Vector2 local;
    const bool hit =
        RectUtility::ScreenPointToLocalPoint(AsRect(t), {x, y}, CanvasCameraOf(t), local);
    Give(local, localX, localY);
    return hit;
  });
}

template <int axis>
constexpr auto kAnchorMoveAlong = [](Transform& t, float to, float duration, Done done) {
  return Started(Tweens::AnchorMoveAxis(AsRect(t), axis, to, duration), done);
};

template <int axis>
constexpr auto kLocalMoveAlong = [](Transform& t, float to, float duration, Done done) {
  return Started(Tweens::LocalMoveAxis(t, axis, to, duration), done);
};

template <class Receiver>
void AddTweens(Family<Receiver> family) {
  family.AddTween("DoAnchorMove", [](Transform& t, float x, float y, float duration, Done done) {
    return Started(Tweens::AnchorMove(AsRect(t), {x, y}, duration), done);
  });
  family.AddTween("DoAnchorMoveX", kAnchorMoveAlong<0>);
  family.AddTween("DoAnchorMoveY", kAnchorMoveAlong<1>);
  family.AddTween("DoMove", [](Transform& t, float x, float y, float z, float duration, Done done) {
    return Started(Tweens::Move(t, {x, y, z}, duration), done);
  });
  family.AddTween("DoMove", [](Transform& t, Vector3 to, float duration, Done done) {
    return Started(Tweens::Move(t, to, duration), done);
  });
  family.AddTween("DoLocalMoveX", kLocalMoveAlong<0>);
  family.AddTween("DoLocalMoveY", kLocalMoveAlong<1>);
  family.AddTween("DoLocalMoveZ", kLocalMoveAlong<2>);
  family.AddTween("DoLocalMoveTo", [](Transform& t, Vector3 to, float duration, Done done) {
    return Started(Tweens::LocalMove(t, to, duration), done);
  });
  family.AddTween("DoShakePosition",
                  [](Transform& t, float duration, Vector3 strength, int vibrato, Done done) {
                    return Started(Tweens::ShakePosition(t, duration, strength, vibrato), done);
                  });
}

}  // namespace

template <class Receiver>
void DescribeTransformFamily(TypeBuilder<Receiver>& type) {
  AddPlacement(Family(type));
  AddRectangle(Family(type));
  AddTweens(Family(type));
}

template void DescribeTransformFamily(TypeBuilder<Component>&);
template void DescribeTransformFamily(TypeBuilder<StageNode>&);

RectTransform& AsRect(Transform& transform) {
  auto* rect = Cast<RectTransform>(&transform);
  if (!rect) Throw(ErrorKind::InvalidCast, transform.GetName() + " has no RectTransform");
  return *rect;
}

Ref<Tween> Started(const Ref<Tween>& tween, const TweenDone& callback) {
  return &tween->SetEase(Ease::Linear).OnComplete(callback);
}

Ref<Tween> DoScale(Transform& transform, Vector3 dst, float duration, const TweenDone& callback) {
  return Started(Tweens::Scale(transform, dst, duration), callback);
}

Weak<Camera> CanvasCameraOf(const Transform& transform) {
  const Weak<Canvas> canvas = transform.GetComponentInParent<Canvas>();
  return canvas ? canvas->GetWorldCamera() : nullptr;
}

}  // namespace ostrel::host
