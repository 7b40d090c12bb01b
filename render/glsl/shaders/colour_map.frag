// The colour map as it is: unlit polygons at full brightness, and the pass that multiplies a
// light sum already in the colour buffer by 2 x colour map (through its blend).

uniform sampler2D colourMap;  // unit 3
FRAGMENT_INPUT vec2 colourAt;

void main() { FRAGMENT_COLOUR = TEXTURE_2D(colourMap, colourAt); }
