// Unpacks the outline that OstrelText puts into its vertices: whole parts carry the colour and the
// width, and fractions carry texture coordinates as (c + 2) / 4.
#include "Shader/UI/Halo.glsl"

#ifdef VERTEX_STAGE
void PassPackedOutline() {
  // Bars, and text without an outline, have the usual tangent.
  if (aTangent.w < 0.0) {
    PassHalo(aUv0.xy, aUv1, vec4(0.0), 0.0);
    return;
  }
  vec4 channels = vec4(aUv0.xy, aUv1.xy);
  vec4 whole = floor(channels);
  vec4 coordinates = (channels - whole) * 4.0 - 2.0;
  // The tangent has the far corner of the glyph's box only to 8 bits; uv1 still has it exactly.
  PassHalo(coordinates.xy, vec4(coordinates.zw, aUv1.zw), vec4(whole.rgb / 255.0, 1.0), whole.w);
}
#endif
