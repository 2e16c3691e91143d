#include "devtools/editor/object_data.h"

#include <fmt/core.h>

#include "core/log/log.h"
#include "engine/scene/transform.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::devtools {

ObjectData::ObjectData(Ref<ValueBox> instance, Ref<ValueBox> self, std::string name)
    : instanceObj(std::move(instance)),
      selfObj(std::move(self)),
      type(selfObj ? selfObj->value.GetType() : nullptr),
      dataType(ObjectDataType::Self),
      name(std::move(name)) {
  if (selfObj && selfObj->value.GetObject()) type = &selfObj->value.GetObject()->GetType();
}

ObjectData::ObjectData(Ref<ValueBox> instance, const Property& member)
    : instanceObj(std::move(instance)),
      fieldInfo(member.IsField() ? &member : nullptr),
      propertyInfo(member.IsField() ? nullptr : &member),
      type(member.type),
      dataType(member.IsField() ? ObjectDataType::Field : ObjectDataType::Property),
      name(member.name) {}

Value ObjectData::GetValue() const {
  if (dataType == ObjectDataType::Self) return selfObj ? selfObj->value : Value();
  // A script may turn a Self binding, which has no member, into a Field or a Property one.
  if (!instanceObj || !Member()) return {};
  try {
    return Member()->Get(instanceObj->value);
  } catch (const Error&) {
    return {};
  }
}

void ObjectData::SetValue(const Value& value) {
  if (dataType == ObjectDataType::Self) {
    if (selfObj) selfObj->value = value;
    return;
  }
  if (!instanceObj) return;
  if (!Member()) {
    Throw(ErrorKind::InvalidOperation, fmt::format("the binding {} has no member to write", name));
  }
  Member()->Set(instanceObj->value, value);
}

void ObjectData::SetChildData(const std::string& memberName, const Value& value) {
  if (!instanceObj) return;
  const Value& owner = instanceObj->value;
  const Type* ownerType = owner.GetObject() ? &owner.GetObject()->GetType() : owner.GetType();
  if (!ownerType) return;
  const Property* member = ownerType->FindProperty(memberName);
  if (!member || !member->isPublic || member->isStatic || !member->CanWrite()) return;
  member->Set(owner, value);
}

void BaseCustomSet::OnSetChild(ObjectData& target, const std::string& memberName,
                               const Value& value) {
  target.SetChildData(memberName, value);
}

std::map<const Type*, CustomSetManager::Members>& CustomSetManager::attrDatas() {
  static std::map<const Type*, Members> table;
  return table;
}

std::map<const Type*, std::map<std::string, Ref<BaseCustomSet>, std::less<>>>&
CustomSetManager::datas() {
  static std::map<const Type*, std::map<std::string, Ref<BaseCustomSet>, std::less<>>> table;
  return table;
}

const Ref<BaseCustomSet>& CustomSetManager::defaultSet() {
  static const Ref<BaseCustomSet> setter = [] {
    Scan();
    return New<BaseCustomSet>();
  }();
  return setter;
}

void CustomSetManager::Scan() {
  for (const Type* type : RegisteredTypes()) {
    if (type->Kind() != TypeKind::Class || !type->DerivesFrom(TypeOf<BaseCustomSet>())) continue;
    const auto* attribute =
        static_cast<CustomSetAttr*>(type->FindAttribute(TypeOf<CustomSetAttr>()));
    if (!attribute || !attribute->type) continue;
    // The first registration wins.
    attrDatas()[attribute->type].try_emplace(attribute->methodName, type);
  }
}

Ref<BaseCustomSet> CustomSetManager::Get(const Type& ownerType, const std::string& memberName) {
  const Ref<BaseCustomSet>& fallback = defaultSet();
  auto& made = datas()[&ownerType];
  if (const auto found = made.find(memberName); found != made.end()) return found->second;
  const auto owner = attrDatas().find(&ownerType);
  if (owner == attrDatas().end()) return fallback;
  const auto member = owner->second.find(memberName);
  if (member == owner->second.end()) return fallback;
  const Ref<BaseCustomSet> setter = Cast<BaseCustomSet>(member->second->Create());
  if (!setter) return fallback;
  made.emplace(memberName, setter);
  return setter;
}

void ValueBox::Describe(TypeBuilder<ValueBox>& type) { type.Field("value", &Self::value); }

void ObjectData::Describe(TypeBuilder<ObjectData>& type) {
  type.Field("instanceObj", &Self::instanceObj)
      .Field("selfObj", &Self::selfObj)
      .Field("dataType", &Self::dataType)
      .Field("name", &Self::name)
      .Method("GetValue", &Self::GetValue)
      .Method("SetValue", &Self::SetValue)
      .Method("SetChildData", &Self::SetChildData);
}

void CustomSetAttr::Describe(TypeBuilder<CustomSetAttr>& type) {
  type.Field("methodName", &Self::methodName);
}

void BaseCustomSet::Describe(TypeBuilder<BaseCustomSet>& type) {
  type.Constructor<>().Method("OnSetChild", &Self::OnSetChild);
}

void CustomeRectTransromSet::Describe(TypeBuilder<CustomeRectTransromSet>& type) {
  type.Attribute(New<CustomSetAttr>(&TypeOf<RectTransform>(), "anchoredPosition")).Constructor<>();
}

void CustomSetManager::Describe(TypeBuilder<CustomSetManager>& /*type*/) {}

}  // namespace ostrel::devtools
