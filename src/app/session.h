// The state one session of Vokala Basic owns (the window's, or one console run's), put in use for as long as
// the session lives: the runtime's screen, keys and memory image, and the keyboard's Braille state. The
// engines reach it through their state(); a session ends by putting back what was in use before it.
#pragma once

#include "input/braille.h"
#include "runtime/commands.h"

namespace app {

class SessionState {
public:
    SessionState();
    ~SessionState();
    SessionState(const SessionState&) = delete;
    SessionState& operator=(const SessionState&) = delete;

    vkl::RuntimeState runtime; // a fresh start's: the screen empty, the sounds on at full volume
    input::InputState input;   // the Braille table, the Braille mode and the keys between press and release

private:
    vkl::RuntimeState* previousRuntime_;
    input::InputState* previousInput_;
};

} // namespace app
