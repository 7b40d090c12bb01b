// Decode throughput of our image readers against stb_image on the same bytes, the DXT
// block decoder against libsquish, and the normal-map conversion with its mip chain.
// Figures are megapixels per second (counter "Mpx/s").

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "image/dxt_decode.h"
#include "image/image_filters.h"
#include "image/image_readers.h"
#include "image/mip_chain.h"
#include "image/png_writer.h"

#if PPL_HAVE_STB
#include <stb/stb_image.h>
#endif
#if PPL_HAVE_SQUISH
#include <squish.h>
#endif

namespace {

constexpr uint32_t Side = 1024;

// A photo-like RGB picture: smooth gradients with a little noise.
std::vector<uint8_t> syntheticPicture(uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    std::mt19937 random(7);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* t = &rgb[(size_t(y) * width + x) * 3];
            const int noise = int(random() % 9) - 4;
            t[0] = uint8_t(std::clamp(int(x * 255 / width) + noise, 0, 255));
            t[1] = uint8_t(std::clamp(int(y * 255 / height) + noise, 0, 255));
            t[2] = uint8_t(std::clamp(int((x ^ y) & 255) / 2 + 64 + noise, 0, 255));
        }
    return rgb;
}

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
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(cinfo.next_scanline) * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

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
            uint32_t run = 1;
            while (x + run < width && run < 128 && !std::memcmp(&t[3 * x], &t[3 * (x + run)], 3)) ++run;
            if (run > 1) {
                out.insert(out.end(), {uint8_t(0x80 | (run - 1)), t[3 * x + 2], t[3 * x + 1], t[3 * x]});
            } else {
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

std::vector<uint8_t> encodeBmp(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height) {
    const uint32_t stride = (width * 3 + 3) & ~3u;
    std::vector<uint8_t> out = {'B', 'M'};
    put32(out, 54 + stride * height);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 24);
    for (int i = 0; i < 6; ++i) put32(out, 0);
    for (uint32_t row = height; row-- > 0;) {
        const uint8_t* t = &rgb[size_t(row) * width * 3];
        for (uint32_t x = 0; x < width; ++x) out.insert(out.end(), {t[3 * x + 2], t[3 * x + 1], t[3 * x]});
        out.resize(out.size() + (stride - width * 3), 0);
    }
    return out;
}

