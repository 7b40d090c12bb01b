#pragma once
// What SDL's disk audio driver wrote (headerless 16-bit stereo), and the search for a
// module's own decoding in it: the music tests compare the two.

#include <libopenmpt/libopenmpt.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace disk_audio {

inline std::vector<int16_t> readSamples(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// How many samples the device has written from its first sound on (a module may open with
// silence, and a device writes silence until the music plays).
inline size_t samplesFromFirstSound(const std::vector<int16_t>& written) {
    size_t first = 0;
    while (first < written.size() && written[first] == 0) ++first;
    return written.size() - first;
}

// The module's first frames as libopenmpt renders them on its own, looping.
inline std::vector<int16_t> moduleOpening(const std::string& moduleFile, int sampleRate, size_t frames) {
    std::ifstream in(moduleFile, std::ios::binary);
    openmpt::module module(in);
    module.set_repeat_count(-1);
    std::vector<int16_t> samples(frames * 2);
    size_t done = 0;
    while (done < frames) {
        const size_t got = module.read_interleaved_stereo(sampleRate, frames - done, &samples[2 * done]);
        if (got == 0) break;
        done += got;
    }
    return samples;
}

// Where opening stands in what the device wrote, or -1. A device writes silence until the
// music plays, so it is looked for around the first sound; libopenmpt's dither may change
// the lowest bit or two of each sample.
inline long findOpening(const std::vector<int16_t>& written, const std::vector<int16_t>& opening) {
    size_t first = 0;
    while (first < written.size() && written[first] == 0) ++first;
    for (size_t start = first > 64 ? (first - 64) & ~size_t(1) : 0; start <= first; start += 2) {
        if (start + opening.size() > written.size()) break;
        bool same = true;
        for (size_t i = 0; i < opening.size() && same; ++i) same = std::abs(opening[i] - written[start + i]) <= 2;
        if (same) return long(start);
    }
    return -1;
}

}  // namespace disk_audio
