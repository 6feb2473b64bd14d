// A user's program file: read for the Start command, or only checked from the command line.
#pragma once

#include <optional>
#include <string>

namespace app {

// A program's bytes as the interpreter gets them, or the system's reason why they could not be read.
struct ProgramText {
    std::optional<std::string> bytes;
    std::string reason; // UTF-8, as the system words it ("No such file or directory"); empty when read
};

// Reads the program: "-" is the standard input. A first line starting with "#!" (the interpreter line of a
// script) is emptied, its line end kept, so that the loader never sees it and the rows still count from 1.
ProgramText readprogram(const std::string& path);

// The file's bytes as readprogram gives them, or nothing when it cannot be read.
std::optional<std::string> readprogramfile(const std::string& path);

// The name that messages about the program begin with: the path as the user gave it, "<stdin>" for "-".
std::string programname(const std::string& path);

// Loads the program and writes each syntax error to the standard output, in the interface language;
// returns the exit code: 0 when the program loads, 1 with syntax errors, 2 when the file cannot be read
// (the reason on the standard error).
int checkprogram(const std::string& path);

// The line on the standard error for a program that cannot be read.
void reportunreadable(const std::string& path, const std::string& reason);

} // namespace app
