// The passes without lights: the vertex placed as the lit passes place it, and the colour
// map's coordinates.

VERTEX_INPUT vec3 position;
VERTEX_INPUT vec2 colourCoordinates;
uniform mat4 viewProjection;
VERTEX_OUTPUT vec2 colourAt;

void main() {
    gl_Position = viewProjection * vec4(position, 1.0);
    colourAt = colourCoordinates;
}
