/*
 * Turns the command line into the options of the demo and runs it. One pass over the arguments
 * fills DemoOptions and, apart from it, a StillRequest, with small parsers that accept a value
 * only if the whole text is valid and in range. The first bad argument ends the program with a
 * message, the help text and status 2. Rules that involve several options are checked after the
 * pass, so options may come in any order. The application is constructed only once the whole line
 * has been accepted.
 */
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "app/demo_app.h"

namespace {

// The stream is the caller's choice: standard output when help was asked for, standard error after
// a bad command line. The text is itself the format string, so a percent sign added to it must be
// doubled. It repeats limits that the parsers below enforce, such as 1000 ms, 86400 s and 16384
// pixels, and has to change with them.
void printHelp(FILE* out) {
    std::fprintf(out,
                 "usage: ppldemo [--level FILE [--textures DIR]] [--lighting PATH] [--shadows MODE]\n"
                 "               [--context KIND] [--fixed-step MS]\n"
                 "               [--still [--key K] [--time SECONDS] [--size WxH]]\n"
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
                 "  --level FILE  fly through another T3D map in place of testbana2.t3d. An editor's\n"
                 "                map (a file with a CsgOper line, a light or a PlayerStart) is built\n"
                 "                as its editor builds it and lit by its own lights (steady, at most\n"
                 "                256: said when it has more); the camera starts at its first\n"
                 "                PlayerStart, else its first light, else the centre of its box\n"
                 "                (said which; Enter comes back there). Any other file is read as a\n"
                 "                plain level with the demo's lights and materials, the camera at\n"
                 "                the centre of its box. The camera path is FILE's name + .pth in the\n"
                 "                working directory (WheelOfTime.t3d.pth), which S and O use; without\n"
                 "                one a tour is made for the map, from the start to its lit places\n"
                 "                (D plays it). In maps of more than 8192 polygons the tree's\n"
                 "                splitters are chosen among a bounded sample of each large list\n"
                 "                (see ppltool level --help).\n"
                 "  --textures DIR\n"
                 "                an editor's map's textures from DIR: for a texture Pkg.Group.NAME\n"
                 "                the first of NAME.png, .dds, .tga, .jpg, .bmp, .pcx there (the\n"
                 "                file name's case aside), its size the texture's size as in the\n"
                 "                editor; NAMEBump (same extensions) is its height map, else it is\n"
                 "                lit as flat. A texture found neither there nor among the demo's\n"
                 "                materials is drawn as a grey grid, and named once.\n"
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
                 "  --context KIND\n"
                 "                the OpenGL context asked for: compatibility (the default, where\n"
                 "                every lighting path can run), core (OpenGL 3.3 core profile) or\n"
                 "                es (OpenGL ES 3.0), where only the GLSL paths run; beats\n"
                 "                demo.ini's Context. A context the driver refuses is said, and\n"
                 "                the demo cannot start.\n"
                 "  --fixed-step MS\n"
                 "                move the scene on by MS milliseconds every frame, however long\n"
                 "                the frame took (0 to 1000): the lights, the tour and free flight\n"
                 "                go by frames, not by the clock, so a slow machine shows the same\n"
                 "                scenes, only later, and the counter shows 1000 / MS. 0 holds the\n"
                 "                scene at its start: nothing moves, but the flickering lights still\n"
                 "                flicker, once a frame.\n"
                 "  --still       show one frame and hold it: the frame ppltool capture writes for the\n"
                 "                same --key K (of the camera path; default key 0), --time SECONDS\n"
                 "                (scene time, 0 to 86400; default 0), --size WxH (1 to 16384 each;\n"
                 "                default demo.ini's), --lighting, --context and --level. Escape\n"
                 "                closes it\n"
                 "  --help        show this text\n"
                 "\n"
                 "Exit status: 0 after Escape, 1 when the demo cannot run (no display, no window\n"
                 "or OpenGL context, a required OpenGL extension missing: said on standard error\n"
                 "and, where a display can show one, in a box), 2 for a bad command line.\n");
}

// Milliseconds from 0 to 1000, the whole text a number.
std::optional<float> parseStep(const char* text) {
    // strtod stops at the first character it cannot use and leaves end there: "16.7" ends at the
    // terminator and passes, "16ms" stops at the m and is refused, and an empty text leaves end at
    // its start.
    char* end = nullptr;
    const double ms = std::strtod(text, &end);
    // The finite test is needed for "nan", which strtod accepts and which would pass both range
    // comparisons, as each is false for it.
    if (end == text || *end || !std::isfinite(ms) || ms < 0 || ms > 1000) return std::nullopt;
    return float(ms);
}

// A whole number from 0 to limit, the whole text.
std::optional<long> parseWhole(const char* text, long limit) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an error left from an
    // earlier call would make a good number look bad.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Zero is allowed here; a caller that needs at least 1 tests for that itself, as parseSize
    // does.
    if (end == text || *end || errno || value < 0 || value > limit) return std::nullopt;
    return value;
}

// WxH, each 1 to 16384.
bool parseSize(const char* text, int& width, int& height) {
    // Splits at the first small x: "800x600" gives "800" and "600". In "800x600x2" the second part
    // is "600x2", which parseWhole refuses for its trailing text.
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    const std::string w(text, x);
    const std::optional<long> parsedWidth = parseWhole(w.c_str(), 16384), parsedHeight = parseWhole(x + 1, 16384);
    if (!parsedWidth || !parsedHeight || *parsedWidth < 1 || *parsedHeight < 1) return false;
    // Written only after both numbers have passed, so a refused size leaves the caller's width and
    // height as they were.
    width = int(*parsedWidth);
    height = int(*parsedHeight);
    return true;
}

