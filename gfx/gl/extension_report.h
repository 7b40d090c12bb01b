#pragma once
// What start-up tells the user about the driver: the extension report shown in the overlay,
// and the required-extension test with its message. Pure functions of the registry's flags.

#include <string>
#include <vector>

#include "gfx/gl/gl_extensions.h"

// "Relevant OpenGL extensions:\n" and one aligned "Supported"/"Not supported" line per
// extension the demo cares about.
std::string extensionReport(const GlExtensions& extensions);

// One line per missing required extension, in a fixed order; empty when nothing is missing.
std::string missingRequiredExtensions(const GlExtensions& extensions);

// The text of the message box naming the missing lines; empty when nothing is missing.
std::string missingExtensionsMessage(const std::string& missingLines);
std::string missingExtensionsMessage(const GlExtensions& extensions);
inline constexpr char MissingExtensionsCaption[] = "Missing extensions";

struct ExtensionCheck {
    std::string report;                // as the driver listed the extensions
    std::vector<const char*> dropped;  // listed, but an entry point did not arrive
    std::string missing;               // required and unusable; empty when all are there
};

// Start-up in order: fill the registry, report what the driver lists, drop what cannot be
// called, then test the requirements against what is left. Needs a current context and gl.
ExtensionCheck checkExtensions(GlExtensions& registry, GlProcLookup lookup);
