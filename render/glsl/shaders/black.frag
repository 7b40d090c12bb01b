// Polygons no light reaches: black, hiding what lies behind them.

void main() { FRAGMENT_COLOUR = vec4(0.0, 0.0, 0.0, 1.0); }
