#pragma once
// The small toolbox the texture recipes paint with: colours, shaping curves, and the loop that
// evaluates a recipe per texel into a colour map and a height map from the same numbers.

#include <cstdint>

#include "content/texture_image.h"

namespace paint {

struct Colour {
    double r = 0, g = 0, b = 0;
};

inline Colour operator*(Colour c, double s) { return {c.r * s, c.g * s, c.b * s}; }
inline Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

inline double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline double mix(double a, double b, double t) { return a + (b - a) * t; }
inline Colour mix(Colour a, Colour b, double t) { return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)}; }
inline double smoothstep(double edge0, double edge1, double x) {
    const double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}
inline uint8_t toByte(double v) { return static_cast<uint8_t>(clamp01(v) * 255.0 + 0.5); }

// Where a recipe is asked for a texel: in texels (x, y, centres at .5) and across the texture
// (u, v in [0, 1)), so that noise of whole cell counts tiles with the texture.
struct Texel {
    double x, y, u, v;
};

// What a recipe says about one point: its colour and its height (0 deepest, 1 highest).
struct Surface {
    Colour colour;
    double height;
};

struct MaterialTextures {
    RgbaImage colour;  // alpha 255
    GreyImage height;
};

// Evaluates the recipe at 2 x 2 points per texel and averages them, which smooths the hard
// edges (mortar, seams, rims) without blurring the pattern.
template <class Recipe>
MaterialTextures paintMaterial(int width, int height, Recipe recipe) {
    MaterialTextures out{RgbaImage(width, height), GreyImage(width, height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Colour colour;
            double h = 0;
            for (int sy = 0; sy < 2; ++sy)
                for (int sx = 0; sx < 2; ++sx) {
                    const double px = x + 0.25 + 0.5 * sx, py = y + 0.25 + 0.5 * sy;
                    const Surface s = recipe(Texel{px, py, px / width, py / height});
                    colour = colour + s.colour * 0.25;
                    h += s.height * 0.25;
                }
            uint8_t* texel = out.colour.at(x, y);
            texel[0] = toByte(colour.r);
            texel[1] = toByte(colour.g);
            texel[2] = toByte(colour.b);
            texel[3] = 255;
            out.height.at(x, y) = toByte(h);
        }
    return out;
}

}  // namespace paint
