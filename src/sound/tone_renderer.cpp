// The tone renderer and the resampling it relies on.
#include "sound/tone_renderer.h"

#include <algorithm>
#include <cmath>

namespace snd {
namespace {

// Prepares waves for playback at any rate and mixes them into numbered output samples.
// chooseOctave splits a rate into a power of two and a small remaining step, and resampleOctave
// makes the copy for that power. ToneRenderer keeps voices with a start, an end and a starting
// phase, and computes each sample from these alone. Voices that are forgotten leave their end
// phase in tails_, so add can still join a following tone to them.
constexpr double kPi = 3.14159265358979323846;
constexpr int kSilence = -10000;

// Window over -1 to 1: it is 1 in the middle and falls to 0 at both edges, so the filter ends
// without a jump.
double blackman(double u) { return 0.42 + 0.5 * std::cos(kPi * u) + 0.08 * std::cos(2 * kPi * u); }

double sinc(double x) { return x == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x); }

} // namespace

// At an output of 48000, a rate of 262144 gives a step of 5.46, halved three times to 0.683 with
// octave -3; 8192 gives 0.171, doubled twice to 0.683 with octave 2.
OctaveChoice chooseOctave(int samplesPerSecond, int outputRate) {
    const double rate = std::max(samplesPerSecond, 1);
    int octave = 0;
    double step = rate / outputRate;
    while (step > 1.0) {
        step /= 2;
        --octave;
    }
    while (step * 2 <= 1.0) {
        step *= 2;
        ++octave;
    }
    return {octave, step};
}

float gainFor(int hundredthsOfDb) {
    if (hundredthsOfDb <= kSilence) return 0.f;
    // Volumes above 0 count as 0, so the gain never exceeds 1; -2000 gives 0.1.
    return static_cast<float>(std::pow(10.0, std::min(hundredthsOfDb, 0) / 2000.0));
}

std::vector<float> resampleOctave(const std::vector<float>& frames, int channels, int octave, bool periodic) {
    if (octave == 0 || frames.empty()) return frames;
    constexpr double kHalfTaps = 16;
    const std::size_t ch = static_cast<std::size_t>(channels);
    const long n = static_cast<long>(frames.size() / ch);
    const double ratio = std::ldexp(1.0, octave);
    // A very short wave still keeps one frame when shrunk.
    const long m = std::max(1L, std::lround(static_cast<double>(n) * ratio));
    // Shrinking lowers the cut-off to the new Nyquist frequency so nothing folds back.
    const double cutoff = std::min(1.0, ratio);
    // A lower cut-off needs a longer filter: at octave -1 it reaches 32 input frames to each side
    // instead of 16.
    const double halfWidth = kHalfTaps / cutoff;
    std::vector<float> out(static_cast<std::size_t>(m) * ch);
    for (long j = 0; j < m; ++j) {
        const double x = static_cast<double>(j) / ratio;
        const long lo = static_cast<long>(std::ceil(x - halfWidth));
        const long hi = static_cast<long>(std::floor(x + halfWidth));
        for (long i = lo; i <= hi; ++i) {
            long idx = i;
            if (periodic) {
                // The remainder of a negative index is negative in C++, hence the second step:
                // with n = 64, frame -3 becomes 61.
                idx = ((i % n) + n) % n;
            } else if (i < 0 || i >= n) {
                continue;
            }
            const double t = x - static_cast<double>(i);
            // The factor cutoff makes up for the longer filter summing more frames, so the level
            // stays the same.
            const double weight = cutoff * sinc(cutoff * t) * blackman(t / halfWidth);
            if (weight == 0) continue;
            for (std::size_t c = 0; c < ch; ++c)
                out[static_cast<std::size_t>(j) * ch + c] +=
                    static_cast<float>(weight * frames[static_cast<std::size_t>(idx) * ch + c]);
        }
    }
    return out;
}

