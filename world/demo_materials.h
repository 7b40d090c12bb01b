#pragma once
// The demo's five material rows, shared by the scene loading and ppltool so that both give a
// level the same texture indices and flags.

#include "world/material_table.h"

// Renderer texture indices of the material textures. The defaults are the indices they take
// when every image file loads: the lookup textures hold 0 to 2, then font, sprite and corona
// come first, then the material textures in this order.
struct DemoMaterialTextures {
    int woodDiffuse = 6, woodBump = 7;
    int fieldstoneDiffuse = 8, fieldstoneBump = 9;
    int brickfloorDiffuse = 10, brickfloorBump = 11;
    int metalDiffuse = 12, metalBump = 13;
    int lightDiffuse = 14, lightBump = 15;
};

// Appends the five rows; row 0, the wood wall, is the fallback. The floors and the metal ask
// for the specular formula (PolySpecular), which the lighting path honours where it has one;
// the others carry the plain flag 8.
void addDemoMaterials(MaterialTable& table, const DemoMaterialTextures& textures);
