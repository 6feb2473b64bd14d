// The speech library's side of a console run: a voice with a thread of its own.
#pragma once

#include "app/console.h"

namespace app {

// The voice engine's check and the voice that runs the speech layer on a thread of its own, whose event loop
// carries the engine's timers and Speech Dispatcher's events; the program's thread only waits for "said".
ConsoleSpeech threadspeech();

} // namespace app
