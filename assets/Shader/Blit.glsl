// The vertex stage of a shader for blits, which declares `VARYING vec2 vUv;`.
void main() {
  vUv = aUv0.xy;
  gl_Position = ToClip(aPosition);
}
