// sources: src/input/braille.cpp src/localization/cp1250.cpp
// Fuzz target: the Braille table parser on arbitrary bytes, then the chord translation over its tables.
#include "input/braille.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    input::InputState state; // a fresh table for every input
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        input::parsebrailletable(text, "fuzz.vbt", state.braille);
    } catch (const input::TableError&) {}
    if (state.braille.prefixCount > input::kMaxPrefixes || state.braille.charCount > input::kMaxChars) __builtin_trap();
    // Every chord text, through whatever prefixes the table defines.
    state.currentPrefix.clear();
    for (unsigned mask = 0; mask < 64; ++mask) {
        std::string chord;
        for (int dot = 0; dot < 6; ++dot)
            if (mask & (1u << dot)) chord += static_cast<char>('1' + dot);
        input::translatechord(state, chord.empty() ? std::string(" ") : chord);
    }
    return 0;
}
