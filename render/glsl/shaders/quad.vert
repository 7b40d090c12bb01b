// The quads over the lit world (sprites, coronas, glyphs, brightness): placed by the batch's
// matrices, whose product is formed as the fixed-function stages form theirs, each corner
// with its texture coordinates and its quad's colour.

VERTEX_INPUT vec3 position;
VERTEX_INPUT vec2 textureCoordinates;
VERTEX_INPUT vec4 colour;

uniform mat4 viewProjection;

VERTEX_OUTPUT vec2 texelAt;
VERTEX_OUTPUT vec4 tint;

void main() {
    gl_Position = viewProjection * vec4(position, 1.0);
    texelAt = textureCoordinates;
    tint = colour;
}
