{"name": "Scene/HeightFog", "cull": "Back", "properties": {"_MainTex": null, "_Color": "#FFFFFF"}}

#stage shared
#include "Shader/Tinted.glsl"
VARYING vec3 vWorldPosition;

#stage vertex
void main() {
  PassTint();
  vWorldPosition = ToWorld(aPosition).xyz;
  gl_Position = ToClip(aPosition);
}

#stage fragment
#include "Shader/Scene/HeightFog.glsl"

void main() { oColor = vec4(Fogged(Tinted().rgb, vWorldPosition), 1.0); }
