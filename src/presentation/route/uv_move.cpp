/*
 * Moves an icon along numbered way-points while a background and a line texture scroll beneath it.
 * CreateMoveItem builds a MoveInfo, which reads the way-points and adds a mover to each of the
 * three nodes; each Move then plays one section. The icon first crosses the screen with the
 * textures at rest, and once the route's sections are used up the textures scroll too. The
 * background's FixedUpdate drives the icon, and the icon's arrival ends the section and calls the
 * callback.
 */
#include "presentation/route/uv_move.h"

#include <fmt/core.h>

#include <algorithm>
#include <limits>

#include "base/number.h"
#include "engine/assets/texture.h"
#include "engine/scene/console.h"
#include "engine/scene/stage_node.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {
namespace {

// Gives 0 without an image or a texture, which Move tests before it divides.
int TextureWidth(const RawImage* image) {
  return image && image->GetTexture() ? image->GetTexture()->GetWidth() : 0;
}

/// The text form that the route logs use for a number.
std::string Text(float value) { return Value(value).ToText(); }

// Counters and sids come from scripts, so the arithmetic on them is done wide: a sid is a section
// times 100, and a counter that has reached the end of an int stays there.

int64_t FirstSid(int64_t section) { return section * 100; }

void Advance(int& counter) {
  if (counter < std::numeric_limits<int>::max()) ++counter;
}

}  // namespace

// UIUVMove

float UIUVMove::Distance() const {
  // Sections repeat after maxCount: with maxCount 4, index 5 gives m = 1 and measures from
  // way-point 100 to way-point 200. Index 4 gives m = 0 and measures from way-point 400 to the
  // last one.
  const int64_t m = CheckedRemainder(currentIndex, maxCount);
  if (m == 0) {
    const auto start = std::ranges::find(pointSids, FirstSid(currentIndex));
    if (start != pointSids.end() && !pointList.empty()) {
      return pointList.back().x - pointList[start - pointSids.begin()].x;
    }
  }
  // Later laps with m = 0 find no way-point here and scroll nothing, as the route always did.
  const Vector2* first = nullptr;
  const Vector2* last = nullptr;
  for (size_t i = 0; i < pointSids.size() && i < pointList.size(); ++i) {
    if (pointSids[i] != FirstSid(m) && pointSids[i] != FirstSid(m + 1)) continue;
    if (!first) first = &pointList[i];
    last = &pointList[i];
  }
  // If only one of the two way-points exists, first and last are the same and the distance is 0.
  return first ? last->x - first->x : 0;
}

void UIUVMove::Move() {
  // In the opening sections only the index is counted up and the texture rests. With maxCount 4,
  // an index of 2 becomes 3 here; from 4 on, FixedUpdate advances it when the scroll ends.
  if (currentIndex < maxCount) {
    ++currentIndex;
    return;
  }
  const float distance = Distance();
  const int width = TextureWidth(image.Get());
  Console::LogError("Distences" + Text(distance) + "  image.texture.width" + std::to_string(width));
  // Converted to uv units, where 1 is a full texture width: 300 on a texture 1200 wide is 0.25.
  moveDis = width > 0 ? distance / static_cast<float>(width) : 0;
  _startMove = true;
}

void UIUVMove::FixedUpdate() {
  if (!isFixUpdate) return;
  if (_startMove && image) {
    float step = speed;
    // The last step is cut to what remains, so the scroll ends exactly on moveDis: 0.25 at speed
    // 0.1 takes 0.1, 0.1 and 0.05. A distance of 0 ends at once and still advances the index.
    if (moveDis - speed <= 0) {
      step = moveDis;
      _startMove = false;
      Advance(currentIndex);
    }
    Rect uv = image->GetUvRect();
    uv.x += step;
    image->SetUvRect(uv);
    moveDis -= step;
  }
  // Called even when nothing scrolls, because the icon has no other driver. The -1 tells it that
  // the background adds no shift.
  if (iconMove) iconMove->OnUpdate(_startMove ? speed : -1);
}

// UIUVMerageMove

const Vector2 UIUVMerageMove::textureMoveDir{-1, 0};

void UIUVMerageMove::Init() {
  // The starting place is the way-point that opens the section, so index 4 looks for sid 400. If
  // it is not found, the icon stays where it is.
  const auto start = std::ranges::find(pointSids, FirstSid(currentIndex));
  if (start == pointSids.end() ||
      static_cast<size_t>(start - pointSids.begin()) >= pointList.size()) {
    Console::LogError(
        fmt::format("the route has no way-point {} to start from", FirstSid(currentIndex)));
    return;
  }
  realPoint = pointList[start - pointSids.begin()];
  Place();
  Console::LogError(fmt::format("({}, {})", Text(realPoint.x), Text(realPoint.y)));
}

