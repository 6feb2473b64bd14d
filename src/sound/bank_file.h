// The sounds.dat wave bank file: reading it defensively and writing it atomically.
#pragma once

#include "sound/wave_bank.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace snd {

// A bank that cannot be read or written; the message says which file and what is wrong with it.
class BankError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Limits that keep a broken or hostile file from causing a huge allocation.
constexpr std::uint32_t kBankMaxWaves = 4096;
constexpr std::uint32_t kBankMaxWaveBytes = 64u << 20;
constexpr std::uint64_t kBankMaxFileBytes = 512ull << 20;
constexpr std::size_t kBankMaxNameLength = 64;
constexpr int kBankMinRate = 100;
constexpr int kBankMaxRate = 1000000;

// Messages name the file: "FILE: wave 3 (snd14) runs past the end of the file".
std::vector<WaveData> readBank(const std::string& path);
// Messages without a file name: "not a wave bank (wrong magic)".
std::vector<WaveData> readBankBytes(const std::uint8_t* data, std::size_t size);

std::vector<std::uint8_t> encodeBank(const std::vector<WaveData>& waves);
// Writes a temporary file beside the target and renames it into place, so no half-written bank is ever seen.
void writeBank(const std::string& path, const std::vector<WaveData>& waves);

// A name a bank may hold: 1 to 64 characters, letters, digits, '_', '-', '.'; throws BankError otherwise.
void checkWaveName(const std::string& name);
// The shape of one wave (rate, channels, bits, whole sample frames); throws BankError naming the wave.
void checkWave(const WaveData& wave);

} // namespace snd
