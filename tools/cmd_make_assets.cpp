#include <cstdio>

#include "tools/commands.h"

int runMakeAssetsCommand(int, char**) {
    std::fprintf(stderr, "ppltool: this command is not built yet\n");
    return 1;
}
