// The console mode: a user's program run without a window, on the standard input and output.
#pragma once

#include "app/console_voice.h"

#include <functional>
#include <string>

namespace app {

// What the console takes from the speech library, which is loaded only when a run needs it.
struct ConsoleSpeech {
    // Whether the voice engine has voices: the first start records it in the new settings file.
    std::function<bool()> voicesAvailable;
    // The voice the settings choose (see ConsoleVoice).
    std::function<std::unique_ptr<ConsoleVoice>(const VoiceStart& start, bool systemVoice)> start;
};

// Runs the program with the settings, the voice and the sound device of the window, and returns the exit
// status: 0 when the program ended, 1 after syntax errors, a run-time error or STOP (the messages on the
// standard error), 2 when the file cannot be read, 3 when standard input ended while INPUT waited. An
// interrupting signal (Ctrl+C) ends the process by that signal once the terminal is restored and the memory
// image saved. Quiet: nothing is spoken, the user's own screen reader reads the output, and speech is never
// asked for. Without a program it is direct mode (rundirect), which ends with 0.
int runconsole(const std::string& program, bool quiet, const std::function<ConsoleSpeech()>& speech);

} // namespace app
