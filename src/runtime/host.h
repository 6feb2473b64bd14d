// What the runtime needs from the program around it: event pumping, the wait of a tone, speech and sound.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace snd {
class ToneJob;
class WaveList;
} // namespace snd

namespace vkl {

// The runtime does no I/O of its own; everything outside it goes through the host it is given.
class Host {
public:
    virtual ~Host() = default;
    // Takes in, without waiting, what has come for the program since the last look (keys; Stop or an
    // interruption, which end the run here). The executor calls it now and then, however long a program computes.
    virtual void checkInput() = 0;
    // A key read found nothing: block until an event arrives or a short wake-up passes, so that a
    // program polling for a key uses next to no processor time; returns without waiting for a key.
    virtual void idle() = 0;
    // Blocks without handling events.
    virtual void sleepMs(int ms) = 0;
    // The wait of a tone: handles events until the job is done (its duration of ms milliseconds has been
    // sounded) or tonewait has been cleared (a key, or the end of a tone started inside this wait).
    virtual void waitForTone(snd::ToneJob& job, int ms) = 0;
    // Says a Windows-1250 text and returns when it has been said.
    virtual void speak(const std::string& text) = 0;
    // Shows the input dialog modally; returns the typed line (Windows-1250) when it closes with OK, and the
    // empty text on any other close.
    virtual std::string inputLine() = 0;
    virtual snd::WaveList& waves() = 0;
    virtual std::tm localTime() = 0;
    // Low 32 bits of a high-resolution counter, for seeding the random generator.
    virtual std::uint32_t clockSeed() = 0;
    // The screen's text has changed.
    virtual void screenChanged() = 0;
    // Before each print, sound, speech or key read: where a program waits while the user looks elsewhere
    // (see holdrun). A host without such looks goes straight on.
    virtual void holdpoint() {}
};

} // namespace vkl
