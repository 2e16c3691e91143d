/*
 * Tints and shifts the vertices that MeshBuilder::Duplicate hands back, and has the node's graphic
 * build its vertices again when a setting really changes or the component goes on or off.
 */
#include "engine/canvas/shadow.h"

#include "reflect/type_builder.h"

namespace ostrel::engine {

void Shadow::SetEffectColor(Color color) {
  if (Change(effectColor_, color)) Changed();
}

void Shadow::SetEffectDistance(Vector2 distance) {
  if (Change(effectDistance_, distance)) Changed();
}

void Shadow::SetUseGraphicAlpha(bool use) {
  if (Change(useGraphicAlpha_, use)) Changed();
}

void Shadow::ModifyMesh(MeshBuilder& mesh) {
  const Color32 color = Color32::Of(effectColor_);
  for (UIVertex& vertex : mesh.Duplicate()) {
    // Both alphas run from 0 to 255, hence the division: 128 over a vertex of 128 gives 64. The
    // product never exceeds color.a, so the cast below loses nothing.
    const int alpha = useGraphicAlpha_ ? color.a * vertex.color.a / 255 : color.a;
    vertex.position += Vector3::Of(effectDistance_);
    vertex.color = {color.r, color.g, color.b, static_cast<uint8_t>(alpha)};
  }
}

void Shadow::Changed() {
  if (const auto graphic = GetComponent<Graphic>()) graphic->SetVerticesDirty();
}

void Shadow::Describe(TypeBuilder<Shadow>& type) {
  type.Property("effectColor", &Self::GetEffectColor, &Self::SetEffectColor).Stored();
  type.Property("effectDistance", &Self::GetEffectDistance, &Self::SetEffectDistance).Stored();
  type.Property("useGraphicAlpha", &Self::GetUseGraphicAlpha, &Self::SetUseGraphicAlpha).Stored();
}

}  // namespace ostrel::engine
