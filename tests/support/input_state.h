// A test's own keyboard state (Braille table, Braille mode, chord), in use while it lives.
#pragma once

#include "input/braille.h"
#include "support/use_state.h"

namespace testing_support {

using UseInputState = UseState<input::InputState, input::setstate>;

} // namespace testing_support
