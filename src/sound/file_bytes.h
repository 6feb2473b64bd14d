// Reading a whole file for a parser, with the checks that a file a user can break needs.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace snd {

// What readWholeFile found; `detail` carries the system's reason (CannotOpen) or the size (TooLarge).
struct FileBytes {
    enum Problem { None, Folder, CannotOpen, CannotRead, TooLarge } problem = None;
    std::string detail;
    std::vector<std::uint8_t> bytes;
};

// The file's bytes when it is a readable regular file of at most maxBytes; otherwise the problem.
inline FileBytes readWholeFile(const std::string& path, std::uint64_t maxBytes) {
    FileBytes out;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        out.problem = FileBytes::Folder;
        return out;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        out.problem = FileBytes::CannotOpen;
        out.detail = std::strerror(errno);
        return out;
    }
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    if (size < 0) {
        out.problem = FileBytes::CannotRead;
        return out;
    }
    if (static_cast<std::uint64_t>(size) > maxBytes) {
        out.problem = FileBytes::TooLarge;
        out.detail = std::to_string(size);
        return out;
    }
    f.seekg(0);
    out.bytes.resize(static_cast<std::size_t>(size));
    if (size > 0 && !f.read(reinterpret_cast<char*>(out.bytes.data()), size)) out.problem = FileBytes::CannotRead;
    return out;
}

} // namespace snd
