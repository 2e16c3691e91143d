#pragma once

#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/ordered_map.h"
#include "core/math/x_vector.h"
#include "engine/math/color.h"
#include "engine/scene/frameloop.h"
#include "engine/scene/transform.h"

namespace ostrel::engine {
class Animation;
class AnimationState;
class Camera;
}  // namespace ostrel::engine

namespace ostrel::core {

/// The game layer's small helpers. Main thread only.
class GameUtils {
 public:
  static constexpr float kExact = std::numeric_limits<float>::denorm_min();

  // Numbers from table text. A blank text is 0, "_" is a minus sign, and a bad text is an error.

  static float StrToFloat(std::string_view str);
  static int64_t StrToLong(std::string_view str);
  static int16_t StrToShort(std::string_view str);
  /// Knows no "_".
  static uint8_t StrToByte(std::string_view str);
  /// A bad text is 2147483647.
  static int32_t StrToInt(std::string_view str);

  // By the exact type; what is neither a text nor one of the usual numbers is 0.
  static float ObjToFloat(const Value& obj);
  static int32_t ObjToInt(const Value& obj);

  /// "20%" is a share of `baseV` and "20%%" one of `nowV`, both rounded; a plain number is itself.
  static float PropFormat(std::string_view v, float nowV, float baseV, float percentage = 0.01f);
  /// The number, without any "%".
  static float PropFormat(std::string_view prop);
  /// The sum is a percentage when `a1` is.
  static std::string PropAdd(std::string_view a1, std::string_view a2);
  static std::string getNumZeroFill(const Value& v, int count);
  /// Without its last `len` characters, if it has that many.
  static std::string clampStr(std::string_view str, int len = 1);
  /// Halves round up.
  static int64_t CeilAndFloorToLong(double _value);
  static bool FloatEquel(float f1, float f2, float epsilon = kExact);
  static bool EquelEpsilon(Vector3 src, Vector3 dst, float epsilon = kExact);

  // Lists of numbers joined by ",". What is missing is 0.

  /// A channel above 1 counts in 255ths. Three parts give an alpha of 0; the empty text is black.
  static Color StrToColor(std::string_view str);
  static Vector3 StrToVector3(std::string_view str);
  static Vector2 StrToVector2(std::string_view str);
  static std::string Vector3ToStr(Vector3 vec);
  static std::string Vector2ToStr(Vector2 vec);

  // Time.

  /// Replaces each "d", "h", "m" and "s". A unit holds what the next larger one does not take.
  static std::string SecondFormatTohhmmss(int64_t time, std::string_view format);
  static std::string SecondFormat(int32_t time, std::string_view format) {
    return SecondFormatTohhmmss(time, format);
  }
  static std::string FormatDateTime(const DateTime& time) { return time.Format("HH:mm"); }
  /// Rounded to the nearest second.
  static int64_t GetUnixTime();
  // Between Unix seconds and the device's local time.
  static DateTime UnixTimeToDateTime(int64_t unixTime);
  static int64_t DateTimeToUnixTime(const DateTime& dateTime);
  /// -1 before, 0 during and 1 after the days from one "year_month_day" to the other; -1 when
  /// either is empty.
  static int ComparisonData(std::string_view startData, std::string_view endData,
                            const DateTime& nowdata);

  // Copies between the public members of the same name.

  static void CopyFields(const Value& toObj, const Value& byObj);
  static void CopyProps(const Value& toObj, const Value& byObj);
  /// Unlike the other two, it logs a failure and goes on.
  static void CopyFieldToProps(const Value& toObj, const Value& byObj);

  // To the engine's vectors and back. Two dimensions are the ground plane, except in ToVector2U.

  template <class T>
  static Vector3 ToVector3U(XVector3<T> src) {
    return {static_cast<float>(src.x), static_cast<float>(src.y), static_cast<float>(src.z)};
  }
  static Vector3 ToVector3U(XVector2D src, double y = 0) {
    return ToVector3U(XVector3D{src.x, y, src.y});
  }
  static Vector2 ToVector2U(XVector3D src) { return ToVector3U(src).XY(); }
  static Vector2 ToVector2U(XVector2D src) { return ToVector2U(XVector3D{src.x, src.y}); }
  static XVector3F ToVector3F(Vector3 src) { return {src.x, src.y, src.z}; }
  static XVector3D ToVector3D(Vector3 src) { return {src.x, src.y, src.z}; }
  static XVector3D ToVector3(Vector3 src) { return ToVector3D(src); }
  static XVector2D ToVector2D(Vector3 src) { return {src.x, src.z}; }
  /// In double precision too.
  static XVector2D ToVector2F(Vector3 src) { return ToVector2D(src); }
  static Vector2 ToVector2(Vector3 src) { return {src.x, src.z}; }
  static Vector3 ToVector3(Vector2 src, double y = 0) {
    return {src.x, static_cast<float>(y), src.y};
  }

  // A side view: the plane is x-y, and distances are along x alone.

  static float getAngle(Vector3 pos, Vector3 targetPos);
  /// Whether the target's direction is within that many degrees of the transform's turn about y.
  static bool inAtkRange(const Transform& pos, Vector3 targetPos, float atkRange);
  /// Half the difference, not the point between them.
  static float getMiddle(float p1, float p2) { return distance(p1, p2) * 0.5f; }
  static Vector3 getMiddle(Vector3 p1, Vector3 p2);
  static float distance(float x1, float x2) { return std::abs(x1 - x2); }
  static float distance(Vector3 pos, Vector3 targetPos) { return distance(pos.x, targetPos.x); }
  static float distance(const Transform& x1, const Transform& x2);
  /// `atkDistance` holds the reach along x and along y.
  static bool isAtkDistance(const Transform& trans1, const Transform& trans2,
                            std::span<const float> atkDistance);

