// sources: src/sound/bank_file.cpp
// Fuzz target for the wave bank reader: any bytes give waves or a BankError, never a crash or a huge
// allocation.
#include "sound/bank_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const std::vector<snd::WaveData> waves = snd::readBankBytes(data, size);
        // What was read must pass the writer's own checks and come out byte for byte the same.
        const std::vector<std::uint8_t> again = snd::encodeBank(waves);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
    } catch (const snd::BankError&) {}
    return 0;
}