void UIUVMerageMove::BuildPath() {
  points.clear();
  const int64_t a = CheckedRemainder(currentIndex, maxCount);
  const int64_t q = CheckedDivide(currentIndex, maxCount);
  for (size_t i = 0; i < pointSids.size() && i < pointList.size(); ++i) {
    const int sid = pointSids[i];
    // The opening way-point is left out because the icon already stands there. With maxCount 4,
    // index 2 takes sids 201 to 300, and index 4 takes everything above 400.
    const bool inSection =
        a != 0 ? sid > FirstSid(a) && sid <= FirstSid(a + 1) : sid > FirstSid(maxCount);
    if (!inSection) continue;
    // Each finished lap shifts the path by one line texture width. With maxCount 4, index 6 reuses
    // sids 201 to 300 one width further on. Index 8 still belongs to the lap that began at 5,
    // hence q - 1, which is also one width.
    const int64_t laps = a != 0 ? q : q - 1;
    points.push_back(
        {pointList[i].x + static_cast<float>(linewith) * static_cast<float>(laps), pointList[i].y});
  }
}

void UIUVMerageMove::Aim() {
  targetPoint = At(points, currentPointIndex);
  const Vector2 toTarget = targetPoint - realPoint;
  // A target practically at the icon's place gets a zero direction, so that no vector of length 0
  // is normalised.
  dir = toTarget.Magnitude() <= 0.00001f ? Vector2{} : toTarget.Normalized();
}

void UIUVMerageMove::Move(Callback<void()> moveFinish) {
  // Stored before the path is tested, since an empty section calls it too.
  action = std::move(moveFinish);
  BuildPath();
  if (points.empty()) {
    Console::LogError(fmt::format("the route has no way-points in section {}", currentIndex));
    _startMove = false;
    currentPointIndex = 0;
    // An empty section counts as finished: the index advances and the callback runs at once, so a
    // chain of moves goes on.
    Advance(currentIndex);
    if (auto call = action) call();
    return;
  }
  // A call in the middle of a section starts the new path from its beginning.
  if (currentPointIndex < 0 || currentPointIndex >= static_cast<int>(points.size()))
    currentPointIndex = 0;
  Aim();
  _startMove = true;
}

void UIUVMerageMove::Arrive() {
  // Snaps to the way-point, so rounding from the steps does not build up along the route.
  realPoint = targetPoint;
  if (int64_t{currentPointIndex} + 1 < static_cast<int64_t>(points.size())) {
    ++currentPointIndex;
    Aim();
    return;
  }
  // All state is settled before the callback runs, because the callback may start the next section
  // through Move.
  currentPointIndex = 0;
  _startMove = false;
  Advance(currentIndex);
  // Called through a copy, since a nested Move assigns action while the call is still running.
  if (auto call = action) call();
}

void UIUVMerageMove::OnUpdate(float speedActive) {
  if (!_startMove) return;
  // Arrival needs a distance strictly below speed, so speed must be above 0. At speed 5, an icon
  // exactly 5 away steps onto the point and arrives on the next update.
  if (Vector2::Distance(realPoint, targetPoint) < speed) {
    Arrive();
  } else {
    realPoint = realPoint + dir * speed;
  }
  if (speedActive > 0) {
    textureMoveCache = textureMoveCache +
                       textureMoveDir.Normalized() * (static_cast<float>(linewith) * speedActive);
  }
  Place();
}

void UIUVMerageMove::Place() {
  // realPoint runs on along the endless route, and the gathered scroll brings it back to the
  // screen.
  const Vector2 at = realPoint + textureMoveCache;
  GetTransform()->SetLocalPosition({at.x, at.y, 0});
}

// MoveInfo

void MoveInfo::ReadPoints(Transform& root) {
  // The map orders the way-points by sid, whatever their order in the tree. Distance depends on
  // this when it takes the first and last match, and BuildPath when it lists the path.
  std::map<int, Vector2> found;
  const auto visit = [&](const auto& self, Transform& node) -> void {
    const Weak<StageNode> owner = node.GetNode();
    // An inactive node hides its whole subtree from the route.
    if (!owner->GetActiveInHierarchy()) return;
    // A node whose name is not a number gives no way-point, but its children are still visited.
    if (const auto sid = TryParse<int>(owner->GetName())) {
      if (!found.try_emplace(*sid, Vector2{node.GetLocalPosition().x, node.GetLocalPosition().y})
               .second) {
        Throw(ErrorKind::Argument,
              fmt::format("An item with the same key has already been added. Key: {}", *sid));
      }
    }
    // Walks a copy of the child list that holds references, so the list itself is not iterated
    // during the recursion.
    for (const Ref<StageNode>& child :
         std::vector<Ref<StageNode>>(node.ChildNodes().begin(), node.ChildNodes().end())) {
      self(self, *child->GetTransform());
    }
  };
  visit(visit, root);
  // Fills both lists in step, so that one index fits both. Ascending order also matters for
  // maxCount: when it stands at 3, the first sid of 400 or more raises it to 4.
  for (const auto& [sid, place] : found) {
    pointSid.push_back(sid);
    pointInfo.push_back(place);
    // At most one step a way-point.
    if (sid >= FirstSid(int64_t{maxCount} + 1)) ++maxCount;
  }
}

