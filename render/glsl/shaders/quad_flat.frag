// A quad of its colour alone (the brightness passes).

FRAGMENT_INPUT vec2 texelAt;
FRAGMENT_INPUT vec4 tint;

void main() { FRAGMENT_COLOUR = tint; }
