// The passes without lights: the vertex as the fixed-function stages would place it and the
// colour map's coordinates.

attribute vec2 colourCoordinates;
varying vec2 colourAt;

void main() {
    gl_Position = ftransform();
    colourAt = colourCoordinates;
}