std::vector<uint8_t> fileBytes(const std::string& relative) {
    std::ifstream in(std::string(PPL_TESTDATA_DIR) + "/images/" + relative, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void setRate(benchmark::State& state, uint64_t texels) {
    state.counters["Mpx/s"] = benchmark::Counter(double(texels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Ours and the reference take turns within every iteration, each timed on its own, so
// a machine whose load changes during the run slows both alike. Counters: each side's
// megapixels per second and ours as a multiple of the reference.
void runPair(benchmark::State& state, uint64_t texels, const std::function<void()>& ours,
             const std::function<void()>& reference) {
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, referenceTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        reference();
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        referenceTime += t2 - t1;
    }
    const double megapixels = double(texels) * double(state.iterations()) / 1e6;
    const double oursSeconds = std::chrono::duration<double>(oursTime).count();
    const double referenceSeconds = std::chrono::duration<double>(referenceTime).count();
    state.counters["ours_Mpx/s"] = megapixels / oursSeconds;
    state.counters["ref_Mpx/s"] = megapixels / referenceSeconds;
    state.counters["speedup"] = referenceSeconds / oursSeconds;
}

void registerDecode(const std::string& name, std::vector<uint8_t> bytes,
                    int (*decode)(const uint8_t*, size_t, Image&)) {
    Image probe;
    if (bytes.empty() || decode(bytes.data(), bytes.size(), probe) != ImageOk) {
        std::fprintf(stderr, "bench_image: %s does not decode, skipped\n", name.c_str());
        return;
    }
    const uint64_t texels = uint64_t(probe.width) * probe.height;
    const int components = probe.components;
    auto shared = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
    const auto ours = [shared, decode] {
        Image image;
        decode(shared->data(), shared->size(), image);
        benchmark::DoNotOptimize(image.pixels.data());
    };
#if PPL_HAVE_STB
    benchmark::RegisterBenchmark(("decode/" + name + "/vs_stb_image").c_str(),
                                 [shared, texels, components, ours](benchmark::State& state) {
                                     runPair(state, texels, ours, [&] {
                                         int w, h, n;
                                         unsigned char* out = stbi_load_from_memory(
                                             shared->data(), int(shared->size()), &w, &h, &n, components);
                                         benchmark::DoNotOptimize(out);
                                         stbi_image_free(out);
                                     });
                                 });
#else
    (void)components;
    benchmark::RegisterBenchmark(("decode/" + name + "/ours").c_str(), [ours, texels](benchmark::State& state) {
        for (auto _ : state) ours();
        setRate(state, texels);
    });
#endif
}

// Level 0 of a real DDS file, tiled to 1024 × 1024 blocks' worth.
std::vector<uint8_t> levelBlocks(const std::string& file, uint32_t kind) {
    Image image;
    const std::vector<uint8_t> bytes = fileBytes(file);
    if (decodeDds(bytes.data(), bytes.size(), image) != ImageOk || image.compression() != kind) return {};
    const size_t level = size_t(levelBytes(image.width, image.height, image.components, kind));
    std::vector<uint8_t> blocks;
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
    for (int components : {4, 3}) {
        if (kind != CompressionDxt1 && components == 3) continue;
        auto out = std::make_shared<std::vector<uint8_t>>(texels * 4);
        const auto ours = [blocks, kind, components, out] {
            ByteCursor cursor(blocks->data(), blocks->size());
            decodeDxtLevel(out->data(), cursor, Side, Side, components, kind);
            benchmark::DoNotOptimize(out->data());
        };
        const std::string label = std::string("dxt/") + name + "/ours_rgb" + (components == 4 ? "a" : "");
#if PPL_HAVE_SQUISH
        const int flags = kind == CompressionDxt1 ? squish::kDxt1 : squish::kDxt5;
        benchmark::RegisterBenchmark((label + "_vs_libsquish_rgba").c_str(),
                                     [blocks, flags, texels, ours](benchmark::State& state) {
                                         std::vector<uint8_t> rgba(texels * 4);
                                         runPair(state, texels, ours, [&] {
                                             squish::DecompressImage(rgba.data(), int(Side), int(Side), blocks->data(),
                                                                     flags);
                                             benchmark::DoNotOptimize(rgba.data());
                                         });
                                     });
#else
        benchmark::RegisterBenchmark(label.c_str(), [ours, texels](benchmark::State& state) {
            for (auto _ : state) ours();
            setRate(state, texels);
        });
#endif
    }
}

void normalMapWithChain(benchmark::State& state) {
    constexpr uint32_t side = 512;
    std::vector<uint8_t> heights(side * side);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) heights[y * side + x] = uint8_t((x * x + y * 3) >> 5);
    std::vector<uint8_t> chain(side * side * 3);
    for (auto _ : state) {
        Image image;
        image.width = image.height = side;
        image.components = 1;
        image.levels = 1;
        image.pixels.allocate(heights.size());
        std::memcpy(image.pixels.data(), heights.data(), heights.size());
        convertHeightToNormalMap(image);
        const uint8_t* level = image.pixels.data();
        uint8_t* next = chain.data();
        for (uint32_t w = side, h = side; w > 1 || h > 1; w = nextMipSide(w), h = nextMipSide(h)) {
            downsampleLevel(next, level, w, h, 3, NormalMapFlag);
            level = next;
            next += size_t(nextMipSide(w)) * nextMipSide(h) * 3;
        }
        benchmark::DoNotOptimize(chain.data());
    }
    setRate(state, uint64_t(side) * side);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<uint8_t> picture = syntheticPicture(Side, Side);
    registerDecode("png_synthetic_1024", encodePng(picture, Side, Side), decodePng);
    registerDecode("png_pngsuite_f02n2c08", fileBytes("png/pngsuite/f02n2c08.png"), decodePng);
    registerDecode("jpeg_synthetic_1024", encodeJpeg(picture, Side, Side), decodeJpeg);
    registerDecode("jpeg_testorig", fileBytes("jpeg/ljt_testorig.jpg"), decodeJpeg);
    registerDecode("tga_raw_1024", encodeTga(picture, Side, Side, false), decodeTga);
    registerDecode("tga_rle_1024", encodeTga(picture, Side, Side, true), decodeTga);
    registerDecode("tga_truevision_ctc24", fileBytes("tga/truevision_ctc24.tga"), decodeTga);
    registerDecode("bmp_24_1024", encodeBmp(picture, Side, Side), decodeBmp);
    registerDecode("bmp_pal8", fileBytes("bmp/bmpsuite-g/pal8.bmp"), decodeBmp);
    registerDecode("gif_wedge_640x350", fileBytes("gif/giflib_wedge.gif"), decodeGif);
    registerDecode("gif_interlaced_540x330", fileBytes("gif/imagegif_interlaced.gif"), decodeGif);
    registerDecode("gif_solid2_640x400", fileBytes("gif/giflib_solid2.gif"), decodeGif);
    registerDxt("dxt1_kueken7_tiled_1024", "dds/gli_kueken7_rgba_dxt1_unorm.dds", CompressionDxt1);
    registerDxt("dxt5_kueken7_tiled_1024", "dds/gli_kueken7_rgba_dxt5_unorm.dds", CompressionDxt5);
    benchmark::RegisterBenchmark("normal_map/512_with_mip_chain", normalMapWithChain);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
