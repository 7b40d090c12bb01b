/*
 * Swaps the first and third byte of each texel in a row, keeping a fourth byte or dropping it.
 * Each public function asks the CPU at run time for SSSE3 and takes the shuffling version if it is
 * there; otherwise, and on other processors, the plain loop does the whole row. The shuffling
 * versions also hand their last texels to the plain loop, so both paths give the same bytes.
 */
#include "image/channel_order.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// out[0] is written before in[0] is read, so the two rows must not share memory; converting in
// place would lose the first byte.
void bgrToRgbPlain(const uint8_t* in, uint8_t* out, size_t texels) {
    for (size_t i = 0; i < texels; ++i, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

void bgraToRgbaPlain(const uint8_t* in, uint8_t* out, size_t texels) {
    for (size_t i = 0; i < texels; ++i, in += 4, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = in[3];
    }
}

void bgrxToRgbPlain(const uint8_t* in, uint8_t* out, size_t texels) {
    for (size_t i = 0; i < texels; ++i, in += 4, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Five texels a step: sixteen bytes in and out, the last of them rewritten by the next step.
__attribute__((target("ssse3"))) void bgrToRgbShuffled(const uint8_t* in, uint8_t* out, size_t texels) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    size_t i = 0;
    // A step advances 15 bytes but loads and stores 16, so a sixth texel must exist to hold the
    // extra byte. With 11 texels, steps run at i = 0 and 5, and the plain loop does the last one.
    for (; i + 6 <= texels; i += 5, in += 15, out += 15)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), order));
    bgrToRgbPlain(in, out, texels - i);
}

__attribute__((target("ssse3"))) void bgraToRgbaShuffled(const uint8_t* in, uint8_t* out, size_t texels) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    size_t i = 0;
    // Four texels fill the register exactly, so nothing spills over and no spare texel is needed.
    for (; i + 4 <= texels; i += 4, in += 16, out += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), order));
    bgraToRgbaPlain(in, out, texels - i);
}

// Four texels a step: sixteen bytes in, twelve out (a sixteen-byte store whose last four
// bytes the next step rewrites, so the final texels go the plain way).
__attribute__((target("ssse3"))) void bgrxToRgbShuffled(const uint8_t* in, uint8_t* out, size_t texels) {
    // An index of -1 has its high bit set, which makes the shuffle write zero there.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    size_t i = 0;
    // With only five texels left, the output has 15 bytes and a 16-byte store would overrun it,
    // hence six.
    for (; i + 6 <= texels; i += 4, in += 16, out += 12)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), order));
    bgrxToRgbPlain(in, out, texels - i);
}
#endif

}  // namespace

void bgrToRgb(const uint8_t* in, uint8_t* out, size_t texels) {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3")) return bgrToRgbShuffled(in, out, texels);
#endif
    bgrToRgbPlain(in, out, texels);
}

void bgraToRgba(const uint8_t* in, uint8_t* out, size_t texels) {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3")) return bgraToRgbaShuffled(in, out, texels);
#endif
    bgraToRgbaPlain(in, out, texels);
}

void bgrxToRgb(const uint8_t* in, uint8_t* out, size_t texels) {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3")) return bgrxToRgbShuffled(in, out, texels);
#endif
    bgrxToRgbPlain(in, out, texels);
}
