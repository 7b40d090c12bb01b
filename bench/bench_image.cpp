// Decode speed of our image readers against stb_image, from memory (the same bytes) and
// from a path (loadImage against stbi_load: opening and reading the file included); the
// DXT block decoder against libsquish; the normal-map conversion with its mip chain.
// Every side is a benchmark of its own (its Time is that side alone); the summary at the
// end puts the pairs side by side, each the best of its repetitions, in megapixels per
// second. One thread each: libsquish's OpenMP team is set to one thread before its first
// call. stb_image is compiled into this program with the project's flags.
//
//   bench_image [google benchmark flags]
//   e.g. bench_image --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/best_run_reporter.h"
#include "image/dxt_decode.h"
#include "image/image_filters.h"
#include "image/image_readers.h"
#include "image/load_image.h"
#include "image/mip_chain.h"
#include "image/png_writer.h"

#if PPL_HAVE_STB
#include <stb/stb_image.h>
#endif
#if PPL_HAVE_SQUISH
#include <omp.h>
#include <squish.h>
#endif

namespace {

// Builds encoded pictures in memory or reads them from the test data, then registers a timed
// closure for each decoder on each input. Registration also notes pairs of benchmark names in a
// shared list; after the run the summary looks those names up in the reporter and prints the pairs
// as tables. So registration has to come before the run, and the summary after it. The closures
// outlive the functions that create them and therefore own their input, while the temporary files
// they open must stay until the run is over.
constexpr uint32_t Side = 1024;

// A photo-like RGB picture: smooth gradients with a little noise.
std::vector<uint8_t> syntheticPicture(uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    // The fixed seed gives the same picture, and so the same encoded input, on each run.
    std::mt19937 random(7);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* t = &rgb[(size_t(y) * width + x) * 3];
            // Noise is -4 to 4 and shared by the three channels. The clamp stops wrap-around: red
            // at x = 0 with noise -4 stays 0 instead of becoming 252. Blue spans 64 to 191 before
            // noise, so it never reaches a limit.
            const int noise = int(random() % 9) - 4;
            t[0] = uint8_t(std::clamp(int(x * 255 / width) + noise, 0, 255));
            t[1] = uint8_t(std::clamp(int(y * 255 / height) + noise, 0, 255));
            t[2] = uint8_t(std::clamp(int((x ^ y) & 255) / 2 + 64 + noise, 0, 255));
        }
    return rgb;
}

