// The six-key Braille keyboard: its state, the Braille table with its translation, and the loaders of
// the Braille table and key-name files. Free of Qt so that the file parsers can be fuzzed on their own.
#pragma once

#include "common/key_names.h"

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vkl {
class Runtime;
}

namespace input {

// A table file that cannot be read, or a line of it that cannot be understood. The message names the
// file (and the line, where there is one); it is UTF-8.
class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BraillePrefix {
    std::string name; // begins with "#"
    std::string dots;
};

struct BrailleChar {
    std::string prefix; // empty for a plain character
    std::string character;
    std::string dots;
};

// Entry n (counted from 1) lives at index n - 1; entries 1..prefixCount and 1..charCount are in use.
constexpr std::size_t kMaxPrefixes = 10;
constexpr std::size_t kMaxChars = 255;
struct BrailleTable {
    std::array<BraillePrefix, kMaxPrefixes> prefixes;
    std::array<BrailleChar, 256> chars;
    std::uint8_t prefixCount = 0;
    std::uint8_t charCount = 0;
};

// The keys held down, by virtual-key code, as the application's key events left them.
struct HeldKeys {
    std::array<bool, 256> down{};
    // What each key typed at its latest press, for keytochar.
    std::array<std::string, 256> typed{};
    // The code given to a physical key (by its scan code) at its press, so that its release finds the same code.
    std::unordered_map<std::uint32_t, std::uint16_t> codeOfScan;
};

// What the main window's key handlers call in the window around them.
struct KeyHooks {
    std::function<void()> showvirtualscreen; // Up or Down alone once a program has been started
    std::function<void()> saveAndExit;       // Alt+F4: save the memory image, free the waves, exit(0)
    std::function<void()> savesettings;      // the Braille keyboard command changed brailleKeys
};

// The keyboard's state: the Braille table in use, the Braille mode and the chord being typed, the keys held,
// and what the main window's key handlers remember between a press and its release and call around them.
// The session owns one (app::SessionState::input) and hands it by reference to the key handlers, the key
// filter and tracker, the input dialog and the settings. Two states keep their own chords, prefixes and held keys.
struct InputState {
    BrailleTable braille;
    bool brailleKeys = false;    // the Braille keyboard mode is on
    std::string chord;           // digits of the held dot keys ("1".."123456"), " " or empty
    std::string currentPrefix;   // name of the prefix in force, empty for none
    std::string lastChar;        // the character typed at the latest key press, delivered at a release
    bool programStarted = false; // set by the first Start; Up or Down alone then opens the virtual screen
    HeldKeys held;
    KeyHooks keyHooks;               // set by whoever shows the keys' window (setKeyHooks); none in a fresh state
    vkl::Runtime* runtime = nullptr; // where the typed keys go: the session's runtime (not owned)
};

// Translates a chord through the state's Braille table and updates its currentPrefix.
std::string translatechord(InputState& state, const std::string& chord);

// Both loaders return warnings for lines that did not fit in the tables (UTF-8, to be shown to the
// user) and throw TableError when the file cannot be read or a line is malformed. Entries read before
// an error stay in the tables.
std::vector<std::string> loadbrailletable(const std::string& path, BrailleTable& into);
std::vector<std::string> loadkeynames(const std::string& path, common::KeyNameTable& into);

// The same parsers over text already in memory; `name` is the file name used in messages.
std::vector<std::string> parsebrailletable(std::string_view text, const std::string& name, BrailleTable& into);
std::vector<std::string> parsekeynames(std::string_view text, const std::string& name, common::KeyNameTable& into);

} // namespace input
