{
  "name": "UI/Ostrel/DefaultClip", "blend": "Alpha", "depthTest": false, "depthWrite": false,
  "renderQueue": 3000,
  "properties": {"_MainTex": null, "_Color": "#FFFFFF", "_SoftClip": [1, 1, 0, 0]}
}

#stage shared
#include "Shader/UI/Canvas.glsl"

#stage vertex
void main() { PassCanvas(aPosition); }

#stage fragment
uniform vec4 _SoftClip;

void main() { oColor = Finished(Tinted(), _SoftClip.xy); }
