#pragma once
// The small toolbox the texture recipes paint with: colours, shaping curves, and the loop that
// evaluates a recipe per texel into a colour map and a height map from the same numbers.

#include <cstdint>
#include <vector>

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

// The mean channel value every colour map is painted to: the lit world draws 2 x texture x
// light, so at this mean a surface shows its lights at their own brightness on average.
inline constexpr double NeutralMean = 128.0 / 255.0;

// The gain that brings the colours' mean channel value to NeutralMean, counting the channels
// that the gain pushes past 1 as 1. Uniform, so hues and contrasts stay as painted.
inline double neutralGain(const std::vector<Colour>& colours) {
    double gain = 1;
    // A few rounds settle it: clipping only takes a little off each time.
    for (int round = 0; round < 4; ++round) {
        double sum = 0;
        for (const Colour& c : colours) sum += clamp01(c.r * gain) + clamp01(c.g * gain) + clamp01(c.b * gain);
        const double mean = sum / (3.0 * static_cast<double>(colours.size()));
        if (!(mean > 0)) return 1;
        gain *= NeutralMean / mean;
    }
    return gain;
}

// Evaluates the recipe at 2 x 2 points per texel and averages them, which smooths the hard
// edges (mortar, seams, rims) without blurring the pattern; then brings the colour map to the
// neutral mean. Recipes paint their palette's proportions, the painter its brightness.
template <class Recipe>
MaterialTextures paintMaterial(int width, int height, Recipe recipe) {
    MaterialTextures out{RgbaImage(width, height), GreyImage(width, height)};
    std::vector<Colour> colours(static_cast<size_t>(width) * static_cast<size_t>(height));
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
            colours[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = colour;
            out.height.at(x, y) = toByte(h);
        }
    const double gain = neutralGain(colours);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Colour colour = colours[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            uint8_t* texel = out.colour.at(x, y);
            texel[0] = toByte(colour.r * gain);
            texel[1] = toByte(colour.g * gain);
            texel[2] = toByte(colour.b * gain);
            texel[3] = 255;
        }
    return out;
}

}  // namespace paint
