// ppltool settings [FILE]: the settings the demo would run with.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "base/file_problem.h"
#include "tools/commands.h"
#include "base/text_tokenizer.h"

// Loads one settings file into a TextTokenizer, lets readSettings turn it into Settings and prints
// those on standard output, while warnings go to standard error so that redirected output holds
// settings alone. Arguments are judged before any file is opened: help ends with 0 and a second
// argument with 2. A load that fails ends with 1, except in the one case of a default file that is
// not there. Warnings leave the exit status at 0.
int runSettingsCommand(int argc, char** argv) {
    if (argc >= 1 && (!std::strcmp(argv[0], "--help") || !std::strcmp(argv[0], "-h"))) {
        std::printf(
            "usage: ppltool settings [FILE]\n\n"
            "Prints the settings as the demo resolves them from FILE (default demo.ini), one\n"
            "'Key = value' per line; keys the file does not set keep their defaults.\n\n"
            "A value ends at a space or a ';' note, and a number at the first byte that is not\n"
            "part of it: 0,2 reads as 0, and 1.024 as the whole number 1. What the demo cannot\n"
            "take as written is changed, with a warning on standard error naming the setting,\n"
            "what was written and what is used:\n"
            "  anything after a number: the number; a value that is no number: 0;\n"
            "  Width, Height     outside 1 to 8192: 8192 above, the default for 0 or less;\n"
            "  MouseSensibility  above 10 degrees a pixel: 10; not a finite number: the default;\n"
            "  Brightness        outside 0.5 to 3.0: the nearer of the two; no number: the default;\n"
            "  Lighting          anything but one of these: auto\n"
            "                    %s\n",
            lightingPathChoices());
        return 0;
    }
    if (argc > 1) {
        std::fprintf(stderr, "ppltool settings: too many arguments (see --help)\n");
        return 2;
    }
    const char* path = argc == 1 ? argv[0] : "demo.ini";
    TextTokenizer tokenizer;
    const FileReadResult result = tokenizer.load(path, MaxSettingsFileBytes);
    // The demo itself uses the defaults without a demo.ini; a file named, or one that is
    // there and cannot be read, is an error.
    const bool noDefaultFile = argc == 0 && ::access(path, F_OK) != 0;
    // Run without arguments where demo.ini is absent, this lets the failed load pass and
    // readSettings works on a tokenizer that got no file. Naming the same absent file as FILE ends
    // with 1.
    if (result != FileReadResult::Ok && !noDefaultFile) {
        // An empty answer here means no reason was found for the path itself, so the message falls
        // back on describing the load's result.
        const std::string why = fileProblem(path);
        if (why.empty())
            std::fprintf(stderr, "ppltool settings: %s %s\n", path, describeFileRead(result));
        else
            std::fprintf(stderr, "ppltool settings: cannot read %s: %s\n", path, why.c_str());
        return 1;
    }
    std::vector<std::string> warnings;
    const Settings settings = readSettings(tokenizer, &warnings);
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "ppltool settings: %s: %s\n", path, warning.c_str());
    std::fputs(describeSettings(settings).c_str(), stdout);
    return 0;
}
