#include "world/demo_materials.h"

#include "world/polygon.h"

void addDemoMaterials(MaterialTable& table) {
    // Flag 8 marks a plain material and selects nothing; it is kept for the polygons' flags.
    const int plain = 8;
    const int lit = PolySpecular;
    table.add("rClfWl1a", 256, 256, plain);
    table.add("rClfFlr1x", 256, 256, lit);
    table.add("rClfPlr1", 128, 256, lit);
    table.add("rClfFlr6x", 256, 256, lit);
    table.add("rnd_lite1", 64, 128, plain);
}
