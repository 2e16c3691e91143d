{"name": "Hidden/GammaToLinear", "properties": {"_MainTex": null}}

#stage shared
VARYING vec2 vUv;

#stage vertex
#include "Shader/Blit.glsl"

#stage fragment
uniform sampler2D _MainTex;

void main() {
  vec4 color = max(texture(_MainTex, vUv), 0.0);
  vec3 curve = pow((color.rgb + 0.055) / 1.055, vec3(2.4));
  oColor = vec4(mix(color.rgb / 12.92, curve, step(0.04045, color.rgb)), color.a);
}
