// The cat into the G-buffer: a palette colour chosen by body part from the point's direction in
// the part's own axes (x forward, y up, z left), lit like the room, and never under a blob.
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec3 vBary;
in vec3 vForward;
in vec2 vUv;
flat in vec4 vPart;
flat in vec3 vFront;

uniform float uWhite;
uniform float uGrey;
uniform float uDark;
uniform float uPink;
uniform float uLeaf;
uniform float uGap;
uniform float uMouthColour;
uniform float uGlow;

out vec4 fragColor;

void main() {
  int part = int(vPart.x + 0.5);
  float eyeOpen = vPart.y, mouth = vPart.z, along = vPart.w;
  vec3 n = normalize(vNormal);
  if (dot(n, cameraPosition - vWorld) < 0.0) n = -n;
  vec3 lp = part == 7 ? vLocal : normalize(vLocal);
  float paint = uWhite;
  bool eye = false;
  if (part == 0) {
    paint = (lp.y > 0.05 || (lp.z > 0.35 && lp.y > -0.4)) ? uGrey : uWhite;
  } else if (part == 1) {
    paint = lp.y > 0.45 ? uGrey : uWhite;
  } else if (part == 2) {
    paint = (lp.y > 0.4 - 0.25 * lp.x && lp.x < 0.55) ? uGrey : uWhite;
  } else if (part == 3) {
    paint = lp.y > 0.35 ? uGrey : uWhite;
  } else if (part == 4) {
    vec3 eyes[2] = vec3[2](normalize(vec3(0.8, 0.24, 0.55)), normalize(vec3(0.8, 0.24, -0.55)));
    bool inEye = false;
    for (int i = 0; i < 2 && !inEye; ++i) {
      float f = dot(lp, eyes[i]);
      if (f > 0.955) {
        inEye = true;
        if (eyeOpen < 0.35) {
          paint = f > 0.975 ? uDark : uGrey;
        } else {
          eye = true;
          paint = f > 0.988 ? uGap : uLeaf;
        }
      }
    }
    if (!inEye) paint = lp.y > -0.1 + 0.75 * max(0.0, lp.x - 0.35) - 0.25 * abs(lp.z) ? uGrey : uWhite;
  } else if (part == 5) {
    if (dot(lp, normalize(vec3(1.0, 0.45, 0.0))) > 0.9) paint = uPink;
    else if (mouth > 0.2 && dot(lp, normalize(vec3(1.0, -0.5, 0.0))) > 0.9 - 0.3 * mouth) paint = uMouthColour;
    else paint = uWhite;
  } else if (part == 6) {
    paint = uPink;
  } else if (part == 7) {
    paint = (vBary.x > 0.16 && vBary.y > 0.16 && vBary.z > 0.16 && dot(vFront, n) > 0.0) ? uPink : uGrey;
  } else if (part == 9) {
    paint = (lp.y > -0.1 && lp.x < 0.25) ? uGrey : uWhite;
  } else if (part == 12) {
    paint = along > 0.8 ? uDark : uGrey;
  }
  if (eye) {
    float shade = occlusion(vWorld);
    float light = (uAmbient + lampsTerm(vWorld, n) + sunTerm(vWorld, n)) * shade;
    bool facing = dot(normalize(vForward), normalize(cameraPosition - vWorld)) > 0.7;
    if (facing && (shade < 0.56 || light < 0.7)) paint = uGlow;
  }
  fragColor = gbuffer(paint, vWorld, n, 1.0);
}
