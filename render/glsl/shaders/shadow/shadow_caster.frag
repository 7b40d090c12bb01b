// The radial distance of a caster's fragment from the light over the radius, what every form
// of the shadow cube holds: in the red channel (R16), as a high and a low byte (SHADOW_PACKED,
// RGBA8), or as the depth itself (SHADOW_DEPTH). The prelude gives the language's words and
// the form's define.

FRAGMENT_INPUT vec3 fromLight;

uniform float shadowRadius;

void main() {
    float reach = clamp(length(fromLight) / shadowRadius, 0.0, 1.0);
#if defined(SHADOW_DEPTH)
    gl_FragDepth = reach;
#elif defined(SHADOW_PACKED)
    float steps = floor(reach * 65535.0 + 0.5);
    float high = floor(steps / 256.0);
    FRAGMENT_COLOUR = vec4(high / 255.0, (steps - high * 256.0) / 255.0, 0.0, 1.0);
#else
    FRAGMENT_COLOUR = vec4(reach);
#endif
}
