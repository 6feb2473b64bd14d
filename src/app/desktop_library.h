// The desktop library: the window and its dialogs, speech and Braille, with the GUI libraries under them.
// The executable runs the console and checks programs without it, and loads it only when a run needs it,
// so that a command-line run starts as fast as a small interpreter.
#pragma once

#include "app/console.h"

namespace app {

struct DesktopLibrary {
    // Everything the executable does not do itself: the command line's full parse (with --help, --version and
    // its errors), then the window, or the console or the check when the parse asks for them.
    int (*windowmain)(int argc, char** argv);
    // The console's speech.
    ConsoleSpeech (*speech)();
};

// Loads the library on first use; nothing when it cannot be loaded, and then the reason is in `problem`.
const DesktopLibrary* desktoplibrary(std::string& problem);

} // namespace app

// The library's one entry point, looked up by this name.
extern "C" const app::DesktopLibrary* vokala_desktop_library();
