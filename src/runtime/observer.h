// The runtime's one event hook: every print, sound, beep, click, key taken, input line and pause, as it runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vkl {

// Sees what a program does through the runtime, whichever program runs (the built-in game, an interpreted
// one). Each call comes from inside the runtime command, on the calling thread: a command that puts
// something out reports before it acts, inkey and inputline report what they hand back. An observer must
// not call back into the runtime. Texts are Windows-1250 bytes, as the program has them.
// Every callback does nothing by default, so an observer overrides only what it needs.
class RuntimeObserver {
public:
    virtual ~RuntimeObserver() = default;
    // A print of the text with its mode (0: new line after it, 1: the cursor stays, 2: to the next zone).
    virtual void onPrint(const std::string& /*text*/, std::uint8_t /*mode*/) {}
    // A pause of a print: each pause mark that leads its text holds the print this long before it speaks.
    virtual void onPause(int /*ms*/) {}
    // A sound command with its values as the program passed them: before truncation, before a wave
    // selector above 9 or a negative duration is replaced by the last one, and also while the computer's
    // sounds are off (when nothing sounds).
    virtual void onSound(const std::vector<double>& /*tones*/, double /*duration*/, double /*wave*/) {}
    // beep and click, as run (also while the computer's sounds are off); the click's number as passed.
    virtual void onBeep() {}
    virtual void onClick(double /*n*/) {}
    // A key that inkey took from the key buffer and hands to the program (never the empty text).
    virtual void onKey(const std::string& /*key*/) {}
    // The line that the input dialog returned to the program (empty when it was closed otherwise).
    virtual void onInput(const std::string& /*line*/) {}
};

// Sets the one observer (nullptr: none). Set it while no run is under way; the caller keeps it alive.
void setobserver(RuntimeObserver* observer);
RuntimeObserver* observer();

} // namespace vkl
