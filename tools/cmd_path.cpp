// ppltool path info|dump FILE: what a camera-path file holds.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/camera_path.h"
#include "tools/commands.h"

namespace {

// Loads a camera path and prints its key count, followed for dump by one line per key.
// runPathCommand checks the arguments, then the file's kind, then lets CameraPath do the parsing
// and passes on its note. Standard output carries just the count and the keys, so a script can
// read it even when keys were left out.
void printUsage(FILE* out) {
    std::fprintf(out,
                 "usage: ppltool path info FILE   print the key count as 'keys: N'\n"
                 "       ppltool path dump FILE   the count, then one key per line:\n"
                 "                                index x y z pitch yaw roll\n"
                 "\n"
                 "Keys the demo leaves out are not counted: values that are not finite numbers, a\n"
                 "position farther than 32000 units from the origin along an axis, an incomplete\n"
                 "last key. Standard error says what was left out; a file with keys but none that\n"
                 "can be used fails.\n");
}

}  // namespace

int runPathCommand(int argc, char** argv) {
    if (argc >= 1 && (!std::strcmp(argv[0], "--help") || !std::strcmp(argv[0], "-h"))) {
        printUsage(stdout);
        return 0;
    }
    // The count is tested first, so argv[0] is not read when there are no arguments.
    if (argc != 2 || (std::strcmp(argv[0], "info") && std::strcmp(argv[0], "dump"))) {
        printUsage(stderr);
        return 2;
    }
    const char* file = argv[1];
    struct stat info;
    // A successful stat need not clear errno. Starting from 0 lets the message below tell a failed
    // call from a path that exists but is, say, a directory.
    errno = 0;
    if (::stat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "ppltool path: cannot read %s: %s\n", file,
                     errno ? std::strerror(errno) : "not a regular file");
        return 1;
    }
    CameraPath path;
    std::string note;
    // The note has two roles: after a failure it is the reason, after a success it lists what was
    // left out, or is empty.
    if (!path.load(file, &note)) {
        std::fprintf(stderr, "ppltool path: %s\n", note.c_str());
        return 1;
    }
    if (!note.empty()) std::fprintf(stderr, "ppltool path: %s\n", note.c_str());
    std::printf("keys: %d\n", path.count());
    if (!std::strcmp(argv[0], "dump")) {
        // The printed index is the key's place among the usable keys, so it can be lower than its
        // place in the file.
        for (int i = 0; i < path.count(); ++i) {
            const PathKey& k = path.key(i);
            // %.9g prints every float so that it reads back to the same bits.
            std::printf("%d %.9g %.9g %.9g %.9g %.9g %.9g\n", i, double(k.x), double(k.y), double(k.z),
                        double(k.pitch), double(k.yaw), double(k.roll));
        }
    }
    return 0;
}
