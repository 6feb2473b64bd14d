// The built-in program: the talking sound and tone game, run as one call by the Start command.
#pragma once

#include <functional>
#include <vector>

namespace vkl {

// Runs the whole program on the calling (user-interface) thread and returns at its END. Errors raised by
// the runtime (a missing wave, say) pass through to the caller; the return stack is cleared by the next run.
void runprogram();

// Sees every SOUND statement with the values the program hands to playtones, before playtones truncates
// them or drops them because the computer's sounds are off. A transcript needs the untruncated values
// (a tone of 202.5 sounds as 202) and the wave selector as passed (10 on later melody notes, not 8).
// Empty by default; set it only while no run is under way.
using soundobserver = std::function<void(const std::vector<double>& tones, double duration, double wave)>;
void setsoundobserver(soundobserver observer);

} // namespace vkl
