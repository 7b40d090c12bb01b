// The shadow of one light at a surface point, from the light's shadow cube: 1 lit, 0 in shadow,
// and with SHADOW_SOFT the share of four taps that are lit. The defines before it give the
// language's cube lookup (SHADOW_CUBE_TEXTURE), its sampler (SHADOW_SAMPLER) and the form:
// SHADOW_DEPTH (a samplerCubeShadow that compares itself), SHADOW_PACKED (distances as two
// bytes of RGBA8), or neither (distances in R16). They are its own, so that it can follow any
// shader's prelude.
//
// The bias, in world units, keeps a lit point's own surface from shadowing it:
// - along the ray, half the texel's footprint w = 2 d / faceSize at the point's distance d (a
//   face texel spans at most 2 / faceSize of the face's tangent plane), for the rasteriser's
//   and the 16 bits' rounding, and two 16-bit steps;
// - where the surface is itself in the map (a two-sided one, or a one-sided one with the light
//   behind its plane), the point looked up is moved off the surface, along its normal to the
//   light's side, by 1.0 w (1.5 w soft). A texel's ray leaves the point's own by at most half
//   a texel's diagonal in angle (0.71 w at the point), a soft tap's by 1.41 w; a point that far
//   off the plane on the light's side sees the plane beyond it along every one of those rays,
//   at any angle the light meets the surface: no acne even where the light grazes it. The
//   shadows such a surface receives move by that much, a texel or so, as the map's edges do.
// Surfaces that face the light are not in the map at all (as line of sight has it, only those
// facing away or two-sided block), so their shadows start right at a caster's foot: they get
// the half-texel alone.

const float ShadowConstantTexels = 0.5;
#if defined(SHADOW_SOFT)
const float ShadowOffsetTexels = 1.5;
#else
const float ShadowOffsetTexels = 1.0;
#endif

// fromLight: the point minus the light's position; normal: the surface's unit geometric
// normal (its plane's, not the normal map's); twoSided: 1.0 for a two-sided surface, else 0.0.
// The point to look up: moved off the surface where the surface is in the map.
vec3 shadowLookupPoint(vec3 fromLight, float reach, vec3 normal, float twoSided, float faceSize) {
    float along = dot(normal, fromLight) / max(reach, 1e-6);
    // Behind the surface's plane, or all but in it: the surface is a caster of its own.
    float inMap = max(twoSided, step(-0.001, along));
    // To the light's side: against the normal when the light is behind the plane.
    float side = along > 0.0 ? -1.0 : 1.0;
    return fromLight + normal * (side * inMap * ShadowOffsetTexels * 2.0 * reach / faceSize);
}

#if defined(SHADOW_DEPTH)
float shadowTap(SHADOW_SAMPLER map, vec3 direction, float reference) {
    return SHADOW_CUBE_TEXTURE(map, vec4(direction, reference));
}
#else
float shadowTap(SHADOW_SAMPLER map, vec3 direction, float reference) {
#if defined(SHADOW_PACKED)
    vec4 bytes = floor(SHADOW_CUBE_TEXTURE(map, direction) * 255.0 + 0.5);
    float stored = (bytes.r * 256.0 + bytes.g) / 65535.0;
#else
    float stored = SHADOW_CUBE_TEXTURE(map, direction).r;
#endif
    return reference <= stored ? 1.0 : 0.0;
}
#endif

// mapRadius: the radius the map was drawn at (a pulsing light's largest); faceSize: its
// texels a side.
float shadowLight(SHADOW_SAMPLER map, vec3 fromLight, vec3 normal, float twoSided, float mapRadius, float faceSize) {
    fromLight = shadowLookupPoint(fromLight, length(fromLight), normal, twoSided, faceSize);
    float reach = length(fromLight);
    // Two steps of the 16 bits beside the half texel.
    float reference = (reach - ShadowConstantTexels * 2.0 * reach / faceSize) / mapRadius - 2.0 / 65535.0;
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
