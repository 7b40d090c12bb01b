// A textured quad: the texel times the quad's colour (white for the glyphs, which the
// fixed-function stages draw with the texel as it is).

uniform sampler2D quadTexture;  // unit 0

FRAGMENT_INPUT vec2 texelAt;
FRAGMENT_INPUT vec4 tint;

void main() { FRAGMENT_COLOUR = TEXTURE_2D(quadTexture, texelAt) * tint; }
