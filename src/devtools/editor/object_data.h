#pragma once

#include <map>
#include <string>

#include "reflect/member.h"
#include "reflect/value.h"

namespace ostrel::devtools {

/// One value that several bindings share: an object, or a copy of a struct that member writes
/// change in place before it is written whole into its owner.
class ValueBox final : public Object {
  OSTREL_CLASS(ValueBox, Object, "")

 public:
  Value value;

  explicit ValueBox(Value value = {}) : value(std::move(value)) {}
};

enum class ObjectDataType { Self, Field, Property };
OSTREL_ENUM(ObjectDataType, "", Self, Field, Property)

/// The binding of one value: a member of an owner, or a value itself.
class ObjectData final : public Object {
  OSTREL_CLASS(ObjectData, Object, "")

 public:
  /// The owner of the member; for Self, the value itself.
  Ref<ValueBox> instanceObj;
  const Property* fieldInfo = nullptr;
  const Property* propertyInfo = nullptr;
  Ref<ValueBox> selfObj;
  const Type* type = nullptr;
  ObjectDataType dataType = ObjectDataType::Self;
  std::string name;

  /// A Self binding.
  ObjectData(Ref<ValueBox> instance, Ref<ValueBox> self, std::string name);
  /// A Field or a Property binding, as the member is one or the other.
  ObjectData(Ref<ValueBox> instance, const Property& member);

  /// None when the read fails.
  Value GetValue() const;
  void SetValue(const Value& value);
  /// Writes the member of that name of the owner's run-time class; a name that it lacks is
  /// written nowhere.
  void SetChildData(const std::string& memberName, const Value& value);

 private:
  const Property* Member() const { return fieldInfo ? fieldInfo : propertyInfo; }
};

/// Names the owner type and member that a setter class serves.
class CustomSetAttr final : public Object {
  OSTREL_CLASS(CustomSetAttr, Object, "")

 public:
  const Type* type = nullptr;
  std::string methodName;

  CustomSetAttr(const Type* type = nullptr, std::string methodName = {})
      : type(type), methodName(std::move(methodName)) {}
};

/// How the editor writes a member back into its owner.
class BaseCustomSet : public Object {
  OSTREL_CLASS(BaseCustomSet, Object, "")

 public:
  virtual void OnSetChild(ObjectData& target, const std::string& memberName, const Value& value);
};

/// The rect transform's anchored position.
class CustomeRectTransromSet final : public BaseCustomSet {
  OSTREL_CLASS(CustomeRectTransromSet, BaseCustomSet, "")
};

/// The setters, found once among the registered classes by their CustomSetAttr.
class CustomSetManager {
  OSTREL_STATIC_CLASS(CustomSetManager, "")

 public:
  using Members = std::map<std::string, const Type*, std::less<>>;

  /// The setter object for the pair, made once; the default one when no class serves it.
  static Ref<BaseCustomSet> Get(const Type& ownerType, const std::string& memberName);

  static std::map<const Type*, Members>& attrDatas();

 private:
  static std::map<const Type*, std::map<std::string, Ref<BaseCustomSet>, std::less<>>>& datas();
  static const Ref<BaseCustomSet>& defaultSet();
  static void Scan();
};

}  // namespace ostrel::devtools
