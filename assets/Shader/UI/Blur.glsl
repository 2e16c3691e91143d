uniform sampler2D _MainTex;
uniform vec4 _MainTex_Texel;

// A nine-tap binomial kernel along one axis, in five reads that fall between the texels.
vec4 Blurred(vec2 uv, vec2 axis) {
  vec2 near = axis * _MainTex_Texel.xy * (4.0 / 3.0);
  vec2 far = axis * _MainTex_Texel.xy * (28.0 / 9.0);
  return (texture(_MainTex, uv) * 70.0 +
          (texture(_MainTex, uv + near) + texture(_MainTex, uv - near)) * 84.0 +
          (texture(_MainTex, uv + far) + texture(_MainTex, uv - far)) * 9.0) / 256.0;
}