MoveInfo::MoveInfo(int currentIndex, Transform& textureTr, Transform& lineTr, Transform& iconTr,
                   Transform& pointTrs, float textureSpeed, float iconSpeed) {
  // Must come first, since all three movers copy the lists and maxCount it fills.
  ReadPoints(pointTrs);
  const auto texture = [&](Transform& node) {
    const Weak<UIUVMove> mover = node.GetNode()->AddComponent<UIUVMove>();
    mover->pointList = pointInfo;
    mover->pointSids = pointSid;
    mover->speed = textureSpeed;
    mover->currentIndex = currentIndex;
    mover->maxCount = maxCount;
    mover->isFixUpdate = true;
    mover->image = node.GetNode()->GetComponent<RawImage>();
    return mover;
  };
  backgroundMove = texture(textureTr);
  lineMove = texture(lineTr);
  iconmMove = iconTr.GetNode()->AddComponent<UIUVMerageMove>();
  UIUVMerageMove& icon = *iconmMove;
  icon.pointList = pointInfo;
  icon.pointSids = pointSid;
  icon.speed = iconSpeed;
  icon.currentIndex = currentIndex;
  icon.maxCount = maxCount;
  // The icon is stepped by the background mover instead of by its own FixedUpdate.
  icon.isFixUpdate = false;
  icon.linewith = TextureWidth(lineMove->image.Get());
  icon.lineSpeed = textureSpeed;
  // Only the background gets the icon. If the line drove it as well, it would move twice per tick.
  backgroundMove->iconMove = iconmMove;
  // Last, because it looks up the starting way-point in the fields set above.
  icon.Init();
}

// UIUVMoveManager

int UIUVMoveManager::id = 1;

int UIUVMoveManager::CreateMoveItem(int currentIndex, Transform& textureTr, Transform& lineTr,
                                    Transform& iconTr, Transform& pointTrs, float textureSpeed,
                                    float iconSpeed) {
  // Both nodes need a RawImage to scroll. This is tested before MoveInfo adds any component, so a
  // refusal with -1 leaves the nodes unchanged.
  if (!textureTr.GetNode()->GetComponent<RawImage>() ||
      !lineTr.GetNode()->GetComponent<RawImage>()) {
    return -1;
  }
  const Ref<MoveInfo> info =
      New<MoveInfo>(currentIndex, textureTr, lineTr, iconTr, pointTrs, textureSpeed, iconSpeed);
  // Counted up before use, so with id starting at 1 the first route gets 2.
  cacheMoveInfo[++id] = info;
  return id;
}

Ref<MoveInfo> UIUVMoveManager::Find(int moveId) const {
  const auto found = cacheMoveInfo.find(moveId);
  return found == cacheMoveInfo.end() ? nullptr : found->second;
}

void UIUVMoveManager::Move(int moveId, Callback<void()> moveFinish) {
  const Ref<MoveInfo> info = Find(moveId);
  if (!info) {
    Console::LogError("沒有id==" + std::to_string(moveId) + "的實例");
    // An unknown id, such as the -1 of a failed creation, still calls back, so a waiting script is
    // not left hanging.
    if (moveFinish) moveFinish();
    return;
  }
  if (info->backgroundMove) info->backgroundMove->Move();
  if (info->lineMove) info->lineMove->Move();
  // Only the icon receives the callback, so a section ends when the icon arrives, not when the
  // textures stop.
  if (info->iconmMove) info->iconmMove->Move(std::move(moveFinish));
}

// UIUVMoveBridage

int UIUVMoveBridage::CreateMoveItem(int currentIndex, Transform& textureTr, Transform& lineTr,
                                    Transform& iconTr, Transform& pointTrs, float textureSpeed,
                                    float iconSpeed) {
  return UIUVMoveManager::Instance().CreateMoveItem(currentIndex, textureTr, lineTr, iconTr,
                                                    pointTrs, textureSpeed, iconSpeed);
}

