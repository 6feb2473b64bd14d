// The console mode: a user's program run without a window, on the standard input and output.
#pragma once

#include <QString>

namespace app {

// Runs the program with the settings, the voice and the sound device of the window, and returns the exit
// status: 0 when the program ended, 1 after syntax errors, a run-time error or STOP (the messages on the
// standard error), 2 when the file cannot be read, 3 when standard input ended while INPUT waited. An
// interrupting signal (Ctrl+C) ends the process by that signal once the terminal is restored and the memory
// image saved. Quiet: nothing is spoken, the user's own screen reader reads the output. Without a program it is
// direct mode (rundirect), which ends with 0.
int runconsole(const QString& program, bool quiet);

} // namespace app
