#include "app/kit_operations.h"

#include "engine/canvas/canvas.h"
#include "host/operations/operations.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"
#include "ui/pictures/gray.h"

namespace ostrel::app {
namespace {

using ui::UiDepth;

void SetDepth(StageNode* node, int depth) {
  if (node && !node->IsDestroyed()) node->AddComponent<DepthCache>()->Apply(depth);
}

void ResetDepth(StageNode& node) {
  if (const Weak<DepthCache> cache = node.GetComponent<DepthCache>()) cache->Undo();
}

template <class Receiver>
void DescribeUIEnable(TypeBuilder<Receiver>& type) {
  type.Method("UIEnable", [](Receiver& self, bool grey) {
    if (grey) {
      self.template GetOrAddComponent<ui::Gray>();
    } else {
      StageObject::Destroy(self.template GetComponent<ui::Gray>());
    }
  });
}

void DescribeNodeOperations(TypeBuilder<StageNode>& type) {
  DescribeUIEnable(type);
  type.Method("SetDepth", &SetDepth).SurvivesDestruction();
  type.Method("SetDepthNew", &SetDepth).SurvivesDestruction();
  type.Method("ResetDepth", &ResetDepth).Method("ResetDepthNew", &ResetDepth);
}

/// The forms that can be given nil.
void DescribeStaticForms(TypeBuilder<host::StageNodeWrapExpend>& type) {
  type.StaticMethod("SetDepth", &SetDepth).StaticMethod("SetDepthNew", &SetDepth);
}

}  // namespace

void DepthCache::Apply(int newDepth) {
  depth = GetComponent<UiDepth>();
  addDepthCom = !depth;
  if (addDepthCom) {
    PrepareCanvas();
    depth = AddComponent<UiDepth>();
    depth->ControllMode = UiDepth::Mode::Canvas;
  } else {
    cacheDepth = depth->GetLocalDepth();
  }
  depth->SetIsRoot(true);
  depth->SetLocalDepth(newDepth);
  if (addDepthCom) RelinkDepthNodes();
}

void DepthCache::PrepareCanvas() {
  addNewCanvas = !GetComponent<Canvas>();
  const Weak<Canvas> canvas = GetOrAddComponent<Canvas>();
  cacheOverrideSorting = canvas->GetOverrideSorting();
  cacheAdditionalShaderChannels = canvas->additionalShaderChannels;
  canvas->SetOverrideSorting(true);
  canvas->additionalShaderChannels = Canvas::kTexCoord1 | Canvas::kTangent;
}

void DepthCache::Undo() {
  if (addDepthCom) {
    const Weak<Canvas> canvas = GetComponent<Canvas>();
    if (addNewCanvas) {
      DestroyImmediate(canvas);
    } else if (canvas) {
      canvas->SetOverrideSorting(cacheOverrideSorting);
      canvas->additionalShaderChannels = cacheAdditionalShaderChannels;
    }
    DestroyImmediate(depth);
    RelinkDepthNodes();
  } else if (depth) {
    // Whether it was a root before is not remembered.
    depth->SetIsRoot(false);
    depth->SetLocalDepth(cacheDepth);
  }
  Destroy(this);
}

void DepthCache::RelinkDepthNodes() {
  for (const Weak<UiDepth>& node : GetComponentsInChildren<UiDepth>(Inactive::Include)) {
    node->MarkParentMaybeChanged();
  }
}

void DepthCache::Describe(TypeBuilder<DepthCache>&) {}

void RegisterKitOperations() {
  Register<DepthCache>();
  Extend<Component, &DescribeUIEnable<Component>>();
  Extend<StageNode, &DescribeNodeOperations>();
  Extend<host::StageNodeWrapExpend, &DescribeStaticForms>();
}

}  // namespace ostrel::app
