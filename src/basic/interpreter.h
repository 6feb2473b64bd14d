// The interpreter as the Start command uses it: load a program, report its errors, run it.
#pragma once

#include "basic/program.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace basic {

// An error as the user reads and hears it, in the interface language: "line 120: THEN expected".
// Windows-1250.
std::string message(const Error& error);
// The same without the line: "THEN expected" (a line of direct mode has no number to name).
std::string describe(const Error& error);

// The messages of every syntax error of a program file; empty when it loads.
std::vector<std::string> check(std::string_view bytes);

// How a run ended, for callers that report it (the console's exit status).
enum class RunEnd {
    ended,        // the program ran to its end (or END)
    syntaxErrors, // it did not start
    runtimeError, // a run-time error stopped it
    stopped,      // STOP
};

// Where the messages that end a run go (Windows-1250, one at a time).
using Report = std::function<void(const std::string& message)>;

// Loads a program file and runs it on the runtime. A program with syntax errors does not start: each error
// is reported on a line of its own. A run-time error ends the run with its message reported. Without a
// report, the messages are printed (and so spoken). Returns when the program has ended either way.
RunEnd runsource(std::string_view bytes, const Report& report = {});

} // namespace basic
