// The Braille table and key-name table: their state, the file parsers and the chord translation.
#include "input/braille.h"

#include "localization/cp1250.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <utility>

namespace input {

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

std::string translatechord(InputState& state, const std::string& c) {
    if (c == " ") {
        state.currentPrefix.clear();
        return " ";
    }
    for (std::size_t i = 0; i < state.braille.prefixCount; ++i) {
        if (state.braille.prefixes[i].dots == c) {
            state.currentPrefix = state.braille.prefixes[i].name;
            return {};
        }
    }
    for (std::size_t i = 0; i < state.braille.charCount; ++i) {
        const BrailleChar& e = state.braille.chars[i];
        if (e.dots == c && e.prefix == state.currentPrefix) {
            // The capital sign applies to one character; every other prefix stays until ended.
            if (state.currentPrefix == kCapPrefix) state.currentPrefix.clear();
            return e.character;
        }
    }
    return {};
}

std::vector<std::string> parsebrailletable(std::string_view text, const std::string& name, BrailleTable& into) {
    enum class Section { None, Prefixes, Characters, Prefixed, Other };
    std::vector<std::string> warnings;
    Overflow prefixOverflow, charOverflow;
    Section section = Section::None;
    std::string sectionName;
    into.charCount = 0;
    forEachLine(text, [&](std::string_view line, std::size_t number) {
        if (!line.empty() && line.front() == '[') {
            // The name is the line without its first and last character, untrimmed and case-sensitive.
            sectionName = line.size() >= 2 ? std::string(line.substr(1, line.size() - 2)) : std::string();
            if (sectionName == "prefixes") {
                section = Section::Prefixes;
                into.prefixCount = 0;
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
            if (into.prefixCount >= kMaxPrefixes) return prefixOverflow.add(number);
            {
                auto [entryName, dots] = splitEntry(line);
                into.prefixes[into.prefixCount] = {std::move(entryName), std::move(dots)};
            }
            ++into.prefixCount;
            return;
        case Section::Characters:
        case Section::Prefixed:
            if (line.empty()) return;
            if (into.charCount >= kMaxChars) return charOverflow.add(number);
            {
                auto [character, dots] = splitEntry(line);
                std::string prefix = section == Section::Prefixed ? sectionName : std::string();
                into.chars[into.charCount] = {std::move(prefix), std::move(character), std::move(dots)};
            }
            ++into.charCount;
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

std::vector<std::string> parsekeynames(std::string_view text, const std::string& name, common::KeyNameTable& into) {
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
        into[index] = {static_cast<std::uint8_t>(static_cast<std::uint32_t>(code)), std::string(line.substr(eq + 1))};
        ++index;
    });
    return {};
}

std::vector<std::string> loadbrailletable(const std::string& path, BrailleTable& into) {
    return parsebrailletable(readFile(path), path, into);
}

std::vector<std::string> loadkeynames(const std::string& path, common::KeyNameTable& into) {
    return parsekeynames(readFile(path), path, into);
}

} // namespace input
