// sources: src/input/braille.cpp src/localization/cp1250.cpp
// Fuzz target: the key-name file parser on arbitrary bytes.
#include "input/braille.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    common::KeyNameTable names{};
    try {
        input::parsekeynames(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.vkt", names);
    } catch (const input::TableError&) {}
    return 0;
}
