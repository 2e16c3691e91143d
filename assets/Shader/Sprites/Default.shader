{
  "name": "Sprites/Default", "blend": "Alpha", "depthWrite": false, "renderQueue": 3000,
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
void main() { oColor = Tinted(); }
