// Writing a whole file so that a failure never leaves half of it: the settings, the memory image, a program.
#pragma once

#include <string>

namespace app {

// Writes the bytes to a new file beside the path and renames it into place; the file that was there stays
// whole when anything fails. Empty when written, else the system's reason.
std::string replacefile(const std::string& path, const std::string& bytes);

// Whether the path names something that is not a folder.
bool isfile(const std::string& path);

// The path made absolute against the working folder, as messages name a file.
std::string absolutepath(const std::string& path);

} // namespace app