int UIUVMoveBridage::CreateMoveItem(int currentIndex, Transform& textureTr, Transform& lineTr,
                                    Transform*, Transform& iconTr,
                                    const std::vector<Weak<Transform>>&, Transform& pointTrs,
                                    float textureSpeed, float iconSpeed) {
  // The extra Transform pointer and the list of transforms are ignored.
  return CreateMoveItem(currentIndex, textureTr, lineTr, iconTr, pointTrs, textureSpeed, iconSpeed);
}

void UIUVMoveBridage::UIMovePoint(int moveId, Callback<void()> callBack) {
  UIUVMoveManager::Instance().Move(moveId, std::move(callBack));
}

// TestUV

void TestUV::Start() {
  if (!textureTr || !lineTr || !iconTr || !pointTrs) return;
  const int route = UIUVMoveBridage::CreateMoveItem(4, *textureTr, *lineTr, *iconTr, *pointTrs,
                                                    textureSpeed, iconSpeed);
  // The second section starts inside the first one's callback. The id is captured by value because
  // the callback can outlive Start.
  UIUVMoveBridage::UIMovePoint(route, [route] {
    Console::Log("走完5");
    UIUVMoveBridage::UIMovePoint(route, [] { Console::Log("走完1"); });
  });
}

// Descriptions

void UIUVMove::Describe(TypeBuilder<UIUVMove>& type) {
  type.Field("pointList", &Self::pointList)
      .Field("pointSids", &Self::pointSids)
      .Field("speed", &Self::speed)
      .Field("currentIndex", &Self::currentIndex)
      .Field("maxCount", &Self::maxCount)
      .Field("image", &Self::image)
      .Field("moveDis", &Self::moveDis)
      .Field("iconMove", &Self::iconMove)
      .Field("isFixUpdate", &Self::isFixUpdate)
      .Method("SetStartMove", &Self::SetStartMove)
      .Method("GetStartMove", &Self::GetStartMove)
      .Method("Move", &Self::Move);
}

void UIUVMerageMove::Describe(TypeBuilder<UIUVMerageMove>& type) {
  type.StaticProperty("textureMoveDir", [] { return textureMoveDir; })
      .Field("lineSpeed", &Self::lineSpeed)
      .Field("linewith", &Self::linewith)
      .Field("currentPointIndex", &Self::currentPointIndex)
      .Field("realPoint", &Self::realPoint)
      .Field("targetPoint", &Self::targetPoint)
      .Field("points", &Self::points)
      .Field("dir", &Self::dir)
      .Field("realDir", &Self::realDir)
      .Field("action", &Self::action)
      .Field("textureMoveCache", &Self::textureMoveCache)
      .Method("Move", &Self::Move)
      .Method("OnUpdate", &Self::OnUpdate);
}

void MoveInfo::Describe(TypeBuilder<MoveInfo>& type) {
  type.Field("backgroundMove", &Self::backgroundMove)
      .Field("lineMove", &Self::lineMove)
      .Field("iconmMove", &Self::iconmMove)
      .Field("pointInfo", &Self::pointInfo)
      .Field("pointSid", &Self::pointSid)
      .Field("maxCount", &Self::maxCount);
}

void UIUVMoveManager::Describe(TypeBuilder<UIUVMoveManager>& type) {
  type.StaticProperty("Instance", [] { return Ref<UIUVMoveManager>(&Instance()); })
      .StaticProperty("id", [] { return id; })
      .Method("CreateMoveItem", &Self::CreateMoveItem)
      .Method("Move", &Self::Move)
      .Method("Find", &Self::Find);
}

void UIUVMoveBridage::Describe(TypeBuilder<UIUVMoveBridage>& type) {
  using Seven = int (*)(int, Transform&, Transform&, Transform&, Transform&, float, float);
  using Nine = int (*)(int, Transform&, Transform&, Transform*, Transform&,
                       const std::vector<Weak<Transform>>&, Transform&, float, float);
  // The casts pick the overload, as the bare name would be ambiguous. Both are registered under
  // one name.
  type.StaticMethod("CreateMoveItem", static_cast<Seven>(&CreateMoveItem))
      .StaticMethod("CreateMoveItem", static_cast<Nine>(&CreateMoveItem))
      .StaticMethod("UIMovePoint", &UIMovePoint);
}

void TestUV::Describe(TypeBuilder<TestUV>& type) {
  type.Field("textureTr", &Self::textureTr)
      .Field("lineTr", &Self::lineTr)
      .Field("iconTr", &Self::iconTr)
      .Field("pointTrs", &Self::pointTrs)
      .Field("textureSpeed", &Self::textureSpeed)
      .Field("iconSpeed", &Self::iconSpeed);
}

}  // namespace ostrel::presentation
