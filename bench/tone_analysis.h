// Reading recorded output and measuring where its tones switch, for the benchmarks and the recording test.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace toneanalysis {

// A recording reduced to its first channel, as floats in -1..1.
struct Recording {
    int rate = 0;
    std::vector<float> samples;
};

// Reads a RIFF WAVE file, also WAVE_FORMAT_EXTENSIBLE (16-bit integer or 32-bit float samples); throws
// std::runtime_error with the reason when it cannot.
Recording readWave(const std::string& path);

// One tone of an expected run: its fundamental in hertz (0: silence) and its nominal length.
struct Expected {
    double hz;
    double ms;
};

struct Measured {
    std::vector<double> switches; // sample positions (fractional) of every start and end, size expected + 1
    std::vector<double> lengthsMs;
    double longestGapMs = 0; // the longest stretch of digital silence between the first start and the last end
};

// Finds the run in the recording from sample `from` on: the first start is where the signal first rises
// above the noise floor, and every later switch is placed on the sample that best splits the signal into a
// part periodic at the earlier tone's period and a part periodic at the later one's (least squares over
// `windowMs` on each side), searched within `searchMs` of where the nominal lengths put it.
Measured measureRun(const Recording& rec, const std::vector<Expected>& run, std::size_t from, double searchMs = 35,
                    double windowMs = 5);

// The first sample at or after `from` whose magnitude exceeds `threshold`, or rec.samples.size().
std::size_t firstSound(const Recording& rec, std::size_t from, float threshold = 1e-3f);
// The first sample at or after `from` after which the signal stays below `threshold` for `holdMs`.
std::size_t firstSilence(const Recording& rec, std::size_t from, float threshold = 1e-3f, double holdMs = 5);

struct Summary {
    double median = 0, p99 = 0, max = 0;
};
// Of the absolute values.
Summary summarize(std::vector<double> values);

// A signal made of the given tones with the harmonic amplitudes given, starting at random phases: the
// check of the method.
std::vector<float> synthesize(const std::vector<Expected>& run, int rate, const std::vector<double>& harmonics,
                              std::uint32_t seed, std::size_t leadIn, std::vector<double>& trueSwitches);

} // namespace toneanalysis
