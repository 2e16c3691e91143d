// For a fragment stage: the fog that a SetFog component has set up.
uniform float _GlobalDensity, _HeightFogAltitude, _HeightFallOff, _HeightFogStart, _MinFogOpacity;
uniform float _InscatterStart, _InscatterExponent, _HeightFogLum, _HeightFogTile;
uniform vec4 _ExponentialHeightFogColor, _InscatterColor, _InscatterDirection;
uniform vec4 _HeightFogTextureTrans;
uniform sampler2D _HeightFogTexture;

// The part of the light that gets through along a view ray, when the fog begins `start` along it.
float FogClearness(vec3 ray, float start) {
  float above = uCameraPosition.y - _HeightFogAltitude;
  float atEye = _GlobalDensity * exp(min(-_HeightFallOff * above, 30.0));
  float rise = max(_HeightFallOff * ray.y, -30.0);
  float mean = abs(rise) > 1e-3 ? (1.0 - exp(-rise)) / rise : 1.0;
  return exp(-atEye * mean * max(length(ray) - start, 0.0));
}

vec3 Fogged(vec3 color, vec3 worldPosition) {
  vec3 ray = worldPosition - uCameraPosition;
  vec2 uv = worldPosition.xz * _HeightFogTile * _HeightFogTextureTrans.xy +
            _HeightFogTextureTrans.zw * uTime;
  vec3 fog = _ExponentialHeightFogColor.rgb + texture(_HeightFogTexture, uv).rgb * _HeightFogLum;
  float clearness = max(FogClearness(ray, _HeightFogStart), _MinFogOpacity);

  float facing = max(dot(normalize(ray), _InscatterDirection.xyz), 1e-4);
  float glow = pow(facing, _InscatterExponent) * _InscatterDirection.w *
               (1.0 - FogClearness(ray, _InscatterStart));
  return mix(fog, color, clearness) + _InscatterColor.rgb * glow;
}
