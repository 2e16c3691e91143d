{
  "name": "UI/GlyphText", "blend": "Alpha", "depthTest": false, "depthWrite": false,
  "renderQueue": 3000, "keywords": ["UNDERLAY_ON"],
  "properties": {"_MainTex": null, "_Color": "#FFFFFF", "_UnderlayColor": "#000000",
                 "_UnderlayDilate": 0}
}

#stage shared
#include "Shader/UI/Halo.glsl"

#stage vertex
uniform vec4 _UnderlayColor;
uniform float _UnderlayDilate;

void main() {
#ifdef UNDERLAY_ON
  // uv0.z is the size of the font in pixels, and a dilation of 1 reaches a fifth of that.
  float width = _UnderlayDilate * aUv0.z / 5.0;
#else
  float width = 0.0;
#endif
  PassHalo(aUv0.xy, aUv1, _UnderlayColor, width);
}

#stage fragment
void main() { oColor = Finished(Haloed(), vec2(0.0)); }
