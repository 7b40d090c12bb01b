#pragma once
// The demo's five materials, shared by the scene loading and ppltool so that both give a
// level the same material ids and flags.

#include "world/material_table.h"

// Their ids: the rows' order in the table.
enum DemoMaterial : int { WoodMaterial, BrickfloorMaterial, MetalMaterial, FieldstoneMaterial, LampMaterial };
inline constexpr int DemoMaterialCount = 5;

// Appends the five rows in that order to an empty table; row 0, the wood wall, is the
// fallback. The floors and the metal ask for the specular formula (PolySpecular), which the
// lighting path honours where it has one; the others carry the plain flag 8.
void addDemoMaterials(MaterialTable& table);
