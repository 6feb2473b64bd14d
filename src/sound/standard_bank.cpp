// The default wave bank, synthesised at build time so that no audio binary lives in the sources.
#include "sound/standard_bank.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace snd {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kEffectRate = 22050;
constexpr int kToneRate = kToneSamples * 440; // A4 at the wave's own rate

// Relative amplitudes of harmonics 1, 2, 3, ... for each wave selector 0-9; the four channels share them.
constexpr std::array<std::array<double, 16>, 10> kTimbres{{
    {1.0},                                                        // 0 pure
    {1.0, 0.20, 0.08},                                            // 1 flute
    {1.0, 0.0, 0.45, 0.0, 0.25, 0.0, 0.12, 0.0, 0.06},            // 2 clarinet
    {1.0, 0.50, 0.0, 0.25, 0.0, 0.0, 0.0, 0.12},                  // 3 organ: octaves stacked
    {1.0, 0.354, 0.192, 0.125, 0.089, 0.068, 0.054, 0.044},       // 4 warm reed
    {0.5, 1.0, 0.8, 0.35, 0.2, 0.1},                              // 5 oboe
    {1.0, 0.5, 0.333, 0.25, 0.2, 0.167, 0.143, 0.125, 0.111, 0.1, // 6 bright string
     0.091, 0.083},
    {1.0, 0.0, 0.0, 0.40, 0.0, 0.0, 0.0, 0.0, 0.0, 0.15},     // 7 vibraphone
    {1.0, 0.70, 0.45, 0.25, 0.12, 0.06},                      // 8 horn
    {1.0, 0.0, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.25}, // 9 chime
}};

double harmonicSum(const std::array<double, 16>& h, double phase) {
    double v = 0;
    for (std::size_t k = 0; k < h.size(); ++k) v += h[k] * std::sin(2 * kPi * static_cast<double>(k + 1) * phase);
    return v;
}

std::vector<std::uint8_t> pcm16(const std::vector<double>& samples) {
    std::vector<std::uint8_t> out;
    out.reserve(samples.size() * 2);
    for (double s : samples) {
        const long v = std::lround(std::fmax(-1.0, std::fmin(1.0, s)) * 32767);
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return out;
}

WaveData tone(const std::string& name, const std::array<double, 16>& h) {
    // The peak of the continuous curve, not just of the 64 samples: a resampler draws the curve between them.
    double peak = 0;
    constexpr int kFine = 4096;
    for (int i = 0; i < kFine; ++i) peak = std::fmax(peak, std::fabs(harmonicSum(h, double(i) / kFine)));
    std::vector<double> s(kToneSamples);
    for (int i = 0; i < kToneSamples; ++i) s[i] = harmonicSum(h, double(i) / kToneSamples) * kTonePeak / peak;
    return {name, kToneRate, 1, 16, pcm16(s)};
}

// A decaying sine: a tick with a pitch. Starts and ends at zero so it never pops.
double ping(double t, double freq, double decay) { return std::sin(2 * kPi * freq * t) * std::exp(-t / decay); }

template <class F> WaveData effect(const std::string& name, double seconds, double gain, F f) {
    const int n = static_cast<int>(seconds * kEffectRate);
    std::vector<double> s(n);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kEffectRate;
        const double fadeOut = std::fmin(1.0, double(n - 1 - i) / (0.002 * kEffectRate));
        s[i] = gain * f(t) * fadeOut;
    }
    return {name, kEffectRate, 1, 16, pcm16(s)};
}

} // namespace

std::vector<WaveData> makeStandardBank() {
    std::vector<WaveData> bank;
    for (int channel = 1; channel <= 4; ++channel)
        for (int w = 0; w <= 9; ++w)
            bank.push_back(tone("snd" + std::to_string(channel) + std::to_string(w), kTimbres[w]));

    bank.push_back(effect("beep", 0.13, 0.5, [](double t) {
        const double attack = std::fmin(1.0, t / 0.005);
        const double release = std::fmin(1.0, (0.13 - t) / 0.02);
        return attack * release * (0.8 * std::sin(2 * kPi * 1000 * t) + 0.2 * std::sin(2 * kPi * 2000 * t));
    }));
    // Typing tick of the input dialog: short and high.
    bank.push_back(effect("click2", 0.008, 0.5, [](double t) { return ping(t, 3200, 0.0015); }));
    // The ticking while a key is awaited: a soft wood block.
    bank.push_back(
        effect("click6", 0.02, 0.45, [](double t) { return 0.8 * ping(t, 1200, 0.004) + 0.2 * ping(t, 2650, 0.002); }));
    // Virtual screen: a low thump.
    bank.push_back(effect("click16", 0.015, 0.55, [](double t) { return ping(t, 520, 0.005); }));
    // A double tick.
    bank.push_back(effect("click19", 0.03, 0.45, [](double t) {
        return ping(t, 2400, 0.002) + (t >= 0.015 ? ping(t - 0.015, 2400, 0.002) : 0.0);
    }));
    return bank;
}

} // namespace snd
