// The interpreter as the Start command uses it: load a program, report its errors, run it.
#pragma once

#include "basic/program.h"
#include "runtime/commands.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace basic {

// An error as the user reads and hears it, in the interface language: "line 120: THEN expected"; a mistake
// of the loading that the run met, the classic way: "Undefined line number in 610". Windows-1250.
std::string message(const Error& error);
// The same without the line: "THEN expected" (a line of direct mode has no number to name).
std::string describe(const Error& error);

// The messages of every syntax error of a program file; empty when it loads.
std::vector<std::string> check(std::string_view bytes);

// How a run ended, for callers that report it (the console's exit status).
enum class RunEnd {
    ended,        // the program ran to its end (or END)
    runtimeError, // a run-time error, or a mistake of the loading that it reached, stopped it
    stopped,      // STOP
};

// Where the messages that end a run go (Windows-1250, one at a time).
using Report = std::function<void(const std::string& message)>;

// Loads a program file and runs it on the runtime. The mistakes found as it loads are reported together on
// one line before it starts; a statement with a mistake stops the run only when it is reached. A run-time
// error ends the run with its message reported. Without a report, the messages are printed (and so spoken).
// Returns when the program has ended either way.
RunEnd runsource(vkl::Runtime& runtime, std::string_view bytes, const Report& report = {});

// Runs the built-in game (builtinGame()) as runsource runs a program, except that an error the runtime
// raises (a wave missing from the bank) is no error of the game's to report: it passes to the caller, as
// it always has for the game, and the window's error box shows it.
RunEnd rungame(vkl::Runtime& runtime, const Report& report = {});

// The same as runsource, with each message the error it tells of (none for STOP's), for callers that write
// the error in a form of their own; the mistakes found at load come one by one, before the run.
using ErrorReport = std::function<void(const std::string& message, const Error* error)>;
RunEnd runsource(vkl::Runtime& runtime, std::string_view bytes, const ErrorReport& report);

} // namespace basic
