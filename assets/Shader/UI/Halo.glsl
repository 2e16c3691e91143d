// Draws a glyph with a rim around it, for the shared section of a shader.
#include "Shader/UI/Canvas.glsl"

flat VARYING vec4 vGlyphBox;
flat VARYING vec4 vHaloColor;
flat VARYING float vHaloWidth;

uniform vec4 _MainTex_Texel;

#ifdef VERTEX_STAGE
// Grows the quad to make room. The normal of a glyph's corner is one pixel's step outwards.
void PassHalo(vec2 uv, vec4 glyphBox, vec4 color, float width) {
  vHaloWidth = clamp(width, 0.0, 32.0);
  vHaloColor = color;
  vGlyphBox = glyphBox;
  float room = vHaloWidth > 0.0 ? ceil(vHaloWidth) + 1.0 : 0.0;
  PassCanvas(aPosition + aNormal * room);
  vUv = uv + sign(uv - (glyphBox.xy + glyphBox.zw) / 2.0) * _MainTex_Texel.xy * room;
}
#else
// Beyond its box lie other glyphs.
float Coverage(vec2 uv) {
  vec2 margin = _MainTex_Texel.xy / 2.0;
  return textureLod(_MainTex, clamp(uv, vGlyphBox.xy - margin, vGlyphBox.zw + margin), 0.0).a;
}

vec4 Haloed() {
  if (vHaloWidth <= 0.0) return textureLod(_MainTex, vUv, 0.0) * vColor;

  float glyph = Coverage(vUv);
  float halo = glyph;
  float rings = min(ceil(vHaloWidth / 1.5), 6.0);
  for (float ring = 1.0; ring <= rings; ++ring) {
    vec2 reach = _MainTex_Texel.xy * vHaloWidth * ring / rings;
    float samples = min(8.0 * ring, 24.0);
    for (float i = 0.0; i < samples; ++i) {
      float angle = 6.2831853 * i / samples;
      halo = max(halo, Coverage(vUv + reach * vec2(cos(angle), sin(angle))));
    }
  }
  float rim = halo * vHaloColor.a * (1.0 - glyph);
  float alpha = glyph + rim;
  return vec4((vColor.rgb * glyph + vHaloColor.rgb * rim) / max(alpha, 1e-4), alpha * vColor.a);
}
#endif
