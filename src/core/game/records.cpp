/*
 * Looks up authored records by id, turns number lists into byte strings for scripts, and registers
 * these types and their members for reflection. Each table keeps its ids and records in two
 * parallel lists, and a lookup finds a position in the first to read the second. The lists must
 * therefore stay sorted and change together.
 */
#include "core/game/records.h"

#include "reflect/type_builder.h"

namespace ostrel::core {
namespace {

// Takes the concrete table type, so that every table registers the inherited members as its own.
template <class Table>
void DescribeTable(TypeBuilder<Table>& type) {
  type.Field("ids", &Table::ids)
      .Field("datas", &Table::datas)
      .Method("TryGetValue", &Table::TryGetValue);
}

}  // namespace

template <class Record>
bool RecordTable<Record>::TryGetValue(int id, Ref<Record>& data) const {
  // It stops at the first hit, which decides among repeated ids.
  for (size_t low = 0, end = ids.size(); low < end;) {
    // The open range runs from low up to but not including end. With ids 2, 5, 9, 14 and a search
    // for 5, middle is 2, where 9 is too large, then 1, which hits.
    const size_t middle = low + (end - low) / 2;
    if (ids[middle] > id) {
      end = middle;
    } else if (ids[middle] < id) {
      low = middle + 1;
    } else {
      data = At(datas, middle);
      return true;
    }
  }
  // A miss also clears the caller's reference, so no record from an earlier lookup lingers.
  data = nullptr;
  return false;
}

// The lookup is defined in this source file alone, so each record type needs its own instantiation
// here or other users fail to link.
template class RecordTable<AnimationBehaviorConfigItem>;
template class RecordTable<CamrigConfigPoint>;

void AnimationBehaviorConfigItem::Describe(TypeBuilder<Self>& type) {
  type.Field("sid", &Self::sid)
      .Field("lookAtType", &Self::lookAtType)
      .Field("animName", &Self::animName)
      .Field("loop", &Self::loop)
      .Field("effectPath", &Self::effectPath)
      .Field("effectNode", &Self::effectNode)
      .Field("effectTime", &Self::effectTime)
      .Field("delayTime", &Self::delayTime)
      .Field("scale", &Self::scale);
}

void CamrigConfigPoint::Describe(TypeBuilder<Self>& type) {
  type.Field("sid", &Self::sid)
      .Field("path", &Self::path)
      .Field("localPosition", &Self::localPosition)
      .Field("localRotation", &Self::localRotation);
}

void AnimationBehaviorConfig::Describe(TypeBuilder<Self>& type) { DescribeTable(type); }

void CamrigConfig::Describe(TypeBuilder<Self>& type) { DescribeTable(type); }

void Body::Describe(TypeBuilder<Body>& type) {
  type.Field("leftHand", &Body::leftHand)
      .Field("rightHand", &Body::rightHand)
      .Field("head", &Body::head)
      .Field("weapon", &Body::weapon)
      .Field("weapon2", &Body::weapon2)
      .Field("leftWing", &Body::leftWing)
      .Field("rightWing", &Body::rightWing)
      .Field("body", &Body::body);
}

std::string BattleConvertUtils::BytesToLua(const std::vector<int>& numbers) const {
  // One byte results per number, zeros included, so the length always equals the count.
  return {numbers.begin(), numbers.end()};
}

std::string BattleConvertUtils::BytesToLua(const std::vector<std::string>& numbers) const {
  std::string bytes;
  // Parsing as uint8_t enforces the range, and the cast then keeps the bits: "200" becomes the
  // byte 0xC8.
  for (const std::string& number : numbers) bytes += static_cast<char>(Parse<uint8_t>(number));
  return bytes;
}

void BattleConvertUtils::Describe(TypeBuilder<Self>& type) {
  // Both overloads share one script name, so the parameter type has to select which address is
  // taken.
  type.Method("BytesToLua", Overload<const std::vector<int>&>(&Self::BytesToLua))
      .Method("BytesToLua", Overload<const std::vector<std::string>&>(&Self::BytesToLua));
}

}  // namespace ostrel::core