// Goes through a temporary file because the writer takes a path. A failed write returns no bytes,
// which registerDecode() reports and skips.
std::vector<uint8_t> encodePng(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height) {
    const std::string path = (std::filesystem::temp_directory_path() / "ppl-bench.png").string();
    std::string error;
    if (!writePng(path, rgb.data(), width, height, 3, error)) return {};
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

std::vector<uint8_t> encodeJpeg(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates the output itself and hands over ownership,
    // hence the free() below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality call then
    // adjusts the tables made here.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is what moves this loop on.
    while (cinfo.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(cinfo.next_scanline) * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // buffer and size are final only once jpeg_finish_compress has flushed the last bytes, so the
    // copy cannot be made earlier.
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

// Low byte first, as TGA and BMP store their numbers: 1024 becomes 00 04. Bits above the sixteenth
// are dropped.
void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// 24-bit TGA, bottom-up; run-length packets of up to 128 equal texels when asked.
std::vector<uint8_t> encodeTga(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height, bool runLength) {
    // Twelve bytes here, then width, height, depth and descriptor, make the 18-byte header. Image
    // type 2 is raw true colour and 10 is run-length. The descriptor of 0 puts the origin at the
    // bottom left, so the rows are written last to first.
    std::vector<uint8_t> out = {0, 0, uint8_t(runLength ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(out, width);
    put16(out, height);
    out.push_back(24);
    out.push_back(0);
    for (uint32_t row = height; row-- > 0;) {
        const uint8_t* t = &rgb[size_t(row) * width * 3];
        for (uint32_t x = 0; x < width;) {
            if (!runLength) {
                out.insert(out.end(), {t[3 * x + 2], t[3 * x + 1], t[3 * x]});
                ++x;
                continue;
            }
            // The width test keeps a packet from crossing into the next row, and 128 is the most
            // that the seven count bits can hold.
            uint32_t run = 1;
            while (x + run < width && run < 128 && !std::memcmp(&t[3 * x], &t[3 * (x + run)], 3)) ++run;
            if (run > 1) {
                // The high bit marks a run and the rest holds the count less one: five equal
                // texels give 0x84 and one BGR triple.
                out.insert(out.end(), {uint8_t(0x80 | (run - 1)), t[3 * x + 2], t[3 * x + 1], t[3 * x]});
            } else {
                // Collects texels while neighbours differ. For A B C C C it takes A B C, as the
                // stop comes on finding the second C equal to the first; the remaining two C then
                // form a run with the header 0x81.
                uint32_t raw = 1;
                while (x + raw < width && raw < 128 && std::memcmp(&t[3 * (x + raw - 1)], &t[3 * (x + raw)], 3)) ++raw;
                out.push_back(uint8_t(raw - 1));
                for (uint32_t i = 0; i < raw; ++i) out.insert(out.end(), {t[3 * (x + i) + 2], t[3 * (x + i) + 1], t[3 * (x + i)]});
                run = raw;
            }
            x += run;
        }
    }
    return out;
}

// Bottom-up BMP: 24-bit BGR with a 40-byte header, or a V5 header with bit fields for
// 32-bit BGRA and 16-bit 5-6-5 (the layouts ImageMagick writes).
std::vector<uint8_t> encodeBmp(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height, unsigned bits) {
    const uint32_t header = bits == 24 ? 40 : 124, offset = 14 + header;
    // Rows are padded to a multiple of four bytes: five texels at 24 bits take 15 bytes and get a
    // stride of 16.
    const uint32_t stride = (width * bits / 8 + 3) & ~3u;
    std::vector<uint8_t> out = {'B', 'M'};
    put32(out, offset + stride * height);
    put32(out, 0);
    put32(out, offset);
    put32(out, header);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, bits);
    // Compression 0 is plain RGB; 3 says that channel masks describe the texels.
    put32(out, bits == 24 ? 0 : 3);
    // Image size, two resolutions and two colour counts, all allowed to be zero here, complete the
    // first 40 header bytes.
    for (int i = 0; i < 5; ++i) put32(out, 0);
    // Masks go in the order red, green, blue, alpha. Read as a little-endian number, the bytes B G
    // R A written below put blue in the lowest eight bits, as these masks say.
    if (bits == 32) for (uint32_t mask : {0xff0000u, 0xff00u, 0xffu, 0xff000000u}) put32(out, mask);
    if (bits == 16) for (uint32_t mask : {0xf800u, 0x07e0u, 0x001fu, 0u}) put32(out, mask);
    // Fills the rest of a V5 header with zeros, from byte 70 to 138. The 24-bit header already
    // ends at 54, so nothing is added there.
    out.resize(offset, 0);
    for (uint32_t row = height; row-- > 0;) {
        const uint8_t* t = &rgb[size_t(row) * width * 3];
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t r = t[3 * x], g = t[3 * x + 1], b = t[3 * x + 2];
            if (bits == 16) {
                // Keeps the top 5, 6 and 5 bits: (255, 128, 8) becomes 31, 32 and 1, packed as
                // 0xfc01.
                put16(out, unsigned(r >> 3) << 11 | unsigned(g >> 2) << 5 | unsigned(b >> 3));
                continue;
            }
            out.insert(out.end(), {b, g, r});
            // Alpha varies from texel to texel, so the fourth channel is not constant.
            if (bits == 32) out.push_back(uint8_t(x ^ row));
        }
        out.resize(out.size() + (stride - width * bits / 8), 0);
    }
    return out;
}

// A file that cannot be opened gives an empty vector, which the callers turn into a skipped
// benchmark.
std::vector<uint8_t> fileBytes(const std::string& relative) {
    std::ifstream in(std::string(PPL_TESTDATA_DIR) + "/images/" + relative, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void setRate(benchmark::State& state, uint64_t texels) {
    // The library multiplies this by the iteration count and divides by the elapsed time, so
    // texels is the work of one iteration: 1024 × 1024 at 10 ms each shows about 104.9.
    state.counters["Mpx/s"] = benchmark::Counter(double(texels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// One row of the summary: a benchmark of ours and the reference's for the same work.
struct Comparison {
    // ours and reference are the full registered names, used as keys to find the measured times;
    // table is the heading a row is printed under.
    std::string table, label, ours, reference;
    uint64_t texels;
};
std::vector<Comparison> comparisons;

// Registers one side; its name is returned for the summary.
template <class Work>
std::string registerSide(const std::string& name, uint64_t texels, Work work) {
    // The lambda keeps its own copy of work and runs long after this call has returned, so work
    // must hold values or shared pointers, not references to a caller's locals.
    benchmark::RegisterBenchmark(name.c_str(), [texels, work](benchmark::State& state) {
        for (auto _ : state) work();
        setRate(state, texels);
    })->Unit(benchmark::kMillisecond);
    return name;
}

std::string temporaryDirectory() {
    // Made on the first call and remembered, so the files written at registration and the removal
    // at the end of main() use the same directory. mkdtemp fills in the X characters in place,
    // which is why it needs a writable string.
    static const std::string directory = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ppl-bench-XXXXXX").string();
        return mkdtemp(pattern.data()) ? pattern : std::string();
    }();
    return directory;
}

// Decoding the same bytes from memory, and the same file from a path, ours against stb_image.
void registerDecode(const std::string& name, const std::string& extension, std::vector<uint8_t> bytes,
                    int (*decode)(const uint8_t*, size_t, Image&)) {
    // An untimed trial decode. It drops input that is missing or does not decode, and supplies the
    // size for the rate and the channel count that stb_image is asked for, so both sides produce
    // the same layout.
    Image probe;
    if (bytes.empty() || decode(bytes.data(), bytes.size(), probe) != ImageOk) {
        std::fprintf(stderr, "bench_image: %s does not decode, skipped\n", name.c_str());
        return;
    }
    const uint64_t texels = uint64_t(probe.width) * probe.height;
    const int components = probe.components;
    const std::string path = temporaryDirectory() + "/" + name + extension;
    // The unnamed stream closes at the end of this statement, so the file is complete before a
    // benchmark opens it. It must come before the move below, which empties bytes.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    auto shared = std::make_shared<std::vector<uint8_t>>(std::move(bytes));

    const std::string oursMemory = registerSide("memory/" + name + "/ours", texels, [shared, decode] {
        // A new Image per iteration keeps allocating and freeing the pixels inside the time, as
        // stb_image's side does too.
        Image image;
        decode(shared->data(), shared->size(), image);
        benchmark::DoNotOptimize(image.pixels.data());
    });
    const std::string oursFile = registerSide("file/" + name + "/ours", texels, [path] {
        Image image;
        loadImage(path.c_str(), image);
        benchmark::DoNotOptimize(image.pixels.data());
    });
#if PPL_HAVE_STB
    const std::string stbMemory = registerSide("memory/" + name + "/stb_image", texels, [shared, components] {
        int w, h, n;
        unsigned char* out = stbi_load_from_memory(shared->data(), int(shared->size()), &w, &h, &n, components);
        benchmark::DoNotOptimize(out);
        stbi_image_free(out);
    });
    const std::string stbFile = registerSide("file/" + name + "/stb_image", texels, [path, components] {
        int w, h, n;
        unsigned char* out = stbi_load(path.c_str(), &w, &h, &n, components);
        benchmark::DoNotOptimize(out);
        stbi_image_free(out);
    });
    comparisons.push_back({"from memory, ours against stb_image", name, oursMemory, stbMemory, texels});
    comparisons.push_back({"from a path, ours against stb_image", name, oursFile, stbFile, texels});
#else
    (void)components;
#endif
}

// Level 0 of a real DDS file, tiled to 1024 × 1024 blocks' worth.
std::vector<uint8_t> levelBlocks(const std::string& file, uint32_t kind) {
    Image image;
    const std::vector<uint8_t> bytes = fileBytes(file);
    if (decodeDds(bytes.data(), bytes.size(), image) != ImageOk || image.compression() != kind) return {};
    // Counts level 0 alone, so smaller mip levels that may follow it in the pixel buffer are not
    // copied.
    const size_t level = size_t(levelBytes(image.width, image.height, image.components, kind));
    std::vector<uint8_t> blocks;
    // Repeats the level's blocks end to end, then cuts off the surplus: 256 × 256 blocks, or
    // 524288 bytes for DXT1 at 8 bytes a block. The blocks are joined as one sequence, not laid
    // side by side as picture tiles.
    while (blocks.size() < size_t(Side / 4) * (Side / 4) * dxtBlockBytes(kind))
        blocks.insert(blocks.end(), image.pixels.data(), image.pixels.data() + level);
    blocks.resize(size_t(Side / 4) * (Side / 4) * dxtBlockBytes(kind));
    return blocks;
}

void registerDxt(const char* name, const char* file, uint32_t kind) {
    auto blocks = std::make_shared<std::vector<uint8_t>>(levelBlocks(file, kind));
    if (blocks->empty()) {
        std::fprintf(stderr, "bench_image: %s missing, skipped\n", file);
        return;
    }
    const uint64_t texels = uint64_t(Side) * Side;
    std::string oursRgba;
    for (int components : {4, 3}) {
        // Three-channel output is timed for DXT1 only. The summary pairs the four-channel side,
        // since libsquish writes RGBA.
        if (kind != CompressionDxt1 && components == 3) continue;
        // Allocated once, outside the time, so the figure is block decoding alone. Four bytes a
        // texel is enough for both layouts.
        auto out = std::make_shared<std::vector<uint8_t>>(texels * 4);
        const std::string side = registerSide(std::string("dxt/") + name + "/ours_rgb" + (components == 4 ? "a" : ""),
                                              texels, [blocks, kind, components, out] {
                                                  // Made anew in each iteration so that decoding
                                                  // starts at the first block again.
                                                  ByteCursor cursor(blocks->data(), blocks->size());
                                                  decodeDxtLevel(out->data(), cursor, Side, Side, components, kind);
                                                  benchmark::DoNotOptimize(out->data());
                                              });
        if (components == 4) oursRgba = side;
    }
#if PPL_HAVE_SQUISH
    const int flags = kind == CompressionDxt1 ? squish::kDxt1 : squish::kDxt5;
    auto rgba = std::make_shared<std::vector<uint8_t>>(texels * 4);
    const std::string squishRgba =
        registerSide(std::string("dxt/") + name + "/libsquish_rgba", texels, [blocks, flags, rgba] {
            squish::DecompressImage(rgba->data(), int(Side), int(Side), blocks->data(), flags);
            benchmark::DoNotOptimize(rgba->data());
        });
    comparisons.push_back({"DXT blocks to RGBA, ours against libsquish", name, oursRgba, squishRgba, texels});
#endif
}

void normalMapWithChain(benchmark::State& state) {
    constexpr uint32_t side = 512;
    std::vector<uint8_t> heights(side * side);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) heights[y * side + x] = uint8_t((x * x + y * 3) >> 5);
    // Levels 256 × 256 down to 1 × 1 hold 87381 texels, so room for a full 512 × 512 level is more
    // than enough.
    std::vector<uint8_t> chain(side * side * 3);
    for (auto _ : state) {
        // The height map is copied in afresh each time, outside the timing: the
        // conversion replaces the image's buffer.
        state.PauseTiming();
        Image image;
        image.describeSingleLevel(side, side, 1);
        image.pixels.allocate(heights.size());
        std::memcpy(image.pixels.data(), heights.data(), heights.size());
        state.ResumeTiming();
        convertHeightToNormalMap(image);
        // Taken only after the conversion, because a pointer from before it would refer to the
        // replaced buffer.
        const uint8_t* level = image.pixels.data();
        uint8_t* next = chain.data();
        // Each level is made from the one before and written right behind it in chain. next moves
        // on by the size just written, using w and h before the loop header halves them: 256 × 256
        // × 3 bytes in the first round.
        for (uint32_t w = side, h = side; w > 1 || h > 1; w = nextMipSide(w), h = nextMipSide(h)) {
            downsampleLevel(next, level, w, h, 3, NormalMapFlag);
            level = next;
            next += size_t(nextMipSide(w)) * nextMipSide(h) * 3;
        }
        benchmark::DoNotOptimize(chain.data());
    }
    // Only the 512 × 512 base counts as work; the texels of the smaller levels are left out of the
    // rate.
    setRate(state, uint64_t(side) * side);
}

void printSummary(const bench_support::BestRunReporter& measured) {
    // registerDecode() adds its memory and path rows alternately, while a heading is printed
    // whenever the table changes, so rows of one table must be adjacent. The stable sort keeps
    // registration order within a table.
    std::stable_sort(comparisons.begin(), comparisons.end(),
                     [](const Comparison& a, const Comparison& b) { return a.table < b.table; });
    std::string table;
    for (const Comparison& c : comparisons) {
        const double ours = measured.best(c.ours), reference = measured.best(c.reference);
        // A negative time means there is no result for that name, for instance when a filter left
        // it out. Skipping before the heading is printed avoids a table with no rows.
        if (ours < 0 || reference < 0) continue;
        if (c.table != table) {
            table = c.table;
            std::printf("\n%s (best run, Mpx/s = megapixels per second)\n", table.c_str());
            std::printf("%-28s %12s %12s %12s %12s %8s\n", "input", "ours ms", "ours Mpx/s", "ref ms", "ref Mpx/s",
                        "ratio");
        }
        const double megapixels = double(c.texels) / 1e6;
        // Times are in seconds. At 5 ms against 10 ms for 1024 × 1024 this prints 209.7 and 104.9
        // Mpx/s and a ratio of 2.00x, so above 1 means ours is faster.
        std::printf("%-28s %12.3f %12.1f %12.3f %12.1f %7.2fx\n", c.label.c_str(), ours * 1e3, megapixels / ours,
                    reference * 1e3, megapixels / reference, reference / ours);
    }
}

}  // namespace

int main(int argc, char** argv) {
#if PPL_HAVE_SQUISH
    // libsquish decodes with an OpenMP team; one thread compares like with like.
    omp_set_num_threads(1);
    std::printf("libsquish: OpenMP set to 1 thread (omp_set_num_threads(1)); our decoders run on one thread\n");
#endif
#if PPL_HAVE_STB
    std::printf("stb_image: compiled into this benchmark with the project's flags\n");
#endif
    const std::vector<uint8_t> picture = syntheticPicture(Side, Side);
    registerDecode("png_synthetic_1024", ".png", encodePng(picture, Side, Side), decodePng);
    registerDecode("png_pngsuite_f02n2c08", ".png", fileBytes("png/pngsuite/f02n2c08.png"), decodePng);
    registerDecode("jpeg_synthetic_1024", ".jpg", encodeJpeg(picture, Side, Side), decodeJpeg);
    registerDecode("jpeg_testorig", ".jpg", fileBytes("jpeg/ljt_testorig.jpg"), decodeJpeg);
    registerDecode("tga_raw_1024", ".tga", encodeTga(picture, Side, Side, false), decodeTga);
    const std::vector<uint8_t> large = syntheticPicture(4 * Side, 4 * Side);
    registerDecode("tga_raw_4096", ".tga", encodeTga(large, 4 * Side, 4 * Side, false), decodeTga);
    registerDecode("tga_rle_1024", ".tga", encodeTga(picture, Side, Side, true), decodeTga);
    registerDecode("tga_truevision_ctc24", ".tga", fileBytes("tga/truevision_ctc24.tga"), decodeTga);
    registerDecode("bmp_24_1024", ".bmp", encodeBmp(picture, Side, Side, 24), decodeBmp);
    registerDecode("bmp_32_bitfields_1024", ".bmp", encodeBmp(picture, Side, Side, 32), decodeBmp);
    registerDecode("bmp_565_bitfields_1024", ".bmp", encodeBmp(picture, Side, Side, 16), decodeBmp);
    registerDecode("bmp_pal8", ".bmp", fileBytes("bmp/bmpsuite-g/pal8.bmp"), decodeBmp);
    registerDecode("gif_wedge_640x350", ".gif", fileBytes("gif/giflib_wedge.gif"), decodeGif);
    registerDecode("gif_interlaced_540x330", ".gif", fileBytes("gif/imagegif_interlaced.gif"), decodeGif);
    registerDecode("gif_solid2_640x400", ".gif", fileBytes("gif/giflib_solid2.gif"), decodeGif);
    registerDxt("dxt1_kueken7_tiled_1024", "dds/gli_kueken7_rgba_dxt1_unorm.dds", CompressionDxt1);
    registerDxt("dxt5_kueken7_tiled_1024", "dds/gli_kueken7_rgba_dxt5_unorm.dds", CompressionDxt5);
    benchmark::RegisterBenchmark("normal_map/512_with_mip_chain", normalMapWithChain)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    bench_support::BestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    // The file benchmarks open their input again in each iteration, so the directory can go only
    // after the run.
    std::filesystem::remove_all(temporaryDirectory());
    return 0;
}
