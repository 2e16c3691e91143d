{
  "name": "Skinning/Instanced", "cull": "Back",
  "properties": {"_MainTex": null, "_Color": "#FFFFFF", "_BoneTex": null, "_BoneRange": 8}
}

#stage shared
#include "Shader/Tinted.glsl"

#stage vertex
in float _Frame;
uniform sampler2D _BoneTex;
uniform float _BoneRange;

// A row of the texture is a frame, and a bone takes six texels of it: for each of the three rows of
// its matrix, the high bytes and then the low bytes.
vec4 MatrixRow(int texel, int frame) {
  vec4 high = texelFetch(_BoneTex, ivec2(texel, frame), 0);
  vec4 low = texelFetch(_BoneTex, ivec2(texel + 1, frame), 0);
  return ((high * 256.0 + low) * (255.0 / 65535.0) * 2.0 - 1.0) * _BoneRange;
}

vec3 MovedBy(float bone) {
  ivec2 size = textureSize(_BoneTex, 0);
  int texel = int(bone + 0.5) * 6;
  if (texel < 0 || texel + 6 > size.x) return aPosition;
  int frame = clamp(int(_Frame), 0, size.y - 1);
  return vec4(aPosition, 1.0) *
         mat3x4(MatrixRow(texel, frame), MatrixRow(texel + 2, frame), MatrixRow(texel + 4, frame));
}

// The tangent holds (bone, weight, bone, weight).
void main() {
  PassTint();
  vec2 weights = max(aTangent.yw, 0.0);
  float total = weights.x + weights.y;
  vec3 moved = MovedBy(aTangent.x) * weights.x + MovedBy(aTangent.z) * weights.y;
  gl_Position = ToClip(total > 0.0 ? moved / total : aPosition);
}

#stage fragment
void main() { oColor = vec4(Tinted().rgb, 1.0); }
