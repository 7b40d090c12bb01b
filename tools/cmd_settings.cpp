// ppltool settings [FILE]: the settings the demo would run with.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "tools/commands.h"
#include "base/text_tokenizer.h"

// Loads a settings file, resolves it to the full set of settings and prints them. The tokenizer
// holds the file's text, readSettings turns it into values and collects warnings, and
// describeSettings formats the result. A file that cannot be read ends the command with status 1,
// except when no file was named and demo.ini does not exist.
int runSettingsCommand(int argc, char** argv) {
    if (argc >= 1 && (!std::strcmp(argv[0], "--help") || !std::strcmp(argv[0], "-h"))) {
        std::printf(
            "usage: ppltool settings [FILE]\n\n"
            "Prints the settings as the demo resolves them from FILE (default demo.ini), one\n"
            "'Key = value' per line; keys the file does not set keep their defaults. Values the\n"
            "demo cannot use are brought within bounds, each with a warning on standard error:\n"
            "Width and Height from 1 to 8192 (0 or less: the default), MouseSensibility at most 10\n"
            "degrees a pixel (not a finite number: the default), Lighting auto, fragment_shader,\n"
            "register_combiners or texture_env (anything else: auto).\n");
        return 0;
    }
    // An option other than help is not recognised here: as a single argument it is taken for a
    // file name.
    if (argc > 1) {
        std::fprintf(stderr, "ppltool settings: too many arguments (see --help)\n");
        return 2;
    }
    const char* path = argc == 1 ? argv[0] : "demo.ini";
    TextTokenizer tokenizer;
    // The size limit keeps a wrongly named huge file from being read whole.
    const FileReadResult result = tokenizer.load(path, MaxSettingsFileBytes);
    // The demo itself uses the defaults without a demo.ini; a file named, or one that is
    // there and cannot be read, is an error.
    const bool noDefaultFile = argc == 0 && ::access(path, F_OK) != 0;
    // With no argument and no demo.ini the load fails, yet the command goes on and prints the
    // defaults. Naming a missing demo.ini outright makes argc 1, so the same failure is reported.
    if (result != FileReadResult::Ok && !noDefaultFile) {
        std::fprintf(stderr, "ppltool settings: %s %s\n", path, describeFileRead(result));
        return 1;
    }
    std::vector<std::string> warnings;
    const Settings settings = readSettings(tokenizer, &warnings);
    // Warnings do not change the exit status, and they stay out of standard output, where the
    // settings themselves go.
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "ppltool settings: %s: %s\n", path, warning.c_str());
    std::fputs(describeSettings(settings).c_str(), stdout);
    return 0;
}
