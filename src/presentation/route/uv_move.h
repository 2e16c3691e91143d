#pragma once

#include <map>
#include <vector>

#include "core/singletons/singleton.h"
#include "engine/canvas/image.h"
#include "engine/scene/behaviour.h"

namespace ostrel::presentation {

class UIUVMerageMove;

/// Scrolls the texture of its node's raw image along a route, one section a call, once its
/// section counter has caught up with the route's section count.
class UIUVMove : public Behaviour {
  OSTREL_CLASS(UIUVMove, Behaviour, "")

 public:
  /// Way-point places, and their sids, in sid order; the sid is section x 100 + n.
  std::vector<Vector2> pointList;
  std::vector<int> pointSids;
  /// UV units a fixed step for a texture, local units for the icon.
  float speed = 0;
  int currentIndex = 0;
  int maxCount = 1;
  Weak<RawImage> image;
  /// UV distance still to scroll.
  float moveDis = 0;
  /// Driven by this one in every fixed step.
  Weak<UIUVMerageMove> iconMove;
  bool isFixUpdate = false;

  bool GetStartMove() const { return _startMove; }
  void SetStartMove(bool move) { _startMove = move; }
  /// Only counts while the counter is below the section count; scrolls after that.
  void Move();

 protected:
  void FixedUpdate() override;

  bool _startMove = false;

 private:
  float Distance() const;
};

/// Walks an icon from way-point to way-point, shifted with the scrolling line.
class UIUVMerageMove final : public UIUVMove {
  OSTREL_CLASS(UIUVMerageMove, UIUVMove, "")

 public:
  static const Vector2 textureMoveDir;

  float lineSpeed = 0;
  /// The pixel width of the line's texture.
  int linewith = 0;
  int currentPointIndex = 0;
  Vector2 realPoint;
  Vector2 targetPoint;
  std::vector<Vector2> points;
  Vector2 dir;
  Vector2 realDir;
  Callback<void()> action;
  Vector2 textureMoveCache;

  /// Puts the icon on the way-point of the section it starts in.
  void Init();
  /// Walks the current section; `action` runs at its end. A section without way-points counts as
  /// walked at once.
  void Move(Callback<void()> moveFinish);
  /// One fixed step; `speedActive` is how far the line scrolled in it, or -1.
  void OnUpdate(float speedActive);

 private:
  void BuildPath();
  void Aim();
  void Arrive();
  void Place();
};

/// One route: its way-points and its three movers.
class MoveInfo final : public Object {
  OSTREL_CLASS(MoveInfo, Object, "")

 public:
  MoveInfo(int currentIndex, Transform& textureTr, Transform& lineTr, Transform& iconTr,
           Transform& pointTrs, float textureSpeed, float iconSpeed);

  Weak<UIUVMove> backgroundMove;
  Weak<UIUVMove> lineMove;
  Weak<UIUVMerageMove> iconmMove;
  std::vector<Vector2> pointInfo;
  std::vector<int> pointSid;
  int maxCount = 1;

 private:
  void ReadPoints(Transform& root);
};

/// The routes by id. Ids start at 2.
class UIUVMoveManager final : public core::DataSingleton<UIUVMoveManager> {
  OSTREL_CLASS(UIUVMoveManager, core::DataSingleton<UIUVMoveManager>, "")

 public:
  static int id;

  /// -1 when the background or the line has no raw image.
  int CreateMoveItem(int currentIndex, Transform& textureTr, Transform& lineTr, Transform& iconTr,
                     Transform& pointTrs, float textureSpeed, float iconSpeed);
  /// An unknown id is logged, and `moveFinish` runs at once.
  void Move(int moveId, Callback<void()> moveFinish);
  Ref<MoveInfo> Find(int moveId) const;

  void Init() override {}
  void ResetData() override {}
  void Destroy() override {}

 private:
  std::map<int, Ref<MoveInfo>> cacheMoveInfo;
};

/// What the scripts call.
class UIUVMoveBridage {
  OSTREL_STATIC_CLASS(UIUVMoveBridage, "")

 public:
  static int CreateMoveItem(int currentIndex, Transform& textureTr, Transform& lineTr,
                            Transform& iconTr, Transform& pointTrs, float textureSpeed,
                            float iconSpeed);
  /// The second line and the icon list are not used.
  static int CreateMoveItem(int currentIndex, Transform& textureTr, Transform& lineTr,
                            Transform* Line2Tr, Transform& iconTr,
                            const std::vector<Weak<Transform>>& iconsTrs, Transform& pointTrs,
                            float textureSpeed, float iconSpeed);
  static void UIMovePoint(int moveId, Callback<void()> callBack);
};

/// Walks a sample route from its own nodes when it starts.
class TestUV final : public Behaviour {
  OSTREL_CLASS(TestUV, Behaviour, "")

 public:
  Weak<Transform> textureTr;
  Weak<Transform> lineTr;
  Weak<Transform> iconTr;
  Weak<Transform> pointTrs;
  float textureSpeed = 0.01f;
  float iconSpeed = 1;

 protected:
  void Start() override;
};

}  // namespace ostrel::presentation