// Returns the exit status so that main can report and leave in one statement. With "no file given
// to" and "--level" the line reads: ppldemo: no file given to '--level'.
int badCommandLine(const char* what, const char* argument) {
    std::fprintf(stderr, "ppldemo: %s '%s'\n\n", what, argument);
    printHelp(stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    DemoOptions options;
    StillRequest still;
    // Kept apart from the options until the loop is over, so that "--key 3 --still" means the same
    // as "--still --key 3".
    bool stillAsked = false, stillDetails = false;
    for (int i = 1; i < argc; ++i) {
        // An empty argument counts as no value. The index is tested first because argv[argc] is a
        // null pointer, which must not be read through.
        const bool hasValue = i + 1 < argc && argv[i + 1][0];
        // Acts as soon as it is reached: arguments after it are not looked at, but a bad one
        // before it has already ended the program.
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            printHelp(stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--level")) {
            if (!hasValue) return badCommandLine("no file given to", argv[i]);
            // Stepping i here passes over the value, which the loop would otherwise take for an
            // option of its own.
            options.levelFile = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--textures")) {
            if (!hasValue) return badCommandLine("no folder given to", argv[i]);
            options.textureDirectory = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--lighting")) {
            LightingRequest request;
            if (!hasValue) return badCommandLine("no path given to", argv[i]);
            // The value is read at i + 1 and i moves on only after success. The message built for
            // a failure is a temporary string, which lives until the end of the whole return
            // expression and so through the call that prints it.
            if (!parseLightingRequest(argv[i + 1], request))
                return badCommandLine((std::string("--lighting takes ") + lightingPathChoices() + ", not").c_str(),
                                      argv[i + 1]);
            options.lighting = request;
            ++i;
            continue;
        }
        if (!std::strcmp(argv[i], "--shadows")) {
            // Only a starting value for the parser to overwrite: options.shadows is set when the
            // option is given and valid, and otherwise keeps what DemoOptions starts with.
            ShadowMode mode = DefaultShadowMode;
            if (!hasValue) return badCommandLine("no mode given to", argv[i]);
            if (!parseShadowMode(argv[i + 1], mode))
                return badCommandLine((std::string("--shadows takes ") + shadowModeChoices() + ", not").c_str(),
                                      argv[i + 1]);
            options.shadows = mode;
            ++i;
            continue;
        }
        if (!std::strcmp(argv[i], "--context")) {
            if (!hasValue) return badCommandLine("no kind given to", argv[i]);
            options.context = platform::parseContextKind(argv[i + 1]);
            // Tests whether a kind was recognised, not which one it is; an unknown name leaves the
            // option empty.
            if (!options.context)
                return badCommandLine((std::string("--context takes ") + platform::ContextKindChoices + ", not").c_str(),
                                      argv[i + 1]);
            ++i;
            continue;
        }
        if (!std::strcmp(argv[i], "--fixed-step")) {
            // Assigns and tests in one go. The test asks whether there is a number, not whether it
            // is nonzero, so "--fixed-step 0" is accepted and holds the scene. An empty value
            // needs no check of its own, since parseStep refuses it, and a missing one gets the
            // same message as a bad one.
            if (i + 1 < argc && (options.fixedStepMs = parseStep(argv[i + 1]))) {
                ++i;
                continue;
            }
            std::fprintf(stderr, "ppldemo: --fixed-step takes milliseconds, 0 to 1000\n\n");
            printHelp(stderr);
            return 2;
        }
        if (!std::strcmp(argv[i], "--still")) {
            stillAsked = true;
            continue;
        }
        // These three share the check for a value and the note that a detail of the still was
        // given, which is tested against --still after the loop.
        if (!std::strcmp(argv[i], "--key") || !std::strcmp(argv[i], "--time") || !std::strcmp(argv[i], "--size")) {
            if (!hasValue) return badCommandLine("no value given to", argv[i]);
            const char* value = argv[++i];
            stillDetails = true;
            // i already stands on the value, so the option is at i - 1, and its first letter after
            // the two hyphens tells the three apart. Another option added to this group needs a
            // letter other than k and t, and a branch before the last, which takes all the rest as
            // --size.
            if (argv[i - 1][2] == 'k') {
                // The limit of 1000000000 fits a long of 32 bits too. Whether the camera path has
                // such a key is not checked here.
                const std::optional<long> key = parseWhole(value, 1000000000);
                if (!key) return badCommandLine("--key takes a key number, not", value);
                still.key = *key;
            } else if (argv[i - 1][2] == 't') {
                char* end = nullptr;
                const double seconds = std::strtod(value, &end);
                // The same tests as in parseStep: the whole text, finite, and in range with both
                // ends included.
                if (end == value || *end || !std::isfinite(seconds) || seconds < 0 || seconds > 86400)
                    return badCommandLine("--time takes seconds from 0 to 86400, not", value);
                still.seconds = seconds;
            } else if (!parseSize(value, still.width, still.height)) {
                return badCommandLine("--size takes WxH, each 1 to 16384, not", value);
            }
            continue;
        }
        // Reached only by arguments no branch above has taken, a bare file name among them, since
        // each branch ends in continue or return.
        return badCommandLine("unknown argument", argv[i]);
    }
    // Has to wait for the end of the loop, as --still may follow its details. Without it the
    // details would have no effect, so they are refused rather than ignored.
    if (stillDetails && !stillAsked) return badCommandLine("--key, --time and --size are for", "--still");
    // Copied only on request, so that options.still tells whether a still was asked for; --still
    // alone passes on StillRequest's own defaults.
    if (stillAsked) options.still = still;
    // Static: a frame loop driven from outside (a browser's) goes on after main has returned.
    static DemoApp app(std::move(options));
    // What Run returns becomes the exit status. Being static, app is destroyed during the
    // program's exit and not when main's scope ends.
    return app.Run();
}