  // Nodes.

  /// With `notModifyTransform` it keeps its local placement, and otherwise that in the world.
  static void setParent(Transform& child, const Weak<Transform>& parent,
                        bool notModifyTransform = true);
  static void setLayer(const Weak<StageNode>& go, int layer);
  static void SetLayer(Transform& tran, int layer,
                       const std::function<bool(Transform&)>& filter = {},
                       const std::function<void(Transform&)>& doSomething = {});

  /// A copy of `child`, or else a new node, at the origin of `parent` if there is one. The flag has
  /// no effect.
  static Weak<StageNode> addChild(const Weak<StageNode>& child, const Weak<Transform>& parent,
                                  bool notModifyTransform = false);
  /// The same, with a new T on it.
  template <class T>
  static Weak<T> addChild(const Weak<StageNode>& child, const Weak<Transform>& parent) {
    return addChild(child, parent, true)->AddComponent<T>();
  }
  /// Copies the component's node, and returns the copy's component.
  template <std::derived_from<Component> T>
  static Weak<T> addChild(const T& child, const Weak<Transform>& parent,
                          bool /*notModifyTransform*/ = true) {
    return Cast<T>(AddCopyOf(child, parent));
  }

  /// Hides the children now, and destroys them at the end of the frame.
  static void clearChild(const Transform& container);
  static void clearChildImmediate(const Transform& container);
  /// Depth first, from the root itself.
  static Weak<Transform> FindInChindren(const Weak<Transform>& root, std::string_view name);

  template <class T>
  static Weak<T> FindObj(const Transform& taretRoot, std::string_view path) {
    const Weak<Transform> found = taretRoot.Find(path);
    return found ? found->GetComponent<T>() : nullptr;
  }
  /// The object when it is a T, or else a node's component.
  template <class T>
  static Weak<T> UObjConver(const Weak<StageObject>& obj) {
    if (const Weak<T> itself = Cast<T>(obj)) return itself;
    const Weak<StageNode> node = Cast<StageNode>(obj);
    return node ? Cast<T>(node->FindComponent(TypeOf<T>())) : nullptr;
  }

  /// Switches the renderers at and below the node, but not those of particles.
  static void SetVisible(const StageNode& node, bool b);
  /// Only ever sets the node's own flag.
  static void SetUIVisible(StageNode& node, bool b, bool includeChildren = true);

  /// The first state that is playing, if there is a component and any is.
  static Ref<AnimationState> GetCurrentState(const Weak<Animation>& anim);

  /// Eases `src` onto the local placement of `dst`. It ends on the world angles of `dst`, though.
  static Frameloop TransformFadeTo(Weak<Transform> src, Weak<Transform> dst, float speed = 1,
                                   Callback<void()> callBack = {});

  // Cameras.

  static Matrix4x4 GetViewMatrix(const Transform& t);
  /// Whether the point is in view, and in the far half of the clip depth.
  static bool CheckCollision(const Camera& cam, Vector3 point);
  /// 0 in the middle of the view, and 1 at its edge.
  static float CheckCollisionDis(const Camera& cam, Vector3 point);
  /// The corners of the near plane, then those at the distance `zFar`, in the first eight places of
  /// the buffer. Without a camera the buffer comes back as it is.
  static std::vector<Vector3> GetFrustumPoints(const Weak<Camera>& cam, float zFar,
                                               std::vector<Vector3> buffer = {});

  // Containers. An index out of range is an error.

  /// A negative index appends.
  template <class T>
  static void arrayAddAt(std::vector<T>& arr, std::type_identity_t<T> item, int index = -1) {
    const size_t place = index < 0 ? arr.size() : CheckedIndex(index, arr.size() + 1);
    arr.insert(arr.begin() + place, std::move(item));
  }

  /// Fills the gap from the end, so the order is not kept.
  template <class T>
  static void arrayDeleteAt(std::vector<T>& source, int index, int count) {
    const size_t kept = source.size() - CheckedIndex(count, source.size() + 1);
    const size_t first = CheckedIndex(index, kept + 1);
    for (size_t i = first; i < kept && i < first + count; ++i) {
      source[i] = std::move(source[source.size() - 1 - (i - first)]);
    }
    source.erase(source.begin() + kept, source.end());
  }

  /// From keys and values in turn. A repeated key is an error.
  template <class K, class V>
  static OrderedMap<K, V> createDic(Args kv) {
    OrderedMap<K, V> map;
    for (size_t i = 0; i < kv.size(); i += 2) {
      map.Add(kv[i].As<K>(), At(kv, i + 1).template As<V>());
    }
    return map;
  }

  template <class T>
  static void listCopyTo(const std::vector<T>& source, std::vector<T>& target,
                         const std::type_identity_t<T>& exclude) {
    // By index, since the two may be one list.
    for (size_t i = 0, count = source.size(); i < count; ++i) {
      if (!(source[i] == exclude)) target.push_back(source[i]);
    }
  }

 private:
  static Component* AddCopyOf(const Component& original, const Weak<Transform>& parent);
};

}  // namespace ostrel::core
