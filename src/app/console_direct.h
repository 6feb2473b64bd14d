// Direct mode on the console: typed lines in, the session's prints out.
#pragma once

namespace vkl {
class Runtime;
}

namespace app {

class ConsoleHost;
class Terminal;

// Runs a direct-mode session on the standard input and output until SYSTEM or the end of the input, and
// returns the exit status 0. On a terminal each line is read with GNU Readline (editing, and Up recalls
// earlier lines); AUTO and EDIT put their text in the line; Ctrl+C drops the line being typed, or stops a
// running program with "Break". From a pipe the lines are read as they come, and during AUTO each one
// follows its offered number. The input ending during a program's INPUT throws RunAbort as a program's run
// does.
int rundirect(vkl::Runtime& runtime, ConsoleHost& host, Terminal& terminal);

} // namespace app
