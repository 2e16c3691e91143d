{
  "name": "UI/Ostrel/OutLineText", "blend": "Alpha", "depthTest": false, "depthWrite": false,
  "renderQueue": 3000,
  "properties": {"_MainTex": null, "_Color": "#FFFFFF"}
}

#stage shared
#include "Shader/UI/Ostrel/PackedOutline.glsl"

#stage vertex
void main() { PassPackedOutline(); }

#stage fragment
void main() { oColor = Finished(Haloed(), vec2(0.0)); }
