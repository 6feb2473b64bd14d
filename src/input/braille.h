// The six-key Braille keyboard: chord state, the Braille table with its translation, and the loaders of
// the Braille table and key-name files. Free of Qt so that the file parsers can be fuzzed on their own.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace input {

// A table file that cannot be read, or a line of it that cannot be understood. The message names the
// file (and the line, where there is one); it is UTF-8.
class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

extern bool braillekeys;          // the Braille keyboard mode is on
extern std::string chord;         // digits of the held dot keys ("1".."123456"), " " or empty
extern std::string currentprefix; // name of the prefix in force, empty for none

struct BraillePrefix {
    std::string name; // begins with "#"
    std::string dots;
};

struct BrailleChar {
    std::string prefix; // empty for a plain character
    std::string character;
    std::string dots;
};

// Entry n (counted from 1) lives at index n - 1; entries 1..prefixcount and 1..charcount are in use.
constexpr std::size_t kMaxPrefixes = 10;
constexpr std::size_t kMaxChars = 255;
extern std::array<BraillePrefix, kMaxPrefixes> brlprefixes;
extern std::array<BrailleChar, 256> brlchars;
extern std::uint8_t prefixcount;
extern std::uint8_t charcount;

// Translates a chord through the Braille table and updates currentprefix.
std::string translatechord(const std::string& chord);

// Both loaders return warnings for lines that did not fit in the tables (UTF-8, to be shown to the
// user) and throw TableError when the file cannot be read or a line is malformed. Entries read before
// an error stay in the tables.
std::vector<std::string> loadbrailletable(const std::string& path = "czech.vbt");
std::vector<std::string> loadkeynames(const std::string& path);

// The same parsers over text already in memory; `name` is the file name used in messages.
std::vector<std::string> parsebrailletable(std::string_view text, const std::string& name);
std::vector<std::string> parsekeynames(std::string_view text, const std::string& name);

} // namespace input
