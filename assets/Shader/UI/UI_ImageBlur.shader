{
  "name": "UI/UI_ImageBlur", "blend": "Alpha", "depthTest": false, "depthWrite": false,
  "renderQueue": 3000,
  "properties": {"_MainTex": null, "_Color": "#FFFFFF", "_Fade": 1}
}

#stage shared
#include "Shader/UI/Canvas.glsl"

#stage vertex
void main() { PassCanvas(aPosition); }

#stage fragment
uniform float _Fade;

// A backdrop that comes in over the live frame as its blur advances.
void main() {
  oColor = Finished(Tinted(), vec2(0.0));
  oColor.a *= clamp(_Fade, 0.0, 1.0);
}
