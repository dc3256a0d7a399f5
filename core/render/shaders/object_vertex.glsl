// Room and world parts: placed by their model matrix, bent by the wind when they sway.
in vec3 position;
in vec3 normal;
in vec2 uv;
in float aSeed;

uniform mat4 modelMatrix;
uniform mat4 viewMatrix;
uniform mat4 projectionMatrix;
uniform mat3 uNormalWorld;
uniform vec3 uWind;
uniform vec3 uFlutter;
uniform float uGust;
uniform float uSwayOn;
uniform float uSwayBase;
uniform float uSwayAmount;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out float vSeed;

void main() {
  vec4 world = modelMatrix * vec4(position, 1.0);
  if (uSwayOn > 0.5) {
    float height = max(0.0, world.y - uSwayBase);
    float phase = aSeed * 6.2831 + world.x * 0.013 + world.z * 0.007;
    float gust = 0.6 + 0.4 * sin(uGust + world.x * 0.004);
    vec3 bend = uWind * height * uSwayAmount * gust;
    vec3 flutter = vec3(sin(uFlutter.x + phase), sin(uFlutter.y + phase * 1.7), cos(uFlutter.z + phase)) *
                   length(uWind) * 0.060;
    world.xyz += bend + flutter;
  }
  vNormal = normalize(uNormalWorld * normal);
  vUv = uv;
  vSeed = aSeed;
  vWorld = world.xyz;
  gl_Position = projectionMatrix * viewMatrix * world;
}
