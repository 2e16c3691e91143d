#pragma once

#include <string>
#include <vector>

#include "base/ordered_map.h"
#include "core/names.h"
#include "engine/assets/asset.h"
#include "engine/scene/transform.h"

// What the game's content is authored with.
namespace ostrel::core {

class AnimationBehaviorConfigItem final : public Object {
  OSTREL_CLASS(AnimationBehaviorConfigItem, Object, "")

 public:
  int sid = 0;
  int lookAtType = 0;
  std::string animName;
  int loop = 0;
  std::vector<std::string> effectPath;
  std::vector<float> effectNode;
  std::vector<int> effectTime;
  std::vector<int> delayTime;
  std::vector<int> scale;
};

class CamrigConfigPoint final : public Object {
  OSTREL_CLASS(CamrigConfigPoint, Object, "")

 public:
  int sid = 0;
  std::string path;
  Vector3 localPosition;
  Vector3 localRotation;
};

/// A data asset of records by id.
template <class Record>
class RecordTable : public DataAsset {
 public:
  /// Ascending.
  std::vector<int> ids;
  /// In the order of the ids.
  std::vector<Ref<Record>> datas;

  bool TryGetValue(int id, Ref<Record>& data) const;
};

class AnimationBehaviorConfig final : public RecordTable<AnimationBehaviorConfigItem> {
  OSTREL_CLASS(AnimationBehaviorConfig, RecordTable<AnimationBehaviorConfigItem>, "")
};

class CamrigConfig final : public RecordTable<CamrigConfigPoint> {
  OSTREL_CLASS(CamrigConfig, RecordTable<CamrigConfigPoint>, "")
};

/// Names the points of a character that things are attached to.
class Body final : public Component {
  OSTREL_CLASS(Body, Component, "")

 public:
  Weak<Transform> leftHand;
  Weak<Transform> rightHand;
  Weak<Transform> head;
  Weak<Transform> weapon;
  Weak<Transform> weapon2;
  Weak<Transform> leftWing;
  Weak<Transform> rightWing;
  Weak<Transform> body;
};

/// Makes byte arrays for scripts.
class BattleConvertUtils final : public Component {
  OSTREL_CLASS(BattleConvertUtils, Component, "")

 public:
  /// Each number counts by its low eight bits.
  std::string BytesToLua(const std::vector<int>& numbers) const;
  /// A text that is no number from 0 to 255 is an error.
  std::string BytesToLua(const std::vector<std::string>& numbers) const;
};

/// The callbacks through which editor tools reach the game's converters.
struct EditorDelegate {
  using Text = const std::string&;

  using DEL_CVT = Callback<bool(Text name, Text content, Text luaContent, Text luaDescribe)>;
  using DEL_CVT_SIMPLE = DEL_CVT;
  using DEL_CVT_MERGE =
      Callback<bool(Text name, const OrderedMap<std::string, std::string>& content, Text luaContent,
                    Text luaDescribe)>;
  using DEL_FILE = Callback<void(Text name, bool isSimple)>;
  using DEL_MENU = Callback<std::string()>;
  /// From a text to bytes, and back.
  using FIGHT_ENCODE_BATTLEFIELD = Callback<std::string(Text battlefield)>;
  using FIGHT_DECODE_BATTLEFIELD = Callback<std::string(Text battlefield)>;
};

}  // namespace ostrel::core
