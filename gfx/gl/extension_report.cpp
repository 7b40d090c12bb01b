/*
 * Turns the registry's extension flags into the texts start-up shows: the support report, the list
 * of missing requirements and the message built from it. Two constant tables drive the first two,
 * each row pairing a text with a pointer to the flag it speaks of, so a new line is a new row.
 * checkExtensions ties the steps together and is the one function here that changes the registry;
 * the others only read what they are given.
 */
#include "gfx/gl/extension_report.h"

namespace {

struct ReportLine {
    const char* label;  // padded so the words line up in the overlay's fixed-width font
    bool GlExtensions::*flag;
    bool blankLineAfter;
};

constexpr ReportLine reportLines[] = {
    {"GL_ARB_multitexture:             ", &GlExtensions::ARB_multitexture, false},
    {"GL_ARB_texture_compression:      ", &GlExtensions::ARB_texture_compression, false},
    {"GL_EXT_texture_compression_s3tc: ", &GlExtensions::EXT_texture_compression_s3tc, false},
    {"GL_EXT_texture_env_dot3:         ", &GlExtensions::EXT_texture_env_dot3, false},
    {"GL_ARB_texture_env_combine:      ", &GlExtensions::ARB_texture_env_combine, false},
    {"GL_ARB_texture_env_crossbar:     ", &GlExtensions::ARB_texture_env_crossbar, false},
    {"GL_ARB_texture_cube_map:         ", &GlExtensions::ARB_texture_cube_map, false},
    {"GL_EXT_texture_edge_clamp:       ", &GlExtensions::EXT_texture_edge_clamp, false},
    {"GL_EXT_texture3D:                ", &GlExtensions::EXT_texture3D, true},
    {"GL_ATI_fragment_shader:          ", &GlExtensions::ATI_fragment_shader, false},
    {"GL_NV_texture_env_combine4:      ", &GlExtensions::NV_texture_env_combine4, false},
    {"GL_NV_register_combiners:        ", &GlExtensions::NV_register_combiners, false},
};

struct Requirement {
    const char* line;
    bool GlExtensions::*flag;
};

// Each row needs its flag set. The line ends in its own newline because the texts are simply
// joined, in this order. The crossbar and combine4 pair has no row, since a row can't express a
// choice of two.
constexpr Requirement requirements[] = {
    {"GL_ARB_multitexture\n", &GlExtensions::ARB_multitexture},
    {"GL_EXT_texture_env_dot3\n", &GlExtensions::EXT_texture_env_dot3},
    {"GL_ARB_texture_env_combine\n", &GlExtensions::ARB_texture_env_combine},
    {"GL_EXT_texture_edge_clamp\n", &GlExtensions::EXT_texture_edge_clamp},
    {"GL_EXT_texture3D\n", &GlExtensions::EXT_texture3D},
};

}  // namespace

std::string extensionReport(const GlExtensions& extensions) {
    std::string report = "Relevant OpenGL extensions:\n";
    for (const ReportLine& line : reportLines) {
        report += line.label;
        report += extensions.*line.flag ? "Supported\n" : "Not supported\n";
        // Set on the GL_EXT_texture3D row alone, which parts the lines above it from the ATI and
        // NV ones.
        if (line.blankLineAfter) report += '\n';
    }
    return report;
}

std::string missingRequiredExtensions(const GlExtensions& extensions) {
    std::string missing;
    for (const Requirement& requirement : requirements)
        if (!(extensions.*requirement.flag)) missing += requirement.line;
    // Either one does for the combiner setup.
    if (!extensions.ARB_texture_env_crossbar && !extensions.NV_texture_env_combine4)
        missing += "GL_ARB_texture_env_crossbar/GL_NV_texture_env_combine4\n";
    return missing;
}

std::string missingExtensionsMessage(const GlExtensions& extensions) {
    // The string argument selects the overload below, so both forms give the same text.
    return missingExtensionsMessage(missingRequiredExtensions(extensions));
}

std::string missingExtensionsMessage(const std::string& missingLines) {
    // Empty in, empty out: a caller can take a non-empty message as the sign that something is
    // missing.
    if (missingLines.empty()) return {};
    return "The following required OpenGL extensions isn't supported by the graphic card and driver you're "
           "using:\n\n" +
           missingLines + "\nThis application will now exit.";
}

ExtensionCheck checkExtensions(GlExtensions& registry, GlProcLookup lookup) {
    ExtensionCheck check;
    registry.load(lookup);
    // Taken before the drop below, so an extension that is listed but can't be called still reads
    // "Supported" here, while check.missing, computed after the drop, can name it.
    check.report = extensionReport(registry);
    check.dropped = registry.dropExtensionsWithoutEntryPoints();
    check.missing = missingRequiredExtensions(registry);
    return check;
}
