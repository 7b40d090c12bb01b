// ppltool gl-info: what the OpenGL driver offers, as the demo's start-up sees it.

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/gl/extension_report.h"
#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_dialect.h"
#include "gfx/gl/gl_extensions.h"
#include "gfx/renderer.h"
#include "platform/gl_window.h"
#include "render/lighting.h"
#include "render/material_textures.h"
#include "tools/commands.h"
#include "tools/scene_arguments.h"
#include "world/bsp_tree.h"

namespace {

// The text passes through printf, so a literal percent sign added to it must be doubled. Its one
// %s takes ContextOptionHelp, which words the --context lines.
void printHelp() {
    std::printf(
        "usage: ppltool gl-info [--all] [--context KIND]\n"
        "\n"
        "Opens a hidden OpenGL window (SDL's offscreen video driver when no display can be\n"
        "opened) and prints the extension report of the demo's start-up (its last line the\n"
        "lighting path auto takes, why, and the context), the driver's vendor, renderer and\n"
        "version, the context asked for (by default OpenGL 2.1 in the compatibility profile,\n"
        "else any version the driver gives, with why the first was refused) and the one given,\n"
        "whether the OpenGL functions of the GLSL paths were loaded (GL 2.0 and GLSL 1.20 on a\n"
        "compatibility context, 3.3 and 3.30 on a core one, ES 3.0 and GLSL ES 3.00), every\n"
        "lighting path with what it needs, and the required extensions that are missing.\n"
        "\n"
        "  --all            also list every row of the extension registry and every token of\n"
        "                   the driver's extension list\n"
        "%s"
        "\n"
        "Exit status: 0 when a lighting path can run, 1 when none can (what is missing is\n"
        "listed) or no OpenGL context can be made, 2 for a bad command line.\n",
        ContextOptionHelp);
}

// Null means that no context could be made, and the caller then prints error. The requests made
// for kind go in with the config, and the window keeps a record of its attempts, which contextLine
// turns into text.
std::unique_ptr<platform::GlWindow> openHiddenContext(platform::ContextKind kind, std::string& error) {
    platform::WindowConfig config;
    config.title = "ppltool gl-info";
    config.width = 64;
    config.height = 64;
    config.contexts = platform::contextRequestsFor(kind);
    return platform::GlWindow::createHiddenAnywhere(config, error);
}

// Turns a null from glGetString into "(none)", since a null must not reach printf's %s. Called
// only after loadGlCore has succeeded, because it goes through the gl function table.
const char* driverString(GLenum name) {
    const GLubyte* value = gl.glGetString(name);
    return value ? reinterpret_cast<const char*>(value) : "(none)";
}

// The request that gave the context, after those the driver refused.
std::string contextLine(const std::vector<platform::ContextAttempt>& attempts) {
    // back() on an empty vector is undefined, so this case has to leave first.
    if (attempts.empty()) return "(none asked for)";
    std::string line = "asked for " + platform::describeContextRequest(attempts.back().request);
    // The last attempt is taken as the one that succeeded. With three attempts, the line names the
    // third first, then the first and second as refused, each with its error. Writing the bound as
    // i + 1 keeps the unsigned arithmetic from going below zero.
    for (size_t i = 0; i + 1 < attempts.size(); ++i)
        line += "; refused before it: " + platform::describeContextRequest(attempts[i].request) + " (" +
                attempts[i].error + ")";
    return line;
}

void printDriverExtensions() {
    const std::string list = driverExtensionList();
    std::string tokens;
    int count = 0;
    // The pointer walks the text held by list, so list has to stay unchanged until the loop ends.
    for (const char* at = list.c_str(); *at;) {
        const size_t length = std::strcspn(at, " ");
        if (length > 0) {
            tokens.append("  ").append(at, length).append("\n");
            ++count;
        }
        // Steps over a space but never over the terminator. For "A  B" the steps are 2 (A and a
        // space), 1 (an empty token, not counted) and 1 (B, at the end), giving two tokens.
        at += length + (at[length] == ' ' ? 1 : 0);
    }
    std::printf("\nDriver extension %s (%d tokens):\n%s", glDialect.listsExtensionsByIndex() ? "list" : "string",
                count, tokens.c_str());
}

}  // namespace

