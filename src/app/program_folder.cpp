// Direct mode's files: read as the Start command reads a program, written whole.
#include "app/program_folder.h"

#include "app/program_file.h"
#include "app/whole_file.h"

#include <algorithm>
#include <filesystem>

namespace app {

namespace fs = std::filesystem;

namespace {

// Only the ASCII letters A to Z change, whatever the locale; every other byte stays as it is, so
// accented letters still differ by case.
std::string lowered(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

// An empty folder is resolved once, here: a later change of the working folder does not move it.
DiskFolder::DiskFolder(std::string folder)
    : folder_(folder.empty() ? fs::current_path().string() : std::move(folder)) {}

// An absolute name replaces the folder, as the path operator / works.
std::string DiskFolder::path(const std::string& name) const { return (fs::path(folder_) / name).string(); }

std::optional<std::string> DiskFolder::read(const std::string& name) { return readprogramfile(path(name)); }

std::string DiskFolder::write(const std::string& name, const std::string& bytes) {
    return replacefile(path(name), bytes);
}

std::vector<std::string> DiskFolder::programs() {
    std::vector<std::string> out;
    std::error_code error;
    // With the error code given, a folder that cannot be opened yields an empty list instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code kind;
        // The size test keeps substr in range and leaves out a bare ".bas"; "A.BAS", five
        // characters, passes.
        if (name.size() > 4 && lowered(name.substr(name.size() - 4)) == ".bas" && !entry.is_directory(kind))
            out.push_back(name);
    }
    // By name, regardless of letter case, as a listing is read.
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        const std::string la = lowered(a), lb = lowered(b);
        // Names differing only in case, such as "Game.bas" and "game.bas", fall back to byte
        // order, so the result does not depend on the folder's own order.
        return la != lb ? la < lb : a < b;
    });
    return out;
}

} // namespace app
