// The lights of the combiner paths, several in one pass. Per light, as one of their passes:
// dot3 (the texture-environment pass): the light-vector volume at the light's volume
// coordinates dotted with the normal map, times the light's colour; with SPECULAR (the
// fragment program): the attenuation volume there, times the colour, times the eighth power
// of the normal map dotted with the half-angle vector, normalised by the cube map,
// saturated. The lights add as the passes' blend adds them, sum = light + sum - light x sum;
// then 2 x colour map x sum, as the final pass does; or, when lightSumOnly asks (a uniform,
// so that one program and one compiled state serve both), the sum alone for a later pass to
// multiply, with the alpha the combiner pass has over a translucent polygon: dot3's combine
// mode puts its product in alpha too (lights beyond the first are black copies of it there,
// with the same product), the specular program leaves the attenuation volume's 1.
// The prelude defines LIGHTS and may define SPECULAR.

uniform sampler3D lightVolume;           // unit 0: light vectors (dot3) or attenuation (SPECULAR)
uniform sampler2D normalMap;             // unit 1
#ifdef CUBE_FACES_AS_LAYERS
// Where cube maps are filtered across their faces (ES) the normaliser's faces are the layers
// of a 2D array: the face GL's cube-map sampling takes for a direction (ties to x, then y,
// then z) is picked here and its layer read within its edges, as a desktop cube map is, at
// the level of detail of the face's own coordinates (their derivatives by the chain rule, so
// that a 2 x 2 block of pixels across two faces does not jump to the smallest level).
uniform sampler2DArray halfAngleNormaliser;  // unit 2 (SPECULAR)
vec4 sampleNormaliser(vec3 r) {
    vec3 a = abs(r), dx = dFdx(r), dy = dFdy(r);
    vec3 major, s, t;
    float face;
    if (a.x >= a.y && a.x >= a.z) {
        float side = r.x >= 0.0 ? 1.0 : -1.0;
        face = r.x >= 0.0 ? 0.0 : 1.0;
        major = vec3(side, 0.0, 0.0);
        s = vec3(0.0, 0.0, -side);
        t = vec3(0.0, -1.0, 0.0);
    } else if (a.y >= a.z) {
        float side = r.y >= 0.0 ? 1.0 : -1.0;
        face = r.y >= 0.0 ? 2.0 : 3.0;
        major = vec3(0.0, side, 0.0);
        s = vec3(1.0, 0.0, 0.0);
        t = vec3(0.0, 0.0, side);
    } else {
        float side = r.z >= 0.0 ? 1.0 : -1.0;
        face = r.z >= 0.0 ? 4.0 : 5.0;
        major = vec3(0.0, 0.0, side);
        s = vec3(side, 0.0, 0.0);
        t = vec3(0.0, -1.0, 0.0);
    }
    float ma = dot(r, major);
    vec2 st = vec2(dot(r, s), dot(r, t));
    vec2 gx = 0.5 * (vec2(dot(dx, s), dot(dx, t)) * ma - st * dot(dx, major)) / (ma * ma);
    vec2 gy = 0.5 * (vec2(dot(dy, s), dot(dy, t)) * ma - st * dot(dy, major)) / (ma * ma);
    return textureGrad(halfAngleNormaliser, vec3((st / ma + 1.0) * 0.5, face), gx, gy);
}
#define HALF_ANGLE_NORMALISED(v) sampleNormaliser(v)
#else
uniform samplerCube halfAngleNormaliser; // unit 2 (SPECULAR)
#define HALF_ANGLE_NORMALISED(v) TEXTURE_CUBE(halfAngleNormaliser, v)
#endif
uniform sampler2D colourMap;             // unit 3
uniform vec3 lightColour[LIGHTS];        // clamped to 0..1, as a vertex colour is
uniform bool lightSumOnly;

// What the colour buffer keeps of a value: the combiner paths' passes meet in it, 8 bits a
// channel, so their sum is rounded after every light.
vec3 stored(vec3 value) { return floor(value * 255.0 + 0.5) / 255.0; }

FRAGMENT_INPUT float colourS;
FRAGMENT_INPUT float colourT;
FRAGMENT_INPUT vec3 volumeAt[LIGHTS];
#ifdef SPECULAR
FRAGMENT_INPUT vec3 halfAngle[LIGHTS];
#endif

void main() {
    vec2 colourCoordinates = vec2(colourS, colourT);
    vec3 normal = TEXTURE_2D(normalMap, colourCoordinates).rgb;
    vec3 sum = vec3(0.0);
    float passAlpha = 1.0;
    for (int i = 0; i < LIGHTS; ++i) {
#ifdef SPECULAR
        float attenuation = TEXTURE_3D(lightVolume, volumeAt[i]).r;
        vec3 h = HALF_ANGLE_NORMALISED(halfAngle[i]).rgb;
        float d = dot(normal * 2.0 - 1.0, h * 2.0 - 1.0);
        d *= d;
        d *= d;
        d *= d;
        vec3 light = clamp(attenuation * (d * lightColour[i]), 0.0, 1.0);
#else
        vec3 lightVector = TEXTURE_3D(lightVolume, volumeAt[i]).rgb;
        float d = clamp(4.0 * dot(lightVector - 0.5, normal - 0.5), 0.0, 1.0);
        vec3 light = d * lightColour[i];
        passAlpha = d;
#endif
        light = stored(light);
        sum = stored(light + sum - light * sum);
    }
    vec4 colour = TEXTURE_2D(colourMap, colourCoordinates);
    // The final pass's blend adds the colour buffer times the colour to itself: two rounded
    // products.
    FRAGMENT_COLOUR = lightSumOnly ? vec4(sum, passAlpha) : vec4(min(2.0 * stored(colour.rgb * sum), 1.0), colour.a);
}
