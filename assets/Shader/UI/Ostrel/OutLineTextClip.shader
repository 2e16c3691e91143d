{
  "name": "UI/Ostrel/OutLineTextClip", "blend": "Alpha", "depthTest": false, "depthWrite": false,
  "renderQueue": 3000,
  "properties": {"_MainTex": null, "_Color": "#FFFFFF", "_SoftClip": [1, 1, 0, 0]}
}

#stage shared
#include "Shader/UI/Ostrel/PackedOutline.glsl"

#stage vertex
void main() { PassPackedOutline(); }

#stage fragment
uniform vec4 _SoftClip;

void main() { oColor = Finished(Haloed(), _SoftClip.xy); }
