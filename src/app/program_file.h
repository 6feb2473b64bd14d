// A user's program file: read for the Start command, or only checked from the command line.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace app {

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> readprogramfile(const QString& path);

// Loads the program and writes each syntax error to the standard output, in the interface language;
// returns the exit code: 0 when the program loads, 1 with syntax errors, 2 when the file cannot be read.
int checkprogram(const QString& path);

} // namespace app
