// A texture registered from an image made in memory, uploaded for real.

#include <gtest/gtest.h>

#include "gfx/gl/extension_report.h"
#include "gfx/renderer.h"
#include "gfx/texture.h"
#include "platform/gl_window.h"
#include "tests/support/gl_test_context.h"

namespace {

// The buffer is sized from the vector and not from the sides, so texels must hold exactly width x
// height x 3 bytes: 2 x 1 x 3 = 6 in the test below.
Image rgbImage(uint32_t width, uint32_t height, const std::vector<uint8_t>& texels) {
    Image image;
    image.pixels.allocate(texels.size());
    std::copy(texels.begin(), texels.end(), image.pixels.data());
    image.describeSingleLevel(width, height, 3);
    return image;
}

TEST(ImageTexture, TakesTheImageAndUploadsIt) {
    GlTestContext context;
    ASSERT_GL_CONTEXT(context);
    checkExtensions(glExtensions, platform::glProcAddress);
    Renderer renderer;
    EXPECT_EQ(renderer.addImageTexture(Image{}), -1) << "no texels, no texture";
    // The empty image refused above must not have used up a slot, so the first real one gets index
    // 0.
    const int index = renderer.addImageTexture(rgbImage(2, 1, {127, 127, 255, 10, 20, 30}));
    ASSERT_EQ(index, 0);
    EXPECT_TRUE(renderer.uploadAll());
    Texture* texture = renderer.texture(index);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->hasGlTexture());
    gl.glBindTexture(GL_TEXTURE_2D, GLuint(texture->name()));
    uint8_t read[6] = {};
    // A row here is 6 bytes, no multiple of the default alignment of 4; tight packing keeps the
    // read within the 6-byte array.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, read);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 6), (std::vector<uint8_t>{127, 127, 255, 10, 20, 30}));
    // The context is declared before the renderer, so it still exists while the GL objects are
    // released.
    renderer.shutdown();
}

}  // namespace
