// The Braille table and key-name table: their state, the file parsers and the chord translation.
#include "input/braille.h"

#include "common/key_names.h"
#include "localization/cp1250.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace input {

bool braillekeys = false;
std::string chord;
std::string currentprefix;
std::array<BraillePrefix, kMaxPrefixes> brlprefixes;
std::array<BrailleChar, 256> brlchars;
std::uint8_t prefixcount = 0;
std::uint8_t charcount = 0;

namespace {

const std::string kCapPrefix = "#cap";

// Calls f(line, number) for each line; a trailing carriage return is not part of the line, so files
// with either line end read alike. A final line feed does not start another line.
template <typename F> void forEachLine(std::string_view text, F&& f) {
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        f(line, ++number);
        start = next;
    }
}

// Text before the first "=" and after it; a line without "=" is both.
std::pair<std::string, std::string> splitEntry(std::string_view line) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {std::string(line), std::string(line)};
    return {std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))};
}

std::string at(const std::string& name, std::size_t line) { return name + ": line " + std::to_string(line) + ": "; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TableError(path + ": cannot be opened (" + std::strerror(errno) + ")");
    std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw TableError(path + ": cannot be read");
    return data;
}

// Lines that found the table full: counted, and reported once from the first of them.
struct Overflow {
    std::size_t firstLine = 0;
    std::size_t count = 0;
    void add(std::size_t line) {
        if (count++ == 0) firstLine = line;
    }
    void report(std::vector<std::string>& out, const std::string& name, std::size_t room, const char* what) const {
        if (count == 0) return;
        out.push_back(at(name, firstLine) + "the table has room for " + std::to_string(room) + " " + what + "; " +
                      std::to_string(count) + (count == 1 ? " line" : " lines") + " from here on ignored");
    }
};

// A decimal integer with optional leading blanks and sign, and nothing after it.
bool parseCode(std::string_view s, std::int32_t& out) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size()) return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        if (v > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min()) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

} // namespace

std::string translatechord(const std::string& c) {
    if (c == " ") {
        currentprefix.clear();
        return " ";
    }
    for (std::size_t i = 0; i < prefixcount; ++i) {
        if (brlprefixes[i].dots == c) {
            currentprefix = brlprefixes[i].name;
            return {};
        }
    }
    for (std::size_t i = 0; i < charcount; ++i) {
        const BrailleChar& e = brlchars[i];
        if (e.dots == c && e.prefix == currentprefix) {
            // The capital sign applies to one character; every other prefix stays until ended.
            if (currentprefix == kCapPrefix) currentprefix.clear();
            return e.character;
        }
    }
    return {};
}

std::vector<std::string> parsebrailletable(std::string_view text, const std::string& name) {
    enum class Section { None, Prefixes, Characters, Prefixed, Other };
    std::vector<std::string> warnings;
    Overflow prefixOverflow, charOverflow;
    Section section = Section::None;
    std::string sectionName;
    charcount = 0;
    forEachLine(text, [&](std::string_view line, std::size_t number) {
        if (!line.empty() && line.front() == '[') {
            // The name is the line without its first and last character, untrimmed and case-sensitive.
            sectionName = line.size() >= 2 ? std::string(line.substr(1, line.size() - 2)) : std::string();
            if (sectionName == "prefixes") {
                section = Section::Prefixes;
                prefixcount = 0;
            } else if (sectionName == "characters") {
                section = Section::Characters;
            } else if (!sectionName.empty() && sectionName.front() == '#') {
                section = Section::Prefixed;
            } else {
                section = Section::Other;
            }
            return;
        }
        switch (section) {
        case Section::Prefixes:
            if (line.empty() || line.front() != '#') return;
            if (prefixcount >= kMaxPrefixes) return prefixOverflow.add(number);
            {
                auto [entryName, dots] = splitEntry(line);
                brlprefixes[prefixcount] = {std::move(entryName), std::move(dots)};
            }
            ++prefixcount;
            return;
        case Section::Characters:
        case Section::Prefixed:
            if (line.empty()) return;
            if (charcount >= kMaxChars) return charOverflow.add(number);
            {
                auto [character, dots] = splitEntry(line);
                std::string prefix = section == Section::Prefixed ? sectionName : std::string();
                brlchars[charcount] = {std::move(prefix), std::move(character), std::move(dots)};
            }
            ++charcount;
            return;
        case Section::None:
        case Section::Other:
            return;
        }
    });
    prefixOverflow.report(warnings, name, kMaxPrefixes, "prefixes");
    charOverflow.report(warnings, name, kMaxChars, "characters");
    return warnings;
}

std::vector<std::string> parsekeynames(std::string_view text, const std::string& name) {
    std::uint8_t index = 0; // wraps: a 257th entry overwrites entry 0
    forEachLine(text, [&](std::string_view line, std::size_t number) {
        if (line.empty()) return;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            throw TableError(at(name, number) + "no \"=\" after the key code in \"" + loc::fromCp1250(line) + "\"");
        std::int32_t code = 0;
        if (!parseCode(line.substr(0, eq), code))
            throw TableError(at(name, number) + "\"" + loc::fromCp1250(line.substr(0, eq)) +
                             "\" is not a valid integer key code");
        common::echokeys[index] = {static_cast<std::uint8_t>(static_cast<std::uint32_t>(code)),
                                   std::string(line.substr(eq + 1))};
        ++index;
    });
    return {};
}

std::vector<std::string> loadbrailletable(const std::string& path) { return parsebrailletable(readFile(path), path); }

std::vector<std::string> loadkeynames(const std::string& path) { return parsekeynames(readFile(path), path); }

} // namespace input
