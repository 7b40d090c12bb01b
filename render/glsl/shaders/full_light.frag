// Diffuse and specular light on every surface from its normal map, computed per pixel: no
// lookup volumes. The same falloff as the volumes hold (diffuse 1 - 1.04 d up to 0.9, the
// highlight 1 - 1.039 d, d the distance over the light's radius), the same light colours and
// the same saturating sum of the lights, then 2 x colour map x sum, or the sum alone with
// LIGHT_SUM. The prelude defines FULL, LIGHTS and may define LIGHT_SUM.

uniform sampler2D normalMap;  // unit 1
uniform sampler2D colourMap;  // unit 3
uniform vec3 lightColour[LIGHTS];

FRAGMENT_INPUT float colourS;
FRAGMENT_INPUT float colourT;
FRAGMENT_INPUT vec3 toLight[LIGHTS];  // over the light's radius, in the polygon's frame
FRAGMENT_INPUT vec3 toEye;

void main() {
    vec2 colourCoordinates = vec2(colourS, colourT);
    vec3 normal = normalize(TEXTURE_2D(normalMap, colourCoordinates).rgb * 2.0 - 1.0);
    vec3 eyeDirection = normalize(toEye);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < LIGHTS; ++i) {
        float reach = length(toLight[i]);
        vec3 lightDirection = toLight[i] / max(reach, 1e-6);
        float diffuse = clamp(1.0 - 1.04 * reach, 0.0, 0.9) * max(dot(normal, lightDirection), 0.0);
        // No highlight from a light behind the surface, faded in over its first degrees.
        float facing = clamp(lightDirection.z * 8.0, 0.0, 1.0);
        float highlight = max(dot(normal, normalize(lightDirection + eyeDirection)), 0.0);
        highlight *= highlight;
        highlight *= highlight;
        highlight *= highlight;
        float specular = clamp(1.0 - 1.039 * reach, 0.0, 1.0) * highlight * facing;
        vec3 light = clamp((diffuse + specular) * lightColour[i], 0.0, 1.0);
        sum = light + sum - light * sum;
    }
#ifdef LIGHT_SUM
    FRAGMENT_COLOUR = vec4(sum, 1.0);
#else
    vec4 colour = TEXTURE_2D(colourMap, colourCoordinates);
    FRAGMENT_COLOUR = vec4(min(2.0 * colour.rgb * sum, 1.0), colour.a);
#endif
}
