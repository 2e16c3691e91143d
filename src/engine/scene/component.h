#pragma once

#include "engine/scene/stage_node.h"

namespace ostrel::engine {

/// Something attached to a node. Made only by AddComponent; its constructor does not see the node.
class Component : public StageObject, public ComponentSearch<Component> {
  OSTREL_CLASS(Component, StageObject, "Stagehost")

 public:
  const std::string& GetName() const override;
  void SetName(std::string_view name) override;

  const Weak<StageNode>& GetNode() const { return node_; }
  const Weak<Transform>& GetTransform() const { return node_->GetTransform(); }
  /// Empty when the node's transform is a plain one.
  Weak<RectTransform> GetRectTransform() const { return node_->GetRectTransform(); }

 protected:
  /// Takes it off its node.
  void Teardown() override;

 private:
  friend class ComponentSearch<Component>;
  friend class StageNode;
  StageNode& SearchedNode() const { return *node_; }

  Weak<StageNode> node_;
};

/// A class attribute: adding the class first adds this component where the node lacks it.
///
///     type.Attribute(New<RequireComponent>(TypeOf<RectTransform>()));
class RequireComponent final : public Object {
  OSTREL_CLASS(RequireComponent, Object, "Stagehost")

 public:
  explicit RequireComponent(const Type& required) : required(required) {}

  const Type& required;
};

}  // namespace ostrel::engine
