#include "world/demo_materials.h"

#include "world/polygon.h"

void addDemoMaterials(MaterialTable& table, const DemoMaterialTextures& t) {
    // Flag 8 marks a plain material and selects nothing; it is kept for the polygons' flags.
    const int plain = 8;
    const int lit = PolySpecular;
    table.add("rClfWl1a", 256, 256, t.woodDiffuse, t.woodBump, plain);
    table.add("rClfFlr1x", 256, 256, t.brickfloorDiffuse, t.brickfloorBump, lit);
    table.add("rClfPlr1", 128, 256, t.metalDiffuse, t.metalBump, lit);
    table.add("rClfFlr6x", 256, 256, t.fieldstoneDiffuse, t.fieldstoneBump, lit);
    table.add("rnd_lite1", 64, 128, t.lightDiffuse, t.lightBump, plain);
}
