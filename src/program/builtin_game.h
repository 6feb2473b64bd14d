// The built-in program: the talking sound and tone game, run as one call by the Start command.
#pragma once

namespace vkl {

// Runs the whole program on the calling (user-interface) thread and returns at its END. Errors raised by
// the runtime (a missing wave, say) pass through to the caller; the return stack is cleared by the next run.
void runprogram();

} // namespace vkl
