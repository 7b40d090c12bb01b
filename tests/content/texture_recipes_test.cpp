// The material recipes: sizes, real relief, and patterns that wrap at the texture's edges.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "content/texture_recipes.h"

namespace {

struct RecipeCase {
    const char* name;
    paint::MaterialTextures (*recipe)();
    int width, height;
};

const RecipeCase kRecipes[] = {
    {"wood", recipes::woodPlanks, 256, 256},       {"brickfloor", recipes::brickFloor, 256, 256},
    {"Fieldstone", recipes::fieldstone, 256, 256}, {"metal", recipes::rivetedMetal, 128, 256},
    {"rnd_lite1", recipes::roundLamp, 64, 128},
};

class RecipeTest : public testing::TestWithParam<RecipeCase> {
protected:
    // Each recipe painted once per test run.
    const paint::MaterialTextures& painted() const {
        static std::map<std::string, paint::MaterialTextures> textures;
        const RecipeCase& c = GetParam();
        auto found = textures.find(c.name);
        return found != textures.end() ? found->second : textures[c.name] = c.recipe();
    }
};

// Mean absolute step between neighbouring lines of texels: across the wrap-around edge, and
// the largest one between two lines inside the texture (a pattern may have hard borders of its
// own, such as the seam between two plates, which the edge may match but not exceed).
struct Steps {
    double largestInside, acrossEdge;
};

template <class Step>
Steps lineSteps(int lines, int length, Step step) {
    Steps steps{0, 0};
    for (int line = 0; line < lines; ++line) {
        double sum = 0;
        for (int i = 0; i < length; ++i) sum += step(line, (line + 1) % lines, i);
        if (line + 1 < lines) steps.largestInside = std::max(steps.largestInside, sum / length);
        else steps.acrossEdge = sum / length;
    }
    return steps;
}

Steps columnSteps(const GreyImage& image) {
    return lineSteps(image.width, image.height,
                     [&](int a, int b, int y) { return std::abs(image.at(a, y) - image.at(b, y)); });
}

Steps rowSteps(const GreyImage& image) {
    return lineSteps(image.height, image.width,
                     [&](int a, int b, int x) { return std::abs(image.at(x, a) - image.at(x, b)); });
}

GreyImage luminance(const RgbaImage& colour) {
    GreyImage grey(colour.width, colour.height);
    for (int y = 0; y < colour.height; ++y)
        for (int x = 0; x < colour.width; ++x) {
            const uint8_t* t = colour.at(x, y);
            grey.at(x, y) = static_cast<uint8_t>((77 * t[0] + 151 * t[1] + 28 * t[2] + 128) >> 8);
        }
    return grey;
}

TEST_P(RecipeTest, PaintsBothMapsAtTheMaterialSize) {
    const RecipeCase& c = GetParam();
    const paint::MaterialTextures& textures = painted();
    EXPECT_EQ(textures.colour.width, c.width);
    EXPECT_EQ(textures.colour.height, c.height);
    EXPECT_EQ(textures.height.width, c.width);
    EXPECT_EQ(textures.height.height, c.height);
    ASSERT_EQ(textures.colour.texels.size(), static_cast<size_t>(c.width) * c.height * 4);
    for (size_t i = 3; i < textures.colour.texels.size(); i += 4) ASSERT_EQ(textures.colour.texels[i], 255);
}

TEST_P(RecipeTest, HeightMapHasRealRelief) {
    const GreyImage& height = painted().height;
    int lowest = 255, highest = 0;
    for (uint8_t h : height.texels) lowest = std::min<int>(lowest, h), highest = std::max<int>(highest, h);
    // Grooves or seams sit well below the surfaces around them.
    EXPECT_GT(highest - lowest, 120);
}

TEST_P(RecipeTest, ColourAndHeightWrapWithoutSeams) {
    const paint::MaterialTextures& textures = painted();
    for (const GreyImage& map : {textures.height, luminance(textures.colour)})
        for (const Steps& steps : {columnSteps(map), rowSteps(map)})
            EXPECT_LE(steps.acrossEdge, steps.largestInside + 1.0);
}

TEST_P(RecipeTest, BumpsFollowThePattern) {
    // Both maps come from the same numbers, so height and brightness go together (grooves
    // darker than boards) or against each other (mortar lighter than bricks), never neither.
    const paint::MaterialTextures& textures = painted();
    const GreyImage grey = luminance(textures.colour);
    const double n = static_cast<double>(grey.texels.size());
    double sumA = 0, sumB = 0, sumAA = 0, sumBB = 0, sumAB = 0;
    for (size_t i = 0; i < grey.texels.size(); ++i) {
        const double a = grey.texels[i], b = textures.height.texels[i];
        sumA += a, sumB += b, sumAA += a * a, sumBB += b * b, sumAB += a * b;
    }
    const double covariance = sumAB / n - (sumA / n) * (sumB / n);
    const double correlation = covariance / std::sqrt((sumAA / n - (sumA / n) * (sumA / n)) *
                                                      (sumBB / n - (sumB / n) * (sumB / n)));
    EXPECT_GT(std::fabs(correlation), 0.25);
}

TEST_P(RecipeTest, ColourMapSitsAtTheNeutralMeanWithItsContrastKept) {
    // The lit world draws 2 x texture x light: at a mean of 128 a surface shows its light.
    const RgbaImage& colour = painted().colour;
    double sum = 0;
    for (size_t i = 0; i < colour.texels.size(); i += 4) sum += colour.texels[i] + colour.texels[i + 1] + colour.texels[i + 2];
    EXPECT_NEAR(sum / (3.0 * colour.width * colour.height), 128.0, 2.0);
    // Brought there by a gain, not by flattening: the pattern still spans dark and light.
    GreyImage grey = luminance(colour);
    std::sort(grey.texels.begin(), grey.texels.end());
    const size_t n = grey.texels.size();
    EXPECT_GT(grey.texels[n * 9 / 10] - grey.texels[n / 10], 40);
}

INSTANTIATE_TEST_SUITE_P(Materials, RecipeTest, testing::ValuesIn(kRecipes),
                         [](const testing::TestParamInfo<RecipeCase>& param) { return std::string(param.param.name); });

}  // namespace
