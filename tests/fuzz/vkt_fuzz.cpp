// sources: src/input/brailletable.cpp src/localization/cp1250.cpp
// Fuzz target: the key-name file parser on arbitrary bytes.
#include "speech/TTSVar.h"
#include "input/braille.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The key-name table is defined with the speech engines, which need Qt; the parsers need only the array.
std::array<speech::echokeytype, 256> speech::echokeys{};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        input::parsekeynames(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.vkt");
    } catch (const input::TableError&) {}
    return 0;
}
