#include <cstdio>
#include <cstring>
#include <string>

#include "app/demo_app.h"

namespace {

void printHelp(FILE* out) {
    std::fprintf(out,
                 "usage: ppldemo [--level FILE]\n"
                 "\n"
                 "Runs the lighting demo from the working directory: demo.ini, testbana2.t3d,\n"
                 "path.pth and Raza.mod there, the textures in ../Textures/. F12 saves the next\n"
                 "frame the window shows as screenshot-NNNN.png in the working directory (the\n"
                 "first free number from 0001; no file is ever replaced).\n"
                 "\n"
                 "Files that cannot be used are named on standard error with the reason; S, O and\n"
                 "F12 say why they failed there and over the picture. A load that takes more than a\n"
                 "second shows its progress there and as a bar; Escape then quits.\n"
                 "\n"
                 "  --level FILE  fly through another T3D map in place of testbana2.t3d, with the\n"
                 "                demo's materials (a texture name no material has gets the first,\n"
                 "                rClfWl1a). Unless every key of path.pth lies inside the map's\n"
                 "                bounding box, the camera starts at the centre of that box in\n"
                 "                free flight and the path is left out (O still loads it).\n"
                 "  --help        show this text\n"
                 "\n"
                 "Exit status: 0 after Escape, 1 when the window cannot be made, 2 for a bad\n"
                 "command line.\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string levelFile;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            printHelp(stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--level") && i + 1 < argc && argv[i + 1][0]) {
            levelFile = argv[++i];
            continue;
        }
        std::fprintf(stderr, "ppldemo: %s '%s'\n\n",
                     std::strcmp(argv[i], "--level") ? "unknown argument" : "no file given to", argv[i]);
        printHelp(stderr);
        return 2;
    }
    DemoApp app(".", levelFile);
    return app.Run();
}
