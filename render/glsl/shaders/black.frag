// Polygons no light reaches: black, hiding what lies behind them.

void main() { gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0); }
