// The kinds of context the demo and the tools ask for, and how the requests are named.

#include "platform/gl_context_request.h"

#include <gtest/gtest.h>

namespace {

using platform::ContextKind;
using platform::ContextProfile;
using platform::ContextRequest;

TEST(ContextKinds, NamesInAnyCaseAndNothingElse) {
    // Each kind's name is parsed back, so a spelling changed in only one of the two functions
    // fails here.
    for (const ContextKind kind : {ContextKind::Compatibility, ContextKind::Core, ContextKind::Es})
        EXPECT_EQ(platform::parseContextKind(platform::contextKindName(kind)), kind);
    EXPECT_EQ(platform::parseContextKind("CORE"), ContextKind::Core);
    EXPECT_EQ(platform::parseContextKind("Es"), ContextKind::Es);
    // Near misses give an empty optional, not a default kind: the trailing space in "core " is not
    // trimmed, and the shortened "compat" is not completed.
    for (const char* other : {"", "gles", "core ", "3.3", "compat", "webgl"})
        EXPECT_FALSE(platform::parseContextKind(other).has_value()) << other;
}

TEST(ContextKinds, EachAsksForItsOwnRequests) {
    // Compared with the shared list, so a change to that list's entries passes here; core and ES
    // are pinned to exactly one request each, with no fallback to a lower version.
    EXPECT_EQ(platform::contextRequestsFor(ContextKind::Compatibility), platform::compatibilityContextRequests());
    EXPECT_EQ(platform::contextRequestsFor(ContextKind::Core),
              (std::vector<ContextRequest>{{3, 3, ContextProfile::Core}}));
    EXPECT_EQ(platform::contextRequestsFor(ContextKind::Es), (std::vector<ContextRequest>{{3, 0, ContextProfile::Es}}));
    EXPECT_EQ(platform::describeContextRequest({3, 3, ContextProfile::Core}), "OpenGL 3.3 or later, core profile");
    // For ES the profile changes the API's name instead of adding a suffix after the version.
    EXPECT_EQ(platform::describeContextRequest({3, 0, ContextProfile::Es}), "OpenGL ES 3.0 or later");
    EXPECT_EQ(platform::describeContextRequest({2, 1, ContextProfile::Compatibility}),
              "OpenGL 2.1 or later, compatibility profile");
    EXPECT_EQ(platform::describeContextRequest({1, 0, ContextProfile::Unspecified}),
              "OpenGL 1.0 or later, no profile named");
}

}  // namespace
