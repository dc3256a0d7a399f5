in vec3 vWorld;
uniform vec3 uLamp;
uniform float uLampFar;
out vec4 fragColor;

void main() {
  fragColor = packDepthToRGBA(clamp(distance(vWorld, uLamp) / uLampFar, 0.0, 0.9999));
}
