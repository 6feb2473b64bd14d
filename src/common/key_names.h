// The key-name table: what speech says for a character, filled from the key-name file by the input library.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace common {

struct EchoKey {
    std::uint8_t code = 0;
    std::string name; // Windows-1250
};
// Filled at start-up from the key-name file; the first entry that lists a code names it.
extern std::array<EchoKey, 256> echokeys;

} // namespace common
