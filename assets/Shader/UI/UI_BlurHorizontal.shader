{"name": "UI/UI_BlurHorizontal", "properties": {"_MainTex": null}}

#stage shared
VARYING vec2 vUv;

#stage vertex
#include "Shader/Blit.glsl"

#stage fragment
#include "Shader/UI/Blur.glsl"

void main() { oColor = Blurred(vUv, vec2(1.0, 0.0)); }