// argv starts at the first argument after the command's name, hence the loop from 0. Arguments are
// handled from left to right, so --help wins over a bad argument that follows it, but not over one
// before it.
int runGlInfoCommand(int argc, char** argv) {
    bool listAll = false;
    platform::ContextKind kind = platform::ContextKind::Compatibility;
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            printHelp();
            return 0;
        }
        if (!std::strcmp(argv[i], "--all")) {
            listAll = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--context")) {
            std::optional<platform::ContextKind> asked;
            // The bound is tested first so that argv[i + 1] is never read past the end. Reading
            // *asked below relies on parseContext having filled it whenever it returns true.
            if (i + 1 >= argc || !parseContext(argv[i + 1], asked)) {
                std::fprintf(stderr, "ppltool gl-info: --context takes %s (see --help)\n", platform::ContextKindChoices);
                return 2;
            }
            kind = *asked;
            ++i;
            continue;
        }
        std::fprintf(stderr, "ppltool gl-info: unknown argument '%s' (see --help)\n", argv[i]);
        return 2;
    }

    std::string error;
    // Declared before the renderer and the lighting, so the context outlives both, even when the
    // function is left early.
    const auto window = openHiddenContext(kind, error);
    if (!window) {
        std::fprintf(stderr, "ppltool gl-info: %s\n", error.c_str());
        return 1;
    }
    // Has to come before the extension check, the renderer and driverString, which need the
    // context's functions.
    if (!loadGlCore(platform::glProcAddress)) {
        std::fprintf(stderr, "ppltool gl-info: the driver lacks entry points of its context (%s)\n",
                     describeGlContext(glDialect).c_str());
        return 1;
    }

    // Used in three places below: report opens the output, dropped names tokens listed without
    // their entry points, and missing is printed at the end if a GLSL path runs all the same.
    const ExtensionCheck check = checkExtensions(glExtensions, platform::glProcAddress);
    const Gl2Load gl2Load = loadGl2Core(platform::glProcAddress);
    // Each path is set up (its programs linked, an empty level's buffers made) to report what
    // it can do.
    std::optional<Renderer> renderer;
    // Lighting is built on a reference to this renderer, so the renderer is made first and must go
    // last. The optional lets it be destroyed at a chosen point, while the window still exists.
    renderer.emplace();
    auto lighting = std::make_unique<Lighting>(*renderer, askLightingDriver(*renderer, gl2Load));
    const BspTree noLevel;
    const MaterialTextures noMaterials;
    lighting->setLevel(noLevel, noMaterials);
    // nullopt asks for no particular path, which gives the choice auto makes. The remaining paths
    // are set up afterwards, so that the table below can report on every one.
    const LightingChoice choice = lighting->choose(std::nullopt);
    lighting->setUpEvery();
    // Empty when at least one path can run. That decides the lighting line of the report, the star
    // in the table and the exit status.
    const std::string missing = missingForEveryPath(lighting->driver(), lighting->supportTable());
    const std::string context = describeGlContext(glDialect);
    std::printf("%s%s\n", check.report.c_str(), missing.empty() ? lightingReportLine(choice, context).c_str() : "");
    std::printf("GL vendor:   %s\n", driverString(GL_VENDOR));
    std::printf("GL renderer: %s\n", driverString(GL_RENDERER));
    std::printf("GL version:  %s\n", driverString(GL_VERSION));
    std::printf("GL context:  %s, %s\n", context.c_str(), contextLine(window->contextAttempts()).c_str());
    std::printf("GLSL:        %s (%s)\n", gl2Load.loaded ? "loaded" : "not loaded", gl2Load.reason.c_str());
    for (const char* token : check.dropped)
        std::printf("Listed without its entry points, treated as absent: %s\n", token);
    if (listAll) {
        std::printf("\nRegistry (after dropping what cannot be called):\n");
        // row.flag is a pointer to a member, so the expression reads from glExtensions the flag
        // that belongs to this row.
        for (const GlExtensionRow& row : glExtensionRows)
            std::printf("  %-34s %s\n", row.token, glExtensions.*row.flag ? "yes" : "no");
        printDriverExtensions();
    }
    std::printf("\nLighting paths (* the one auto takes):\n");
    for (const LightingPath path : allLightingPaths) {
        const LightingSupport& support = lighting->support(path);
        const char* verdict = !support.usable ? "cannot run" : autoMayTake(path) ? "can run"
                                                                                 : "can run, only when asked for";
        // choice.path holds some value even when no path can run, so the star also needs missing
        // to be empty.
        std::printf("%c %-19s %s: %s\n", missing.empty() && path == choice.path ? '*' : ' ', lightingPathName(path),
                    verdict, support.reason.c_str());
    }
    // Takes things down in the reverse order of making: the lighting refers to the renderer, and
    // both need the window's context, which lasts until the function returns.
    lighting.reset();
    renderer->shutdown();
    renderer.reset();
    if (missing.empty()) {
        // A path can run, so extensions may be missing here without failing the command. They are
        // listed only on a context with the fixed-function pipeline, where the combiner paths
        // could have used them.
        if (check.missing.empty())
            std::printf("\nAll required extensions are present.\n");
        else if (glDialect.fixedFunction())
            std::printf("\nMissing for the combiner paths (a GLSL path runs):\n%s", check.missing.c_str());
        return 0;
    }
    std::printf("\n%s:\n%s", MissingExtensionsCaption, missing.c_str());
    return 1;
}
