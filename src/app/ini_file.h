// Our ini file access: case-insensitive section and key names, every write replacing the file atomically.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace settings {

// The file exists but cannot be read, or a write could not replace it; the message names the file and why.
// After a failed write the file on disk is the one from before that write.
class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One ini file (UTF-8). Nothing is cached: each read looks at the file as it is now, and each write reads it,
// changes one line and puts the whole file back through a temporary file in the same folder that is
// renamed over it, so a crash or a full disk leaves either the old file or the new one, never a part.
class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& path() const { return path_; }
    // A folder of that name does not count as the file.
    bool exists() const;

    // Names match without regard to (ASCII) letter case; values are trimmed. A missing file, section or key
    // gives the default.
    std::string readString(const std::string& section, const std::string& key, const std::string& def) const;
    // A value that is not a decimal number in the 32-bit range gives the default.
    int readInteger(const std::string& section, const std::string& key, int def) const;
    // Any non-zero number is true; booleans are written as 1 and 0.
    bool readBool(const std::string& section, const std::string& key, bool def) const;

    // A new section line keeps the letter case given here; an existing key's line is rewritten with it.
    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeInteger(const std::string& section, const std::string& key, int value);
    void writeBool(const std::string& section, const std::string& key, bool value);

private:
    std::vector<std::string> lines() const;
    void save(const std::vector<std::string>& lines) const;

    std::string path_;
};

} // namespace settings
