#pragma once

#include "engine/canvas/graphic.h"

namespace ostrel::engine {

/// Draws a shifted copy of its node's graphic behind it, in one colour.
class Shadow : public UIBehaviour, public IMeshModifier {
  OSTREL_CLASS(Shadow, UIBehaviour, "Stagehost")

 public:
  Color GetEffectColor() const { return effectColor_; }
  void SetEffectColor(Color color);
  Vector2 GetEffectDistance() const { return effectDistance_; }
  void SetEffectDistance(Vector2 distance);
  /// Whether it fades with the graphic's vertices.
  bool GetUseGraphicAlpha() const { return useGraphicAlpha_; }
  void SetUseGraphicAlpha(bool use);

  void ModifyMesh(MeshBuilder& mesh) override;

 protected:
  void OnEnable() override { Changed(); }
  void OnDisable() override { Changed(); }

 private:
  void Changed();

  Color effectColor_{0, 0, 0, 0.5f};
  Vector2 effectDistance_{1, -1};
  bool useGraphicAlpha_ = true;
};

}  // namespace ostrel::engine
