// ppltool: command-line access to the demo's file formats, driver and content.

#include <cstdio>
#include <cstring>

#include "platform/quit_signals.h"
#include "tools/commands.h"

namespace {

// Finds the first argument in a table of commands, runs the match and returns its status as the
// process's own. The usage text is printed from the same table, so a command entered there is both
// found and listed. A missing or unknown command ends with 2 and the usage on standard error,
// while a request for help gets it on standard output and ends with 0.
struct Command {
    const char* name;
    const char* summary;
    int (*run)(int argc, char** argv);
};

// The order here is the order in the usage text. Each name appears again inside its summary, and
// the two must be kept alike by hand.
constexpr Command commands[] = {
    {"settings", "settings [FILE]            print the resolved settings (default demo.ini)", runSettingsCommand},
    {"path", "path info|dump FILE         camera path key count, or every key", runPathCommand},
    {"gl-info", "gl-info                     OpenGL driver, extension report, missing extensions",
     runGlInfoCommand},
    {"level", "level stats|dump FILE       level statistics, or the built BSP tree as JSON", runLevelCommand},
    {"image", "image info|decode FILE ...  image header facts, or decode to PNG", runImageCommand},
    {"make-assets", "make-assets OUTDIR          write the demo's run directory and textures",
     runMakeAssetsCommand},
    {"capture", "capture [OPTIONS] OUT.png   one frame of the scene from a path key or a pose, as PNG",
     runCaptureCommand},
    {"timedemo", "timedemo [OPTIONS]          play the tour at fixed steps and report the frame times",
     runTimedemoCommand},
};

void printUsage(FILE* out) {
    std::fprintf(out, "usage: ppltool COMMAND [ARGS]\n\ncommands:\n");
    for (const Command& c : commands) std::fprintf(out, "  %s\n", c.summary);
    std::fprintf(out, "\n'ppltool COMMAND --help' describes one command.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
        printUsage(stdout);
        return 0;
    }
    for (const Command& c : commands) {
        if (std::strcmp(argv[1], c.name)) continue;
        // The command sees only its own arguments: for "ppltool timedemo --frames 10" argc is 4,
        // so it gets 2, with "--frames" as its argv[0].
        const int status = c.run(argc - 2, argv + 2);
        // A command that a quit signal stopped has cleaned up; the process ends as the
        // signal would have ended it, so that a shell or timeout sees why.
        if (status != 0 && platform::quitSignal()) platform::endByQuitSignal(platform::quitSignal());
        return status;
    }
    std::fprintf(stderr, "ppltool: unknown command '%s'\n", argv[1]);
    printUsage(stderr);
    return 2;
}
