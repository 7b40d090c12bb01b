// Every lit GLSL pass: the vertex placed by the frame's view and projection, whose product
// is formed as the fixed-function stages form theirs (so that the passes over one polygon,
// and the fixed-function passes after them, meet the same depths), the colour map's
// coordinates, and per light what the fragment stage interpolates: the volume coordinates the combiner passes send per
// vertex (the light's position seen from the vertex in the polygon's texture frame, scaled
// so that the light's sphere fills the volume), with SPECULAR also their half-angle vector
// in the frame; with FULL the light and the eye seen from the vertex in the frame, the
// light's scaled by its reach; with SHADOWS too the world position and the polygon's normal,
// for the lights' shadow cubes. All of them are linear over the polygon but the half-angle
// vector, which the combiner path also sends per vertex.
// The prelude defines LIGHTS (lights per draw) and may define SPECULAR, FULL and SHADOWS.

VERTEX_INPUT vec3 position;
VERTEX_INPUT vec2 colourCoordinates;
VERTEX_INPUT vec3 frameU;
VERTEX_INPUT vec3 frameV;
VERTEX_INPUT vec3 frameNormal;

uniform mat4 viewProjection;
uniform vec3 lightPosition[LIGHTS];
uniform float lightScale[LIGHTS];  // 0.5 / radius; with FULL 1 / radius

VERTEX_OUTPUT float colourS;
VERTEX_OUTPUT float colourT;
#ifdef FULL
uniform vec3 eye;
VERTEX_OUTPUT vec3 toLight[LIGHTS];
VERTEX_OUTPUT vec3 toEye;
#ifdef SHADOWS
VERTEX_OUTPUT vec3 worldPosition;
VERTEX_OUTPUT vec3 surfaceNormal;
#endif
#else
VERTEX_OUTPUT vec3 volumeAt[LIGHTS];
#endif
#ifdef SPECULAR
uniform vec3 eye;
VERTEX_OUTPUT vec3 halfAngle[LIGHTS];

// The combiner path normalises the half-angle vector's parts with the classic bit-trick
// inverse square root (an estimate from the float's bits, one Newton step), whose error of
// up to 0.2 % moves the eighth power's highlights by several levels. The same estimate is
// taken here from the exponent and mantissa in float arithmetic: 1.20 has no bit casts.
float fastInverseSqrt(float x) {
    // x = 2^e (1 + f); its bits are E 2^23 + M with E = e + 127 and M = f 2^23, both whole.
    float e = floor(log2(x));
    float p = exp2(e);
    if (p > x) {
        e -= 1.0;
        p *= 0.5;
    } else if (2.0 * p <= x) {
        e += 1.0;
        p *= 2.0;
    }
    float biased = e + 127.0;
    float mantissa = floor((x / p - 1.0) * 8388608.0 + 0.5);
    // The bits shifted right once: the exponent's low bit becomes the mantissa's top bit.
    float halfExponent = floor(biased * 0.5);
    float halfMantissa = floor(((biased - 2.0 * halfExponent) * 8388608.0 + mantissa) * 0.5);
    // 0x5f3759df (exponent field 190, mantissa 3627487) minus them, borrowing.
    float exponent = 190.0 - halfExponent;
    float m = 3627487.0 - halfMantissa;
    if (m < 0.0) {
        m += 8388608.0;
        exponent -= 1.0;
    }
    float y = exp2(exponent - 127.0) * (1.0 + m / 8388608.0);
    return y * (1.5 - 0.5 * x * y * y);
}

vec3 normaliseFast(vec3 v) { return v * fastInverseSqrt(dot(v, v)); }
#endif

vec3 inFrame(vec3 w) { return vec3(dot(w, frameU), dot(w, frameV), dot(w, frameNormal)); }

void main() {
    gl_Position = viewProjection * vec4(position, 1.0);
    colourS = colourCoordinates.s;
    colourT = colourCoordinates.t;
#ifdef FULL
    toEye = inFrame(eye - position);
#endif
#ifdef SHADOWS
    worldPosition = position;
    surfaceNormal = frameNormal;
#endif
#ifdef SPECULAR
    vec3 eyeDirection = normaliseFast(eye - position);
#endif
    for (int i = 0; i < LIGHTS; ++i) {
        vec3 w = lightPosition[i] - position;
#ifdef FULL
        toLight[i] = inFrame(w) * lightScale[i];
#else
        volumeAt[i] = inFrame(w) * lightScale[i] + 0.5;
#endif
#ifdef SPECULAR
        halfAngle[i] = inFrame(normaliseFast(eyeDirection + normaliseFast(w)));
#endif
    }
}
