{"name": "Hidden/Copy", "properties": {"_MainTex": null}}

#stage shared
VARYING vec2 vUv;

#stage vertex
#include "Shader/Blit.glsl"

#stage fragment
uniform sampler2D _MainTex;

void main() { oColor = texture(_MainTex, vUv); }
