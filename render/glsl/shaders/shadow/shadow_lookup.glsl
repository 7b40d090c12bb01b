// The shadow of one light at a surface point, from the light's shadow cube: 1 lit, 0 in shadow,
// and with SHADOW_SOFT the share of four taps that are lit. The prelude gives the language's
// words and the form: SHADOW_DEPTH (a samplerCubeShadow that compares itself), SHADOW_PACKED
// (distances as two bytes of RGBA8), or neither (distances in R16).
//
// The bias, in world units, is what a lit point's own surface may stand nearer the light in
// the texel a tap reads than at the point itself, plus a margin:
// - the texel's footprint w = 2 d / faceSize at the point's distance d (a face texel spans at
//   most 2 / faceSize of the face's tangent plane), a half of it always, for the rasteriser's
//   and the 16 bits' rounding;
// - where the surface is itself in the map (a two-sided one, or a one-sided one with the light
//   behind its plane), its slope: a tap's texel centre lies up to 0.71 w to the side of the
//   point (half the texel's diagonal), 1.41 w for a soft tap half a texel out, across which a
//   surface at angle a to the light's ray recedes by that times tan a, capped at tan a = 10
//   (84 degrees), where the light grazes it and barely lights it.
// Surfaces that face the light are not in the map at all (as line of sight has it, only those
// facing away or two-sided block), so their shadows start right at a caster's foot: they get
// the half-texel alone.

const float ShadowConstantTexels = 0.5;
#if defined(SHADOW_SOFT)
const float ShadowSlopeTexels = 1.5;
#else
const float ShadowSlopeTexels = 1.0;
#endif
const float ShadowMaxSlope = 10.0;

// fromLight: the point minus the light's position; normal: the surface's unit geometric
// normal (its plane's, not the normal map's); twoSided: 1.0 for a two-sided surface, else 0.0.
float shadowBias(vec3 fromLight, float reach, vec3 normal, float twoSided, float faceSize) {
    float footprint = 2.0 * reach / faceSize;
    float along = dot(normal, fromLight) / max(reach, 1e-6);
    // Behind the surface's plane, or all but in it: the surface is a caster of its own.
    float inMap = max(twoSided, step(-0.001, along));
    float cosine = max(abs(along), 1e-3);
    float slope = min(sqrt(max(1.0 - cosine * cosine, 0.0)) / cosine, ShadowMaxSlope);
    return footprint * (ShadowConstantTexels + inMap * ShadowSlopeTexels * slope);
}

#if defined(SHADOW_DEPTH)
float shadowTap(SHADOW_SAMPLER map, vec3 direction, float reference) {
    return TEXTURE_CUBE(map, vec4(direction, reference));
}
#else
float shadowTap(SHADOW_SAMPLER map, vec3 direction, float reference) {
#if defined(SHADOW_PACKED)
    vec4 bytes = floor(TEXTURE_CUBE(map, direction) * 255.0 + 0.5);
    float stored = (bytes.r * 256.0 + bytes.g) / 65535.0;
#else
    float stored = TEXTURE_CUBE(map, direction).r;
#endif
    return reference <= stored ? 1.0 : 0.0;
}
#endif

// mapRadius: the radius the map was drawn at (a pulsing light's largest); faceSize: its
// texels a side.
float shadowLight(SHADOW_SAMPLER map, vec3 fromLight, vec3 normal, float twoSided, float mapRadius, float faceSize) {
    float reach = length(fromLight);
    // Two steps of the 16 bits beside the bias.
    float reference = (reach - shadowBias(fromLight, reach, normal, twoSided, faceSize)) / mapRadius - 2.0 / 65535.0;
#if defined(SHADOW_SOFT)
    // Half a texel out along the two axes of the face the point falls on, both ways.
    vec3 a = abs(fromLight);
    float major = max(a.x, max(a.y, a.z));
    vec3 u = a.x >= a.y && a.x >= a.z ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 v = a.z >= a.x && a.z >= a.y ? vec3(0.0, 1.0, 0.0) : vec3(0.0, 0.0, 1.0);
    float halfTexel = major / faceSize;
    u *= halfTexel;
    v *= halfTexel;
    return 0.25 * (shadowTap(map, fromLight + u + v, reference) + shadowTap(map, fromLight + u - v, reference) +
                   shadowTap(map, fromLight - u + v, reference) + shadowTap(map, fromLight - u - v, reference));
#else
    return shadowTap(map, fromLight, reference);
#endif
}
