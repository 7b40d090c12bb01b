// Where the framebuffer entry points come from: the version string, then the extension list,
// never a pointer alone (GLX hands one out for any name).

#include "gfx/gl/gl_framebuffer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gfx/gl/gl_extensions.h"

namespace {

// Every name asked for, and a distinct non-null answer unless the name is refused.
std::vector<std::string> asked;
std::set<std::string> refused;
char answers[64];

void* fakeLookup(const char* name) {
    asked.push_back(name);
    if (refused.count(name)) return nullptr;
    return &answers[asked.size() % sizeof answers];
}

struct Reset {
    Reset() {
        asked.clear();
        refused.clear();
    }
    ~Reset() { glFramebuffer = GlFramebufferTable(); }
};

TEST(FramebufferLoad, VersionThenExtensionsDecideTheNames) {
    const struct Case {
        const char* version;
        std::string extensions;
        FramebufferNames names;
        const char* reason;
    } cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", "", FramebufferNames::Core, "OpenGL 4.5 core"},
        {"3.3 (Core Profile) Mesa 22.3.6", "", FramebufferNames::Core, "OpenGL 3.3 core"},
        {"OpenGL ES 3.2 Mesa 22.3.6", "", FramebufferNames::Core, "OpenGL ES 3.2 core"},
        {"2.1 Mesa 7.0", "GL_ARB_framebuffer_object GL_EXT_framebuffer_object", FramebufferNames::Core,
         "OpenGL 2.1 with GL_ARB_framebuffer_object"},
        {"2.0 Vendor", "GL_ARB_texture_rg GL_EXT_framebuffer_object", FramebufferNames::Ext,
         "OpenGL 2.0 with GL_EXT_framebuffer_object"},
        // A longer name that starts with the one looked for is another extension.
        {"2.1", "GL_EXT_framebuffer_object_extra GL_EXT_framebuffer_blit", FramebufferNames::None,
         "OpenGL 2.1 lists neither GL_ARB_framebuffer_object nor GL_EXT_framebuffer_object"},
        {"1.5 Mesa 6.5", "GL_EXT_framebuffer_object", FramebufferNames::None, "OpenGL 1.5: shadow maps need 2.0"},
        {"OpenGL ES 2.0 Vendor", "", FramebufferNames::None,
         "OpenGL ES 2.0: framebuffer objects with depth cube maps need ES 3.0"},
        {"OpenGL ES-CM 1.1", "", FramebufferNames::None, "no OpenGL version in GL_VERSION \"OpenGL ES-CM 1.1\""},
        {nullptr, "", FramebufferNames::None, "no OpenGL version in GL_VERSION \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "(null)");
        Reset reset;
        int extensionQueries = 0;
        const FramebufferLoad load = loadFramebufferObjects(fakeLookup, c.version, [&](std::string_view name) {
            ++extensionQueries;
            return extensionListHasToken(c.extensions, name);
        });
        EXPECT_EQ(load.names, c.names);
        EXPECT_EQ(load.loaded, c.names != FramebufferNames::None);
        EXPECT_EQ(load.reason, c.reason);
        EXPECT_EQ(glFramebuffer.glBindFramebuffer != nullptr, load.loaded);
        EXPECT_EQ(glFramebuffer.glDrawBuffers != nullptr, load.loaded);
        if (c.names == FramebufferNames::None) {
            EXPECT_TRUE(asked.empty()) << "nothing is looked up for a context without them";
            continue;
        }
        ASSERT_EQ(asked.size(), 11u);
        // The EXT rows by their own names, glDrawBuffers by its core name always.
        const std::string suffix = c.names == FramebufferNames::Ext ? "EXT" : "";
        EXPECT_EQ(asked.front(), "glBindFramebuffer" + suffix);
        EXPECT_EQ(asked[9], "glRenderbufferStorage" + suffix);
        EXPECT_EQ(asked.back(), "glDrawBuffers");
        // A context of 3.0 or later is never asked for its extensions: a core one has no string.
        if (load.reason.ends_with(" core")) {
            EXPECT_EQ(extensionQueries, 0);
        }
    }
}

TEST(FramebufferLoad, AMissingEntryPointLeavesTheTableEmptyAndIsNamed) {
    Reset reset;
    refused = {"glCheckFramebufferStatusEXT", "glDrawBuffers"};
    const FramebufferLoad load = loadFramebufferObjects(
        fakeLookup, "2.1", [](std::string_view name) { return name == "GL_EXT_framebuffer_object"; });
    EXPECT_FALSE(load.loaded);
    EXPECT_EQ(load.names, FramebufferNames::None);
    EXPECT_EQ(load.reason, "OpenGL 2.1 without glCheckFramebufferStatusEXT, glDrawBuffers");
    EXPECT_EQ(glFramebuffer.glBindFramebuffer, nullptr);
    EXPECT_EQ(glFramebuffer.glGenFramebuffers, nullptr);
}

}  // namespace
