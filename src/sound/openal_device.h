// The sound device on OpenAL Soft: named waves with loop, rate and volume, and the speech audio stream.
#pragma once

#include "sound/wavebank.h"

#include <memory>

namespace snd {

// Opens the default output (OpenAL Soft picks it; ALSOFT_DRIVERS=null gives a silent one without a sound
// card). Throws std::runtime_error when no output can be opened. Wave lists and streams created from the
// device keep the output open after the device object itself is freed.
std::unique_ptr<SoundDevice> openDefaultDevice();

// Frequencies outside this range are clamped; it covers every rate the runtime asks for (128 to 262144).
constexpr int kMinFrequency = 64;
constexpr int kMaxFrequency = 1 << 20;

// The resampled copy chosen for a playback rate: its length is the wave's times 2^octave, and it is played
// with a resampling step in (0.5, 1] of the output rate, far from OpenAL's pitch limit and at full precision.
struct OctaveChoice {
    int octave;
    double step;
};
OctaveChoice chooseOctave(int samplesPerSecond, int outputRate);

// Band-limited resampling of interleaved samples by 2^octave; `periodic` treats the wave as one loop cycle.
std::vector<float> resampleOctave(const std::vector<float>& frames, int channels, int octave, bool periodic);

// How many copies of a wave of this device are sounding now (0 for a wave of another kind of list).
int soundingCopies(Wave& wave);

// Gain for a volume in hundredths of a decibel: 10^(v/2000), and exactly 0 at -10000.
float gainFor(int hundredthsOfDb);

} // namespace snd
