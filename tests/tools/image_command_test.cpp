// ppltool image run as a program: its report, its PNG output and its failures.

#include <gtest/gtest.h>

#include <filesystem>

#include "image/dxt_decode.h"
#include "image/image_filters.h"
#include "image/load_image.h"
#include "image/mip_chain.h"
#include "tests/support/test_paths.h"

namespace {

// Runs ppltool's image command through a shell and compares its exit status, its text and the PNG
// it writes with the same work done in-process by loadImage and the filter functions. run joins
// standard error to standard output, so one string holds reports and failure messages alike. Tests
// that write a picture put it in the fixture's own directory, which TearDown removes. The failure
// cases share one test body, which fills real paths into their argument templates before the call.
std::string tool() { return testing_paths::program("ppltool"); }
std::string imagePath(const std::string& relative) { return testing_paths::testdata("images/" + relative); }

int run(const std::string& arguments, std::string* output = nullptr) {
    return testing_paths::runCommand(tool() + " image " + arguments + " 2>&1", output);
}

// gtest builds a new fixture object for each test, so makeTempDir is called afresh and dir is set
// before the test body starts.
class ImageCommand : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir = testing_paths::makeTempDir();
};

TEST_F(ImageCommand, InfoReportsTheHeaderFacts) {
    std::string output;
    ASSERT_EQ(run("info " + imagePath("dds/gli_kueken7_rgba_dxt1_unorm.dds"), &output), 0) << output;
    EXPECT_EQ(output,
              "format: DDS\nwidth: 256\nheight: 256\ncomponents: 3\nformat word: 0x80000001\nmip levels: 9\n"
              "compressed: yes (DXT1)\n");
    ASSERT_EQ(run("info " + imagePath("png/pngsuite/basn6a08.png"), &output), 0);
    EXPECT_NE(output.find("format: PNG\n"), std::string::npos);
    EXPECT_NE(output.find("components: 4\n"), std::string::npos);
    EXPECT_NE(output.find("compressed: no\n"), std::string::npos);
}

TEST_F(ImageCommand, DecodeWritesTheFirstLevelAsPng) {
    const std::string out = dir + "/out.png";
    ASSERT_EQ(run("decode " + imagePath("tga/truevision_utc32.tga") + " " + out), 0);
    Image written, original;
    ASSERT_EQ(loadImage(out.c_str(), written), ImageOk);
    ASSERT_EQ(loadImage(imagePath("tga/truevision_utc32.tga").c_str(), original), ImageOk);
    ASSERT_EQ(written.components, 4);
    // The sizes have to agree before the memcmp, which reads that many bytes from both buffers.
    ASSERT_EQ(written.pixels.size(), original.pixels.size());
    EXPECT_EQ(0, std::memcmp(written.pixels.data(), original.pixels.data(), written.pixels.size()));
}

TEST_F(ImageCommand, DecodeOfAStoredMipLevel) {
    const std::string out = dir + "/level.png";
    ASSERT_EQ(run("decode " + imagePath("dds/gli_kueken7_rgba_dxt5_unorm.dds") + " " + out + " --level 3"), 0);
    Image written, original;
    ASSERT_EQ(loadImage(out.c_str(), written), ImageOk);
    EXPECT_EQ(written.width, 32u);
    ASSERT_EQ(loadImage(imagePath("dds/gli_kueken7_rgba_dxt5_unorm.dds").c_str(), original), ImageOk);
    ASSERT_EQ(decompressImage(original), ImageOk);
    // The file stores DXT5 blocks, but decompressImage has already expanded them, so the offset is
    // asked for with four components and no compression. Level 3 of a 256 × 256 picture is 256 / 8
    // = 32 pixels wide and comes after the levels of 256, 128 and 64.
    const size_t offset = size_t(levelOffset(256, 256, 4, CompressionNone, 3));
    EXPECT_EQ(0, std::memcmp(written.pixels.data(), original.pixels.data() + offset, written.pixels.size()));
}

