{
  "name": "UI/Default", "blend": "Alpha", "depthTest": false, "depthWrite": false,
  "renderQueue": 3000,
  "properties": {"_MainTex": null, "_Color": "#FFFFFF"}
}

#stage shared
#include "Shader/UI/Canvas.glsl"

#stage vertex
void main() { PassCanvas(aPosition); }

#stage fragment
void main() { oColor = Finished(Tinted(), vec2(0.0)); }
