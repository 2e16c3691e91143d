{"name": "Hidden/LinearToGamma", "properties": {"_MainTex": null}}

#stage shared
VARYING vec2 vUv;

#stage vertex
#include "Shader/Blit.glsl"

#stage fragment
uniform sampler2D _MainTex;

void main() {
  vec4 color = max(texture(_MainTex, vUv), 0.0);
  vec3 curve = 1.055 * pow(color.rgb, vec3(1.0 / 2.4)) - 0.055;
  oColor = vec4(mix(color.rgb * 12.92, curve, step(0.0031308, color.rgb)), color.a);
}
