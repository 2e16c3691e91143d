// What every canvas shader does, for its shared section: the tint, the mask and the grey marker.
#include "Shader/Tinted.glsl"

VARYING vec2 vCanvasPosition;
flat VARYING float vGrey;

#ifdef VERTEX_STAGE
void PassCanvas(vec3 position) {
  PassTint();
  vCanvasPosition = position.xy;
  vGrey = all(lessThan(abs(aColor.rgb * 255.0 - 254.0), vec3(0.5))) ? 1.0 : 0.0;
  gl_Position = ToClip(position);
}
#else
// The mask fades out over `softness` canvas units inside its edges.
vec4 Finished(vec4 color, vec2 softness) {
  vec2 inside = min(vCanvasPosition - uClipRect.xy, uClipRect.zw - vCanvasPosition);
  vec2 kept = clamp(inside / max(softness, 1e-4), 0.0, 1.0);
  float grey = dot(color.rgb, vec3(0.299, 0.587, 0.114));
  return vec4(mix(color.rgb, vec3(grey), vGrey), color.a * kept.x * kept.y);
}
#endif
