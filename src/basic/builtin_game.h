// The built-in game that Start runs when no program is given: a BASIC program like any user's, built into
// the executable from examples/game.bas, so that the game exists once and the interpreter runs it.
#pragma once

#include <string_view>

namespace basic {

// The game's program file as examples/game.bas holds it (UTF-8), for runsource.
std::string_view builtinGame();

} // namespace basic
