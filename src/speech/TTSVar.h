// Speech state shared across the system: interface choice, readiness, and the key-name table.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

namespace speech {

extern bool usesapi5;       // the system voice (Speech Dispatcher) is in use
extern bool voiceallowed;   // the user allows the voice; gates the older interface in speak/speakasync
extern bool voiceready;     // an engine is ready
extern bool sapi4speaking;  // the voice engine's audio is playing
extern bool sapi5speaking;  // the system voice is speaking

struct echokeytype {
    std::uint8_t code = 0;
    std::string name; // Windows-1250
};
// The key-name table, filled at start-up from the key-name file; read by speakchar.
extern std::array<echokeytype, 256> echokeys;

// Characters at which a spoken word ends: carriage return, space and comma (set up with the voice dialog).
extern std::set<char> worddelimiters;

} // namespace speech
