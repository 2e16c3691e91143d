#pragma once

#include <deque>
#include <vector>

#include "base/ordered_map.h"
#include "reflect/member.h"

namespace ostrel::reflect {

/// What a type's Describe has said. Internal to this folder.
struct Type::Description {
  std::string name;
  std::string fullName;
  bool isScripted = true;

  std::deque<Property> propertyStore;
  std::deque<Method> methodStore;
  std::deque<Value> constants;

  std::vector<const Property*> properties;
  TextMap<const Property*> propertiesByName;
  std::vector<const Method*> methods;
  std::vector<const Method*> constructors;
  std::vector<const Type*> interfaces;
  std::vector<Ref<Object>> attributes;
  std::vector<Enumerator> enumerators;
  Ref<Object> (*adapt)(const Value&) = nullptr;
};

/// The name without the "_" that C++ made it take.
std::string_view PublicName(std::string_view name);

/// The full name of a named type, without describing it.
std::string FullNameOf(const TypeName& name);

Object* FindAttributeIn(std::span<const Ref<Object>> attributes, const Type& attributeClass);

}  // namespace ostrel::reflect