std::uint64_t ToneRenderer::add(const std::vector<Place>& places, std::int64_t start, std::int64_t end) {
    const std::uint64_t tone = next_++;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& p = places[i];
        Voice v{tone, static_cast<int>(i), p, start, end, 0.0, 0.0};
        // A rate of 28160 with a period of 64 is 440 cycles a second, or about 0.00917 cycles a
        // sample at 48000.
        if (p.cycle && p.cycle->period > 0) v.cyclesPerSample = p.hz / (p.cycle->period * rate_);
        for (const Tail& t : tails_)
            if (t.wave == p.wave && t.end == start) v.phase0 = t.phase;
        // Live voices are searched after the tails and override them. Places of the same tone are
        // left out, as they start together and do not follow each other.
        for (const Voice& before : voices_)
            if (before.p.wave == p.wave && before.end == start && before.tone != tone) v.phase0 = phaseAtEnd(before);
        voices_.push_back(std::move(v));
    }
    return tone;
}

double ToneRenderer::phaseAtEnd(const Voice& v) {
    const double phase = v.phase0 + static_cast<double>(v.end - v.start) * v.cyclesPerSample;
    // Only the fraction matters, as the cycle repeats.
    return phase - std::floor(phase);
}

void ToneRenderer::remember(const Voice& v) {
    const double phase = phaseAtEnd(v);
    for (Tail& t : tails_) {
        if (t.wave != v.p.wave) continue;
        // One tail is kept per wave, the one that ends last, so the list grows with the number of
        // waves and not of tones.
        if (v.end >= t.end) t = {v.p.wave, v.end, phase};
        return;
    }
    tails_.push_back({v.p.wave, v.end, phase});
}

void ToneRenderer::cut(std::uint64_t tone, int place, std::int64_t at) {
    // A cut before the start leaves an empty voice, which render skips. Moving the end also moves
    // the phase that a tone starting there takes up.
    for (Voice& v : voices_)
        if (v.tone == tone && (place < 0 || v.place == place) && at < v.end) v.end = std::max(at, v.start);
}

void ToneRenderer::render(std::int64_t from, float* out, std::size_t count) const {
    const std::int64_t to = from + static_cast<std::int64_t>(count);
    for (const Voice& v : voices_) {
        const std::int64_t a = std::max(from, v.start), b = std::min(to, v.end);
        if (a >= b || !v.p.cycle || v.p.cycle->samples.empty()) continue;
        const std::vector<float>& c = v.p.cycle->samples;
        const auto m = static_cast<std::int64_t>(c.size());
        for (std::int64_t s = a; s < b; ++s) {
            // The phase is computed from the sample number and not summed step by step, so
            // rounding errors do not build up and a repeated render gives the same values.
            double x = v.phase0 + static_cast<double>(s - v.start) * v.cyclesPerSample;
            x -= std::floor(x);
            const double pos = x * static_cast<double>(m);
            const auto i = static_cast<std::int64_t>(pos);
            const float t = static_cast<float>(pos - static_cast<double>(i));
            // Neighbours wrap around the cycle: before sample 0 comes the last one, so the loop
            // has no seam.
            auto at = [&](std::int64_t k) { return c[static_cast<std::size_t>(((k % m) + m) % m)]; };
            const float y0 = at(i - 1), y1 = at(i), y2 = at(i + 1), y3 = at(i + 2);
            // Catmull-Rom between y1 and y2: the cycle is band-limited and read with a step of at most one.
            const float value =
                y1 + 0.5f * t * (y2 - y0 + t * (2 * y0 - 5 * y1 + 4 * y2 - y3 + t * (3 * (y1 - y2) + y3 - y0)));
            out[s - from] += v.p.gain * value;
        }
    }
}

std::int64_t ToneRenderer::scheduledEnd() const {
    std::int64_t end = 0;
    for (const Voice& v : voices_) end = std::max(end, v.end);
    return end;
}

void ToneRenderer::forget(std::int64_t before) {
    auto gone = std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) {
        if (v.end >= before) return false;
        // The phase must be stored before the voice is removed. A voice ending exactly at `before`
        // stays.
        remember(v);
        return true;
    });
    voices_.erase(gone, voices_.end());
}

} // namespace snd
