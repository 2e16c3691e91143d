{
  "name": "Unlit/Default", "cull": "Back", "keywords": ["_ALPHABLEND_ON"],
  "properties": {"_MainTex": null, "_Color": "#FFFFFF"}
}

#stage shared
#include "Shader/Tinted.glsl"

#stage vertex
void main() {
  PassTint();
  gl_Position = ToClip(aPosition);
}

#stage fragment
void main() {
  oColor = Tinted();
#ifndef _ALPHABLEND_ON
  oColor.a = 1.0;
#endif
}
