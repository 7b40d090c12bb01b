// ppltool make-assets: writes the demo's generated content below one folder.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "content/assets.h"
#include "base/atomic_file.h"
#include "tools/commands.h"

namespace {

void printHelp(FILE* out, const std::vector<AssetFile>& assets) {
    std::fprintf(out,
                 "usage: ppltool make-assets OUTDIR [--only NAME]\n\n"
                 "Generates the demo's content from its recipes: OUTDIR/run/ holds the files the\n"
                 "demo starts with, OUTDIR/Textures/ its images. The same bytes on every run.\n\n"
                 "  --only NAME   write just that one file\n"
                 "  --help        show this text\n\n"
                 "files:\n");
    for (const AssetFile& asset : assets) std::fprintf(out, "  %-22s %s\n", asset.name.c_str(), asset.relativePath.c_str());
}

// Replaces the target only once the new file is complete: a reader never sees half a
// file, and a failed write leaves the old file as it was. Returns what went wrong, empty on
// success.
std::string writeAtomically(const std::filesystem::path& target, const std::vector<uint8_t>& bytes) {
    std::error_code code;
    std::filesystem::create_directories(target.parent_path(), code);
    if (code) return "cannot create " + target.parent_path().string() + ": " + code.message();
    std::string error;
    replaceFileAtomically(target.string(), bytes, error);
    return error;
}

}  // namespace

int runMakeAssetsCommand(int argc, char** argv) {
    const std::vector<AssetFile> assets = allAssets();
    const char* outDir = nullptr;
    const char* only = nullptr;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            printHelp(stdout, assets);
            return 0;
        }
        if (argument == "--only") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "ppltool make-assets: --only needs a file name\n");
                return 2;
            }
            only = argv[++i];
        } else if (!argument.empty() && argument[0] == '-') {
            std::fprintf(stderr, "ppltool make-assets: unknown option '%s'\n", argv[i]);
            return 2;
        } else if (outDir) {
            std::fprintf(stderr, "ppltool make-assets: one output folder only ('%s' and '%s')\n", outDir, argv[i]);
            return 2;
        } else {
            outDir = argv[i];
        }
    }
    if (!outDir) {
        std::fprintf(stderr, "ppltool make-assets: no output folder given\n");
        printHelp(stderr, assets);
        return 2;
    }

    std::vector<const AssetFile*> chosen;
    for (const AssetFile& asset : assets)
        if (!only || asset.name == only) chosen.push_back(&asset);
    if (chosen.empty()) {
        std::fprintf(stderr, "ppltool make-assets: no file is called '%s'\n", only);
        printHelp(stderr, assets);
        return 2;
    }

    // Every file that can be made is written, even when another one fails.
    size_t failed = 0;
    for (const AssetFile* asset : chosen) {
        // A generator that cannot make its file (a missing system font) returns nothing; the
        // file already there, if any, stays.
        const std::vector<uint8_t> bytes = asset->make();
        const std::string error = bytes.empty()
                                      ? "cannot make " + asset->name
                                      : writeAtomically(std::filesystem::path(outDir) / asset->relativePath, bytes);
        if (!error.empty()) {
            std::fprintf(stderr, "ppltool make-assets: %s\n", error.c_str());
            ++failed;
        }
    }
    if (failed) return 1;
    std::printf("make-assets: %zu file%s written below %s\n", chosen.size(), chosen.size() == 1 ? "" : "s", outDir);
    return 0;
}
