// sources: src/input/brailletable.cpp src/localization/cp1250.cpp
// Fuzz target: the Braille table parser on arbitrary bytes, then the chord translation over its tables.
#include "speech/TTSVar.h"
#include "input/braille.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The key-name table is defined with the speech engines, which need Qt; the parsers need only the array.
std::array<speech::echokeytype, 256> speech::echokeys{};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        input::parsebrailletable(text, "fuzz.vbt");
    } catch (const input::TableError&) {}
    if (input::prefixcount > input::kMaxPrefixes || input::charcount > input::kMaxChars) __builtin_trap();
    // Every chord text, through whatever prefixes the table defines.
    input::currentprefix.clear();
    for (unsigned mask = 0; mask < 64; ++mask) {
        std::string chord;
        for (int dot = 0; dot < 6; ++dot)
            if (mask & (1u << dot)) chord += static_cast<char>('1' + dot);
        input::translatechord(chord.empty() ? std::string(" ") : chord);
    }
    return 0;
}
