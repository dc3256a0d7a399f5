// The ID mask: one flat colour per mesh, white for the object looked for, black for the rest.
uniform vec3 uColour;
out vec4 fragColor;

void main() {
  fragColor = vec4(uColour, 1.0);
}
