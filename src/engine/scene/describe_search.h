#pragma once

#include "engine/scene/component.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {

/// The class that a script means by a type or by a type's name.
const Type& ComponentTypeOf(const Value& kind);

inline StageNode& NodeOf(StageNode& node) { return node; }
inline StageNode& NodeOf(Component& component) { return *component.GetNode(); }

/// The component searches as Lua sees them, on nodes and on components.
template <class T>
void DescribeSearches(TypeBuilder<T>& type) {
  type.Method("GetComponent",
              [](T& self, const Value& kind) {
                return NodeOf(self).FindComponent(ComponentTypeOf(kind));
              })
      .Method("GetComponents", [](T& self, const Value& kind) {
        return NodeOf(self).FindComponents(ComponentTypeOf(kind));
      });

  const auto add = [&type]<auto search>(std::string_view name) {
    type.Method(name,
                [](T& self, const Value& kind, bool includeInactive) {
                  return (NodeOf(self).*search)(ComponentTypeOf(kind), Inactive{includeInactive});
                })
        .Defaults(false);
  };
  add.template operator()<&StageNode::FindComponentInChildren>("GetComponentInChildren");
  add.template operator()<&StageNode::FindComponentInParent>("GetComponentInParent");
  add.template operator()<&StageNode::FindComponentsInChildren>("GetComponentsInChildren");
  add.template operator()<&StageNode::FindComponentsInParent>("GetComponentsInParent");
}

}  // namespace ostrel::engine
