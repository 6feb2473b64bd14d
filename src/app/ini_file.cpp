// Our ini file access: parsing, case-insensitive look-up and the atomic rewrite of the whole file.
#include "app/ini_file.h"

#include "app/whole_file.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace settings {

namespace {

std::string describe(const std::string& what, const std::string& path, const std::string& reason) {
    return what + " " + app::absolutepath(path) + ": " + reason;
}

// Tests plain ASCII blanks, independent of the locale, so bytes of multi-byte UTF-8 characters are
// never trimmed away.
bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string trimmed(const std::string& s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && space(s[begin])) ++begin;
    while (end > begin && space(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

// The name of a section line "[name]", or nothing for any other line.
std::optional<std::string> sectionName(const std::string& line) {
    // "[ Main ] x" gives "Main": blanks inside the brackets go, and so does whatever follows the
    // first ']'. "[Main" without a closing bracket is no section line.
    const std::string t = trimmed(line);
    if (t.empty() || t[0] != '[') return std::nullopt;
    const std::size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    return trimmed(t.substr(1, close - 1));
}

bool isComment(const std::string& line) {
    const std::string t = trimmed(line);
    return !t.empty() && (t[0] == ';' || t[0] == '#');
}

// The key of a "key=value" line, or nothing.
std::optional<std::string> keyName(const std::string& line) {
    // Comments and section lines are ruled out first, so neither ";rate=5" nor "[a=b]" passes for
    // a key.
    if (isComment(line) || sectionName(line)) return std::nullopt;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return trimmed(line.substr(0, eq));
}

// Folds A to Z only; bytes of UTF-8 letters outside ASCII must match exactly.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Where a section's lines are: its header line and one past its last line. The first of equal names wins.
struct Span {
    // A header of -1 means the section is absent; callers test it before they use the span.
    std::ptrdiff_t header = -1;
    std::ptrdiff_t end = -1;
};

// Finds the wanted header, then runs on to the next section line of any name. For "[A]", "x=1",
// "", "[B]" the span of "a" has header 0 and end 3, so the blank line still belongs to it.
Span findSection(const std::vector<std::string>& lines, const std::string& section) {
    Span s;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (!name) continue;
        if (s.header >= 0) {
            s.end = static_cast<std::ptrdiff_t>(i);
            return s;
        }
        if (same(*name, section)) s.header = static_cast<std::ptrdiff_t>(i);
    }
    // The last section has no header after it and ends with the file.
    if (s.header >= 0) s.end = static_cast<std::ptrdiff_t>(lines.size());
    return s;
}

std::ptrdiff_t findKey(const std::vector<std::string>& lines, const Span& s, const std::string& key) {
    // Starts below the header and returns the first match, so of duplicate keys the upper one is
    // both read and rewritten.
    for (std::ptrdiff_t i = s.header + 1; i < s.end; ++i) {
        const auto k = keyName(lines[static_cast<std::size_t>(i)]);
        if (k && same(*k, key)) return i;
    }
    return -1;
}

} // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

bool IniFile::exists() const { return app::isfile(path_); }

std::vector<std::string> IniFile::lines() const {
    // A missing file counts as empty: reads then give their defaults, and the first write creates
    // the file's content from nothing.
    if (!exists()) return {};
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw IniError(describe("Cannot read the settings file", path_, std::strerror(errno)));
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any byte came; it is simply tried again.
            if (errno == EINTR) continue;
            // Kept before close(), which may change errno.
            const int error = errno;
            ::close(fd);
            throw IniError(describe("Cannot read the settings file", path_, std::strerror(error)));
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::vector<std::string> result;
    std::size_t start = 0;
    // Splits at '\n' and drops one '\r' before it, so "a=1\r\nb=2\n" gives "a=1" and "b=2". A
    // final line break adds no empty line, because start then equals the size.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.push_back(std::move(line));
        start = end + 1;
    }
    return result;
}

void IniFile::save(const std::vector<std::string>& lines) const {
    std::string bytes;
    // Each line gets '\n', the last one too, so a file with "\r\n" endings has plain '\n' after
    // its first write.
    for (const std::string& l : lines) bytes += l + '\n';
    if (const std::string reason = app::replacefile(path_, bytes); !reason.empty())
        throw IniError(describe("Cannot write the settings file", path_, reason));
}

std::string IniFile::readString(const std::string& section, const std::string& key, const std::string& def) const {
    const std::vector<std::string> l = lines();
    const Span s = findSection(l, section);
    if (s.header < 0) return def;
    const std::ptrdiff_t i = findKey(l, s, key);
    if (i < 0) return def;
    const std::string& line = l[static_cast<std::size_t>(i)];
    // Cuts at the first '=', which findKey guarantees is there: "k=a=b" gives "a=b". A key with
    // nothing after the '=' gives an empty text, not the default.
    return trimmed(line.substr(line.find('=') + 1));
}

int IniFile::readInteger(const std::string& section, const std::string& key, int def) const {
    // With an empty default, a missing key and an empty value both end as begin == end below and
    // give def.
    const std::string text = readString(section, key, std::string());
    // As a number is written: an optional sign, then digits only.
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes a minus sign but no plus sign, so the plus is skipped here.
    if (begin != end && *begin == '+') ++begin;
    int v = 0;
    const auto [at, error] = std::from_chars(begin, end, v, 10);
    // The whole text must be consumed: "12px" stops at 'p' and gives def, and "3000000000" gives
    // def through the out-of-range error.
    return error == std::errc() && at == end && begin != end ? v : def;
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool def) const {
    // The default travels as 1 or 0, so a word such as "yes", which is no number, gives def and
    // not true.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    // A line break inside a value would split it into lines of its own and change the file's structure.
    std::string v = value;
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    const std::string line = key + "=" + v;

    std::vector<std::string> l = lines();
    const Span s = findSection(l, section);
    if (s.header < 0) {
        // Sets the new section off with a blank line, unless the file is empty or already ends
        // with one.
        if (!l.empty() && !trimmed(l.back()).empty()) l.emplace_back();
        l.push_back("[" + section + "]");
        l.push_back(line);
    } else if (const std::ptrdiff_t i = findKey(l, s, key); i >= 0) {
        // The whole line is replaced, so blanks around the old '=' are lost; the other lines keep
        // their text and order.
        l[static_cast<std::size_t>(i)] = line;
    } else {
        // After the section's last non-blank line, so the blank line before the next section stays.
        std::ptrdiff_t at = s.end;
        while (at > s.header + 1 && trimmed(l[static_cast<std::size_t>(at - 1)]).empty()) --at;
        // With "[A]", "x=1", "", "[B]" the position goes from 3 back to 2, between "x=1" and the
        // blank line. In a section without keys it stops right below the header.
        l.insert(l.begin() + at, line);
    }
    save(l);
}

void IniFile::writeInteger(const std::string& section, const std::string& key, int value) {
    // Decimal digits with a minus sign when negative, the form readInteger accepts.
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(const std::string& section, const std::string& key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

} // namespace settings
