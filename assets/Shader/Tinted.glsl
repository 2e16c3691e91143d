// A texture times the vertex colour times "_Color", for the shared section of a shader.
VARYING vec2 vUv;
VARYING vec4 vColor;

#ifdef VERTEX_STAGE
uniform vec4 _Color;
uniform vec4 _MainTex_Transform;

void PassTint() {
  vUv = aUv0.xy * _MainTex_Transform.xy + _MainTex_Transform.zw;
  vColor = aColor * _Color;
}
#else
uniform sampler2D _MainTex;

vec4 Tinted() { return texture(_MainTex, vUv) * vColor; }
#endif
