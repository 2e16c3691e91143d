/*
 * Answers a component's questions through the node it sits on, whose name it shares, and turns
 * what a script passes as a kind into a class: text is looked up by name, anything else is unboxed
 * as a type.
 */
#include "engine/scene/component.h"

#include "engine/scene/describe_search.h"
#include "engine/scene/transform.h"
#include "reflect/registry.h"

namespace ostrel::engine {

const Type& ComponentTypeOf(const Value& kind) {
  if (!kind.IsText()) return ValueTraits<Type>::Unbox(kind);
  const Type* type = FindTypeByAnyName(kind.RawText());
  if (!type) Throw(ErrorKind::Argument, "no single type is named " + kind.RawText());
  return *type;
}

const std::string& Component::GetName() const {
  return node_ ? node_->GetName() : StageObject::GetName();
}

void Component::SetName(std::string_view name) { node_->SetName(name); }

void Component::Teardown() {
  // This drops the node's own reference. DestroyNow has put another among the remains beforehand,
  // so the component outlives this call.
  if (node_) std::erase(node_->components_, this);
}

void Component::Describe(TypeBuilder<Component>& type) {
  type.Property("node", &Self::GetNode).Property("transform", &Self::GetTransform);
  DescribeSearches(type);
}

void RequireComponent::Describe(TypeBuilder<RequireComponent>&) {}

}  // namespace ostrel::engine
