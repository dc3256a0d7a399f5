in vec3 vWorld;
uniform vec3 uLamp;
uniform float uLampFar;
out vec4 fragColor;

void main() {
  fragColor = vec4(packDepthToRG(clamp(distance(vWorld, uLamp) / uLampFar, 0.0, 0.9999)), 0.0, 1.0);
}
