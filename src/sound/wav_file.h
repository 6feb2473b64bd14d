// Standard PCM WAV files (8/16 bit, mono/stereo) read into and written from WaveData.
#pragma once

#include "sound/wave_bank.h"

#include <stdexcept>
#include <string>

namespace snd {

class WavError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The wave's name is left empty. Messages name the file: "a.wav: 24 bits per sample not supported (8 or 16)".
WaveData readWav(const std::string& path);
WaveData parseWav(const std::uint8_t* data, std::size_t size);
void writeWav(const std::string& path, const WaveData& wave);

} // namespace snd
