// The default wave bank, synthesised: the tone waves snd11..snd49, "beep" and the four clicks.
#pragma once

#include "sound/wave_bank.h"

#include <vector>

namespace snd {

// Samples in one tone wave: one period, so a playback rate of t x 64 sounds at t hertz.
constexpr int kToneSamples = 64;
// A tone's peak, also between its samples, stays below a quarter of full scale: four tones never clip.
constexpr double kTonePeak = 0.245;

std::vector<WaveData> makeStandardBank();

} // namespace snd
