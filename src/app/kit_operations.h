#pragma once

#include "ui/depth/ui_depth.h"

namespace ostrel::app {

/// What it takes to undo one `node:SetDepth(depth)`; `node:ResetDepth()` does so and removes it.
class DepthCache final : public Component {
  OSTREL_CLASS(DepthCache, Component, "OstrelKit.StageNodeWrapExpend")

 public:
  void Apply(int newDepth);
  void Undo();

 private:
  void PrepareCanvas();
  void RelinkDepthNodes();

  Weak<ui::UiDepth> depth;
  bool addDepthCom = false;
  bool addNewCanvas = false;
  int cacheDepth = 0;
  bool cacheOverrideSorting = false;
  int cacheAdditionalShaderChannels = 0;
};

/// Gives nodes and components those of their script operations that need the UI kit.
void RegisterKitOperations();

}  // namespace ostrel::app
