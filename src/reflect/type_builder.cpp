#include "reflect/type_builder.h"

#include "reflect/description.h"

namespace ostrel::reflect {
namespace {

template <class M>
M& Required(M* member, const Type& type) {
  if (!member) Throw(ErrorKind::InvalidOperation, type.FullName() + " qualifies the wrong member");
  return *member;
}

}  // namespace

Property& TypeBuilderBase::NewProperty(std::string_view name, bool isStatic) {
  reflect::Property& property = description_.propertyStore.emplace_back();
  property.name = name;
  property.owner = &type_;
  property.isStatic = isStatic;
  if (!description_.propertiesByName.emplace(name, &property).second) {
    Throw(ErrorKind::InvalidOperation, type_.FullName() + " describes " + property.name + " twice");
  }
  description_.properties.push_back(&property);
  lastMember_ = lastProperty_ = &property;
  lastMethod_ = nullptr;
  return property;
}

void TypeBuilderBase::AddField(std::string_view name, const Slot& slot, ptrdiff_t offset) {
  reflect::Property& field = NewProperty(name, false);
  field.type = slot.type;
  field.slot = &slot;
  field.offset = offset;
  field.isStored = slot.type->Kind() == TypeKind::Handlers ||
                   (slot.store && slot.type->Kind() != TypeKind::Callback);
}

void TypeBuilderBase::AddStaticField(std::string_view name, const Slot& slot, void* address,
                                     void* (*locate)(const reflect::Property&)) {
  reflect::Property& field = NewProperty(name, true);
  field.type = slot.type;
  field.slot = &slot;
  field.address = address;
  field.locate = locate;
}

void TypeBuilderBase::AddConstant(std::string_view name, Value value) {
  Value& kept = description_.constants.emplace_back(std::move(value));
  AddStaticField(name, detail::kSlot<const Value>, &kept, nullptr);
  if (kept.GetType()) lastProperty_->type = kept.GetType();
}

void TypeBuilderBase::AddProperty(std::string_view name, bool isStatic,
                                  const detail::Erased& getter, const detail::Erased& setter) {
  reflect::Property& property = NewProperty(name, isStatic);
  property.getter = getter.invoker;
  property.setter = setter.invoker;
  if (getter.signature) {
    property.type = getter.signature->result;
    property.indexes = getter.signature->parameters;
  } else {
    const auto parameters = setter.signature->parameters;
    property.type = parameters.back().type;
    property.indexes = parameters.first(parameters.size() - 1);
  }
  if (setter.signature && setter.signature->parameters.size() != property.indexes.size() + 1) {
    Throw(ErrorKind::InvalidOperation,
          "the accessors of " + type_.FullName() + "." + property.name + " do not match");
  }
}

void TypeBuilderBase::AddMethod(std::string_view name, bool isStatic,
                                const detail::Erased& function) {
  reflect::Method& method = description_.methodStore.emplace_back();
  method.name = name;
  method.owner = &type_;
  method.isStatic = isStatic;
  method.signature = *function.signature;
  method.invoker = function.invoker;
  description_.methods.push_back(&method);
  lastMember_ = lastMethod_ = &method;
  lastProperty_ = nullptr;
}

void TypeBuilderBase::AddConstructor(const detail::Erased& function) {
  AddMethod(description_.name, true, function);
  description_.methods.pop_back();
  description_.constructors.push_back(lastMethod_);
}

void TypeBuilderBase::AddInterface(const Type& interface) {
  description_.interfaces.push_back(&interface);
}

void TypeBuilderBase::AddAttribute(Ref<Object> attribute) {
  (lastMember_ ? lastMember_->attributes : description_.attributes).push_back(std::move(attribute));
}

void TypeBuilderBase::SetAdapter(Ref<Object> (*adapt)(const Value&)) { description_.adapt = adapt; }

void TypeBuilderBase::Hide() {
  (lastMember_ ? lastMember_->isScripted : description_.isScripted) = false;
}

Member& TypeBuilderBase::LastMember() { return Required(lastMember_, type_); }
Property& TypeBuilderBase::LastProperty() { return Required(lastProperty_, type_); }
Method& TypeBuilderBase::LastMethod() { return Required(lastMethod_, type_); }

}  // namespace ostrel::reflect
