#pragma once

#include "engine/scene/transform.h"

// The operations that scripts call as methods of components, nodes and transforms, such as
// `node:SetLocalPosition(1, 2, 3)`. They keep no state. A transform has those of a component too,
// and the ones that need the UI kit are added by app/.
namespace ostrel::host {

class ComponentWrapExpend {
  OSTREL_STATIC_CLASS(ComponentWrapExpend, "OstrelKit")

 public:
  static void SetActive(Component& component, bool value);

  static void DescribeExtensions(TypeBuilder<Component>& type);
};

class StageNodeWrapExpend {
  OSTREL_STATIC_CLASS(StageNodeWrapExpend, "OstrelKit")

 public:
  static void DescribeExtensions(TypeBuilder<StageNode>& type);
};

class RectTransformWrapExpend {
  OSTREL_STATIC_CLASS(RectTransformWrapExpend, "OstrelKit")

 public:
  static void SetLocalPosition(Transform& transform, float x, float y, float z);
  static void SetAnchoredPosition(Transform& transform, float x, float y);

  static void DescribeExtensions(TypeBuilder<Transform>& type);
  static void DescribeRectExtensions(TypeBuilder<RectTransform>& type);
};

/// An InvalidCast error for a plain transform.
RectTransform& AsRect(Transform& transform);

void RegisterOperations();

}  // namespace ostrel::host
