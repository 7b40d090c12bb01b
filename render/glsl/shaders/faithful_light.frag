// The lights of the combiner paths, several in one pass. Per light, as one of their passes:
// dot3 (the texture-environment pass): the light-vector volume at the light's volume
// coordinates dotted with the normal map, times the light's colour; with SPECULAR (the
// fragment program): the attenuation volume there, times the colour, times the eighth power
// of the normal map dotted with the half-angle vector, normalised by the cube map,
// saturated. The lights add as the passes' blend adds them, sum = light + sum - light x sum;
// then, unless LIGHT_SUM asks for the sum alone (for a later pass to multiply), 2 x colour
// map x sum, as the final pass does.
// The prelude defines LIGHTS and may define SPECULAR and LIGHT_SUM.

uniform sampler3D lightVolume;           // unit 0: light vectors (dot3) or attenuation (SPECULAR)
uniform sampler2D normalMap;             // unit 1
uniform samplerCube halfAngleNormaliser; // unit 2 (SPECULAR)
uniform sampler2D colourMap;             // unit 3
uniform vec3 lightColour[LIGHTS];        // clamped to 0..1, as a vertex colour is

// What the colour buffer keeps of a value: the combiner paths' passes meet in it, 8 bits a
// channel, so their sum is rounded after every light.
vec3 stored(vec3 value) { return floor(value * 255.0 + 0.5) / 255.0; }

varying float colourS;
varying float colourT;
varying vec3 volumeAt[LIGHTS];
#ifdef SPECULAR
varying vec3 halfAngle[LIGHTS];
#endif

void main() {
    vec2 colourCoordinates = vec2(colourS, colourT);
    vec3 normal = texture2D(normalMap, colourCoordinates).rgb;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < LIGHTS; ++i) {
#ifdef SPECULAR
        float attenuation = texture3D(lightVolume, volumeAt[i]).r;
        vec3 h = textureCube(halfAngleNormaliser, halfAngle[i]).rgb;
        float d = dot(normal * 2.0 - 1.0, h * 2.0 - 1.0);
        d *= d;
        d *= d;
        d *= d;
        vec3 light = clamp(attenuation * (d * lightColour[i]), 0.0, 1.0);
#else
        vec3 lightVector = texture3D(lightVolume, volumeAt[i]).rgb;
        float d = clamp(4.0 * dot(lightVector - 0.5, normal - 0.5), 0.0, 1.0);
        vec3 light = d * lightColour[i];
#endif
        light = stored(light);
        sum = stored(light + sum - light * sum);
    }
#ifdef LIGHT_SUM
    gl_FragColor = vec4(sum, 1.0);
#else
    vec4 colour = texture2D(colourMap, colourCoordinates);
    // The final pass's blend adds the colour buffer times the colour to itself: two rounded
    // products.
    gl_FragColor = vec4(min(2.0 * stored(colour.rgb * sum), 1.0), colour.a);
#endif
}
