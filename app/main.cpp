#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "app/demo_app.h"

namespace {

void printHelp(FILE* out) {
    std::fprintf(out,
                 "usage: ppldemo [--level FILE] [--lighting PATH] [--shadows MODE] [--fixed-step MS]\n"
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
                 "                free flight and the path is left out (O still loads it). In maps\n"
                 "                of more than 8192 polygons the tree's splitters are chosen among\n"
                 "                a bounded sample of each large list (see ppltool level --help).\n"
                 "  --lighting PATH\n"
                 "                how the lights are drawn: auto (the best the driver can do),\n"
                 "                glsl, glsl_full (diffuse and specular on every surface),\n"
                 "                fragment_shader, register_combiners or texture_env (hyphens do\n"
                 "                as well); beats demo.ini's Lighting. A path the driver cannot\n"
                 "                do is said on standard error and auto's choice is taken.\n"
                 "                P cycles the paths the driver can do while the demo runs.\n"
                 "  --shadows MODE\n"
                 "                off, hard or soft (four taps a light, the default): whether the\n"
                 "                lights stop at walls; beats demo.ini's Shadows. Only glsl_full\n"
                 "                draws them; the other paths say so. H cycles the modes.\n"
                 "  --fixed-step MS\n"
                 "                move the scene on by MS milliseconds every frame, however long\n"
                 "                the frame took (0 to 1000): the lights, the tour and free flight\n"
                 "                go by frames, not by the clock, so a slow machine shows the same\n"
                 "                scenes, only later, and the counter shows 1000 / MS. 0 holds the\n"
                 "                scene at its start: nothing moves, but the flickering lights still\n"
                 "                flicker, once a frame.\n"
                 "  --help        show this text\n"
                 "\n"
                 "Exit status: 0 after Escape, 1 when the demo cannot run (no display, no window\n"
                 "or OpenGL context, a required OpenGL extension missing: said on standard error\n"
                 "and, where a display can show one, in a box), 2 for a bad command line.\n");
}

// Milliseconds from 0 to 1000, the whole text a number.
std::optional<float> parseStep(const char* text) {
    char* end = nullptr;
    const double ms = std::strtod(text, &end);
    if (end == text || *end || !std::isfinite(ms) || ms < 0 || ms > 1000) return std::nullopt;
    return float(ms);
}

int badCommandLine(const char* what, const char* argument) {
    std::fprintf(stderr, "ppldemo: %s '%s'\n\n", what, argument);
    printHelp(stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    DemoOptions options;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc && argv[i + 1][0];
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            printHelp(stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--level")) {
            if (!hasValue) return badCommandLine("no file given to", argv[i]);
            options.levelFile = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--lighting")) {
            LightingRequest request;
            if (!hasValue) return badCommandLine("no path given to", argv[i]);
            if (!parseLightingRequest(argv[i + 1], request))
                return badCommandLine((std::string("--lighting takes ") + lightingPathChoices() + ", not").c_str(),
                                      argv[i + 1]);
            options.lighting = request;
            ++i;
            continue;
        }
        if (!std::strcmp(argv[i], "--shadows")) {
            ShadowMode mode = DefaultShadowMode;
            if (!hasValue) return badCommandLine("no mode given to", argv[i]);
            if (!parseShadowMode(argv[i + 1], mode))
                return badCommandLine((std::string("--shadows takes ") + shadowModeChoices() + ", not").c_str(),
                                      argv[i + 1]);
            options.shadows = mode;
            ++i;
            continue;
        }
        if (!std::strcmp(argv[i], "--fixed-step")) {
            if (i + 1 < argc && (options.fixedStepMs = parseStep(argv[i + 1]))) {
                ++i;
                continue;
            }
            std::fprintf(stderr, "ppldemo: --fixed-step takes milliseconds, 0 to 1000\n\n");
            printHelp(stderr);
            return 2;
        }
        return badCommandLine("unknown argument", argv[i]);
    }
    DemoApp app(std::move(options));
    return app.Run();
}
