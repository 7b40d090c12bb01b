#include "content/music_instruments.h"

#include <cmath>
#include <string>
#include <utility>

#include "content/noise.h"

namespace music {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The playback rate of a sample at tracker C-3 on the PAL machine the format comes from.
constexpr double kDrumRate = 3546895.0 / 214.0;
// Loops of the pads and the lead: long enough for slow beating between detuned voices.
constexpr int kLoop = 8192;
constexpr int kPeak = 118;  // sample peak of the 8-bit output, a little headroom below 127

using Wave = std::vector<double>;

// exp(-1 / (seconds * rate)) to first order: the factor by which an envelope falls per sample.
double decayPerSample(double seconds, double rate) { return 1.0 - 1.0 / (seconds * rate); }

// A rational tanh approximation: gentle saturation that keeps drums punchy without clipping.
double softClip(double x) {
    if (x > 3.0) return 1.0;
    if (x < -3.0) return -1.0;
    return x * (27.0 + x * x) / (27.0 + 9.0 * x * x);
}

class OnePole {
public:
    OnePole(double cutoff, double rate) {
        const double w = 2.0 * kPi * cutoff / rate;
        a_ = w / (1.0 + w);
    }
    double lowPass(double x) { return y_ += a_ * (x - y_); }
    double highPass(double x) { return x - lowPass(x); }

private:
    double a_;
    double y_ = 0;
};

// Scales to the common peak and rounds to 8 bits; pads to an even length as the format needs.
std::vector<int8_t> quantize(const Wave& wave) {
    double peak = 1e-9;
    for (double x : wave) peak = std::max(peak, std::fabs(x));
    std::vector<int8_t> out;
    out.reserve(wave.size() + 1);
    for (double x : wave) out.push_back(static_cast<int8_t>(std::lround(x / peak * kPeak)));
    if (out.size() % 2) out.push_back(0);
    return out;
}

// Lets a one-shot sound end at silence rather than on a cut.
void fadeTail(Wave& wave, double fraction) {
    const size_t length = static_cast<size_t>(wave.size() * fraction);
    for (size_t i = 0; i < length; ++i) wave[wave.size() - 1 - i] *= static_cast<double>(i) / length;
}

module::Sample oneShot(const std::string& name, const Wave& wave, int volume) {
    return {name, quantize(wave), volume, 0, 0};
}

// sin(2 pi m / kLoop) for every m: voices with whole cycle counts index it exactly, so loops
// built from it join without a seam.
Wave loopSineTable() {
    Wave table(kLoop);
    for (int m = 0; m < kLoop; ++m) table[m] = noise::sineTurns(static_cast<double>(m) / kLoop);
    return table;
}

// One voice of a loop: `cycles` periods per loop, harmonic k with amplitude weight(k), each
// harmonic starting at its own phase.
template <class Weight>
void addVoice(Wave& loop, const Wave& table, int cycles, int harmonics, double amplitude, Weight weight,
              noise::Prng& random) {
    for (int k = 1; k <= harmonics && k * cycles < kLoop / 2; ++k) {
        const double a = amplitude * weight(k);
        const auto phase = static_cast<int64_t>(random.next() % kLoop);
        for (int s = 0; s < kLoop; ++s) loop[s] += a * table[(static_cast<int64_t>(k) * cycles * s + phase) % kLoop];
    }
}

// The loop played once with a fade-in before it repeats, so notes start without a click.
module::Sample looped(const std::string& name, const Wave& loop, int attack, int volume) {
    Wave wave(attack + kLoop);
    for (int s = 0; s < attack + kLoop; ++s) {
        const double ramp = s < attack ? static_cast<double>(s) / attack : 1.0;
        wave[s] = loop[s % kLoop] * ramp * ramp * (3.0 - 2.0 * ramp);
    }
    return {name, quantize(wave), volume, static_cast<uint32_t>(attack), static_cast<uint32_t>(kLoop)};
}

// A sine swept from about 176 Hz down to 46 Hz under a fast decay, with a noise click.
Wave kickWave(noise::Prng& random) {
    Wave wave(static_cast<size_t>(0.32 * kDrumRate));
    double pitch = 1.0, amplitude = 1.0, phase = 0.0;
    const double pitchDecay = decayPerSample(0.03, kDrumRate), amplitudeDecay = decayPerSample(0.12, kDrumRate);
    for (size_t i = 0; i < wave.size(); ++i) {
        phase += (46.0 + 130.0 * pitch) / kDrumRate;
        double x = noise::sineTurns(phase) * amplitude;
        if (i < 40) x += 0.4 * random.signedUnit() * (1.0 - i / 40.0);
        wave[i] = softClip(1.6 * x);
        pitch *= pitchDecay;
        amplitude *= amplitudeDecay;
    }
    fadeTail(wave, 0.1);
    return wave;
}

// Band-passed noise and a falling pair of tones.
Wave snareWave(noise::Prng& random) {
    Wave wave(static_cast<size_t>(0.26 * kDrumRate));
    OnePole lowCut(1200, kDrumRate), highCut(7000, kDrumRate);
    double pitch = 1.0, tone = 1.0, hiss = 0.9, phaseA = 0.0, phaseB = 0.0;
    const double pitchDecay = decayPerSample(0.02, kDrumRate);
    const double toneDecay = decayPerSample(0.045, kDrumRate), hissDecay = decayPerSample(0.085, kDrumRate);
    for (double& x : wave) {
        phaseA += (180.0 + 60.0 * pitch) / kDrumRate;
        phaseB += 330.0 / kDrumRate;
        const double body = 0.55 * tone * (noise::sineTurns(phaseA) + 0.5 * noise::sineTurns(phaseB));
        x = softClip(body + hiss * highCut.lowPass(lowCut.highPass(random.signedUnit())) * 1.6);
        pitch *= pitchDecay;
        tone *= toneDecay;
        hiss *= hissDecay;
    }
    fadeTail(wave, 0.15);
    return wave;
}

// High-passed noise over six detuned square waves: the metallic shimmer of a cymbal.
Wave cymbalWave(noise::Prng& random, double seconds, double decaySeconds, double lowCutHz) {
    static constexpr double kMetal[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    Wave wave(static_cast<size_t>(seconds * kDrumRate));
    OnePole cutA(lowCutHz, kDrumRate), cutB(lowCutHz, kDrumRate);
    double phases[6] = {}, amplitude = 1.0;
    const double decay = decayPerSample(decaySeconds, kDrumRate);
    for (double& x : wave) {
        double metal = 0;
        for (int i = 0; i < 6; ++i) {
            phases[i] += kMetal[i] * 2.0 / kDrumRate;
            metal += noise::sineTurns(phases[i]) >= 0 ? 1.0 : -1.0;
        }
        const double raw = 0.6 * random.signedUnit() + 0.4 * metal / 6.0;
        x = cutB.highPass(cutA.highPass(raw)) * amplitude;
        amplitude *= decay;
    }
    fadeTail(wave, 0.2);
    return wave;
}

Wave kickCrashWave(noise::Prng& random) {
    const Wave kick = kickWave(random);
    Wave wave = cymbalWave(random, 1.3, 0.45, 3000);
    for (double& x : wave) x *= 1.2;
    for (size_t i = 0; i < kick.size(); ++i) wave[i] = softClip(wave[i] + kick[i]);
    return wave;
}

// A plucked saw: 64 samples per cycle, each cycle darker and quieter than the one
// before, the last one looped as the sustain.
module::Sample bassSample() {
    constexpr int kCycle = 64, kCycles = 36;
    Wave wave(kCycle * kCycles);
    double brightness = 1.0, level = 1.0;
    for (int c = 0; c < kCycles; ++c) {
        const double cutoff = 2.2 + 14.0 * brightness, amplitude = 0.55 + 0.45 * level;
        for (int s = 0; s < kCycle; ++s) {
            double x = 0.35 * noise::sineTurns(static_cast<double>(s) / kCycle);  // sub weight
            for (int k = 1; k <= 24; ++k) {
                const double q = k / cutoff;
                x += noise::sineTurns(static_cast<double>(k * s % kCycle) / kCycle) / (k * (1.0 + q * q * q * q));
            }
            wave[c * kCycle + s] = amplitude * x;
        }
        brightness *= 0.86;
        level *= 0.8;
    }
    return {"bass", quantize(wave), 46, static_cast<uint32_t>(kCycle * (kCycles - 1)), kCycle};
}

// Three pairs of slightly detuned soft saws (root, third, fifth) and a sub octave; 128 cycles
// of the root per loop, so the root sounds where a 64-sample cycle would.
module::Sample padSample(const std::string& name, const Wave& table, int thirdCycles, uint64_t seed) {
    Wave loop(kLoop, 0.0);
    noise::Prng random(seed);
    auto soft = [](int k) { return 1.0 / (k * (1.0 + (k / 4.0) * (k / 4.0))); };
    // The copies one cycle sharper are quieter, so the beating thickens the chord without
    // pumping it.
    for (auto [detune, level] : {std::pair{0, 1.0}, std::pair{1, 0.6}}) {
        addVoice(loop, table, 128 + detune, 12, level, soft, random);
        addVoice(loop, table, thirdCycles + detune, 12, 0.8 * level, soft, random);
        addVoice(loop, table, 192 + detune, 12, 0.85 * level, soft, random);
    }
    addVoice(loop, table, 64, 3, 0.5, soft, random);
    return looped(name, loop, 1024, 34);
}

// Two detuned pulse-like waves, 256 and 257 cycles per loop: 32 samples per cycle.
module::Sample leadSample(const Wave& table) {
    Wave loop(kLoop, 0.0);
    noise::Prng random(0x1EAD);
    auto pulse = [](int k) { return (k % 2 ? 1.0 : 0.45) / (k * (1.0 + (k / 6.0) * (k / 6.0))); };
    addVoice(loop, table, 256, 15, 1.0, pulse, random);
    addVoice(loop, table, 257, 15, 0.45, pulse, random);
    return looped("lead", loop, 64, 44);
}

// An electric-piano tone: decaying harmonics and a short inharmonic chime, 64 samples per
// cycle, played once.
module::Sample pianoSample() {
    struct Partial {
        double ratio, amplitude, decaySamples;
    };
    static constexpr Partial kPartials[] = {
        {1.0, 1.0, 9000}, {2.0, 0.45, 5000}, {3.0, 0.18, 3000}, {4.0, 0.08, 2000}, {5.43, 0.12, 600}};
    Wave wave(16384, 0.0);
    for (const Partial& p : kPartials) {
        double amplitude = p.amplitude;
        const double decay = 1.0 - 1.0 / p.decaySamples;
        for (size_t s = 0; s < wave.size(); ++s) {
            wave[s] += amplitude * noise::sineTurns(p.ratio * static_cast<double>(s) / 64.0);
            amplitude *= decay;
        }
    }
    for (int s = 0; s < 8; ++s) wave[s] *= s / 8.0;
    fadeTail(wave, 0.05);
    return oneShot("e-piano", wave, 40);
}

}  // namespace

int octaveShift(Instrument instrument) {
    switch (instrument) {
        case Lead: return 2;
        case Bass:
        case PadMinor:
        case PadMajor:
        case Piano: return 1;
        default: return 0;
    }
}

std::vector<module::Sample> synthesizeInstruments() {
    noise::Prng random(0xD2C0);
    const Wave sines = loopSineTable();
    std::vector<module::Sample> samples;
    samples.push_back(oneShot("kick", kickWave(random), 64));
    samples.push_back(oneShot("snare", snareWave(random), 60));
    samples.push_back(oneShot("closed hat", cymbalWave(random, 0.07, 0.015, 6000), 40));
    samples.push_back(oneShot("open hat", cymbalWave(random, 0.42, 0.12, 6000), 40));
    samples.push_back(oneShot("kick + crash", kickCrashWave(random), 64));
    samples.push_back(bassSample());
    samples.push_back(padSample("pad minor", sines, 153, 0x9AD1));  // 153 / 128: a minor third
    samples.push_back(padSample("pad major", sines, 160, 0x9AD2));  // 160 / 128 = 5 / 4
    samples.push_back(leadSample(sines));
    samples.push_back(pianoSample());
    return samples;
}

}  // namespace music