TEST_F(ImageCommand, NormalMapBeforeDecoding) {
    const std::string out = dir + "/normals.png";
    const std::string in = imagePath("png/pngsuite/basn0g08.png");
    ASSERT_EQ(run("decode " + in + " " + out + " --normal-map"), 0);
    Image written, expected;
    ASSERT_EQ(loadImage(out.c_str(), written), ImageOk);
    ASSERT_EQ(loadImage(in.c_str(), expected), ImageOk);
    ASSERT_EQ(convertHeightToNormalMap(expected), ImageOk);
    ASSERT_EQ(written.pixels.size(), expected.pixels.size());
    EXPECT_EQ(0, std::memcmp(written.pixels.data(), expected.pixels.data(), written.pixels.size()));
    // A generated level of a normal map averages normals.
    ASSERT_EQ(run("decode " + in + " " + out + " --normal-map --level 1"), 0);
    ASSERT_EQ(loadImage(out.c_str(), written), ImageOk);
    // The source is 32 × 32, so level 1 is 16 × 16 with three bytes a pixel. It is computed from
    // the normals already in expected: the command has to convert the heights first and shrink
    // afterwards to give the same bytes.
    std::vector<uint8_t> level1(16 * 16 * 3);
    downsampleLevel(level1.data(), expected.pixels.data(), 32, 32, 3, NormalMapFlag);
    EXPECT_EQ(0, std::memcmp(written.pixels.data(), level1.data(), level1.size()));
}

// The capital words in arguments, such as RGBA or OUT, are placeholders: the table is built before
// any fixture exists, so the output directory is not known yet.
struct FailureCase {
    const char* arguments;  // IN and OUT stand for a test file and an output path
    int status;
    const char* message;
};

class ImageCommandFailure : public ImageCommand, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ImageCommandFailure, ExitsNonZeroSayingWhy) {
    std::string arguments = GetParam().arguments;
    // Each key is replaced until none is left, and the search starts again from the beginning
    // every time. A new key must therefore not occur in its own value, or the loop would not end,
    // nor in the paths filled in before it.
    for (auto [key, value] : {std::pair<std::string, std::string>{"BROKEN", imagePath("png/pngsuite/xcrn0g04.png")},
                              {"TRUNCATED", imagePath("png/extra/pillow_truncated_image.png")},
                              {"RGBA", imagePath("png/pngsuite/basn6a08.png")},
                              {"SINGLE", imagePath("dds/gli_test_dxt5_16x16.dds")},
                              {"OUT", dir + "/out.png"}})
        for (size_t at; (at = arguments.find(key)) != std::string::npos;) arguments.replace(at, key.size(), value);
    std::string output;
    EXPECT_EQ(run(arguments, &output), GetParam().status);
    EXPECT_NE(output.find(GetParam().message), std::string::npos) << output;
    // OUT expands to this very path, so a failed decode must not leave even a partial picture
    // there.
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.png"));
}

// Status 1 means that the command line was understood but the file or the level could not be used;
// status 2 means that the command line itself was wrong. Level 9 is a number the picture lacks,
// hence 1, while level x is no number at all, hence 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageCommandFailure,
    ::testing::Values(FailureCase{"info /nonexistent.png", 1, "the file cannot be opened (result 1)"},
                      FailureCase{"info BROKEN", 1, "(result 2)"},
                      FailureCase{"decode TRUNCATED OUT", 1, "the decoder reported an error in the data (result 3)"},
                      FailureCase{"decode RGBA OUT --normal-map", 1, "(result 4)"},
                      FailureCase{"decode SINGLE OUT --level 5", 1, "the image has no level 5"},  // 16 × 16: levels 0 to 4
                      FailureCase{"decode RGBA OUT --level 9", 1, "the image has no level 9"},
                      FailureCase{"decode RGBA OUT --level x", 2, "--level needs a level number"},
                      FailureCase{"decode RGBA", 2, "usage:"},
                      FailureCase{"frobnicate", 2, "usage:"}));

TEST_F(ImageCommand, HelpDescribesTheCommand) {
    std::string output;
    ASSERT_EQ(run("--help", &output), 0);
    EXPECT_NE(output.find("ppltool image info FILE"), std::string::npos);
    EXPECT_NE(output.find("--normal-map"), std::string::npos);
}

}  // namespace
