/*
 * Looks up editor marks by class, in an attribute list, on a type or on a member, and describes
 * the mark classes to reflection. The member search starts with the member's own attributes, then
 * climbs the bases of its owning class and ends at the first match. Callers get a bare pointer,
 * null when nothing matches, which HasAttribute casts to the wanted class.
 */
#include "devtools/tools/editor_attributes.h"

#include "reflect/type_builder.h"

namespace ostrel::devtools::CommonSerializeObjectGUI {
namespace {

// Compares names alone, properties before methods, so a base method with other parameters still
// counts as the same member.
const Member* SameMemberOn(const Type& type, const Member& member) {
  for (const Property* property : type.OwnProperties()) {
    if (property->name == member.name) return property;
  }
  for (const Method* method : type.OwnMethods()) {
    if (method->name == member.name) return method;
  }
  return nullptr;
}

}  // namespace

Object* AttributeUtility::Find(std::span<const Ref<Object>> attributes,
                               const Type& attributeClass) {
  for (const Ref<Object>& attribute : attributes) {
    // Empty entries are skipped. For lists and members this class test is what makes the
    // static_cast in HasAttribute valid.
    if (attribute && attribute->GetType().DerivesFrom(attributeClass)) return attribute.Get();
  }
  return nullptr;
}

Object* AttributeUtility::Find(const Type& source, const Type& attributeClass) {
  return source.FindAttribute(attributeClass);
}

Object* AttributeUtility::Find(const Member& source, const Type& attributeClass) {
  if (Object* own = Find(source.attributes, attributeClass)) return own;
  // Without an owner there are no bases to walk, and the member's own attributes decide alone.
  for (const Type* base = source.owner ? source.owner->Base() : nullptr; base;
       base = base->Base()) {
    const Member* declared = SameMemberOn(*base, source);
    // A base that lacks the member, or declares it without the mark, does not end the walk; one
    // further up may still carry it.
    if (!declared) continue;
    if (Object* inherited = Find(declared->attributes, attributeClass)) return inherited;
  }
  return nullptr;
}

void CSOFieldLabelAttribute::Describe(TypeBuilder<CSOFieldLabelAttribute>& type) {
  type.Constructor<std::string>().Field("Label", &Self::Label);
}

void COSScrollAttribute::Describe(TypeBuilder<COSScrollAttribute>& type) {
  type.Constructor<>()
      .Constructor<bool>()
      .Constructor<float>()
      .Constructor<float, bool>()
      .Constructor<float, float, bool>()
      .Field("IsHorizontal", &Self::IsHorizontal)
      .Field("MinSize", &Self::MinSize)
      .Field("MaxSize", &Self::MaxSize);
}

void COSTurnPageAttribute::Describe(TypeBuilder<COSTurnPageAttribute>& type) {
  type.Constructor<int>()
      .Field("IsHorizontal", &Self::IsHorizontal)
      .Field("LimitPerPage", &Self::LimitPerPage);
}

void CSOFilePathSelectToolAttribute::Describe(TypeBuilder<CSOFilePathSelectToolAttribute>& type) {
  type.Constructor<>().Constructor<COSPathTag>().Field("PathTag", &Self::PathTag);
}

void CSODirPathSelectToolAttribute::Describe(TypeBuilder<CSODirPathSelectToolAttribute>& type) {
  type.Constructor<>().Constructor<COSPathTag>().Field("PathTag", &Self::PathTag);
}

void CSOPathOpenDirInExplorerToolAttribute::Describe(
    TypeBuilder<CSOPathOpenDirInExplorerToolAttribute>& type) {
  type.Constructor<>().Constructor<COSPathTag>().Field("PathTag", &Self::PathTag);
}

void AttributeUtility::Describe(TypeBuilder<AttributeUtility>& /*type*/) {}

}  // namespace ostrel::devtools::CommonSerializeObjectGUI
