#include <cstdio>

#include "tools/commands.h"

int runSettingsCommand(int, char**) {
    std::fprintf(stderr, "ppltool: this command is not built yet\n");
    return 1;
}
