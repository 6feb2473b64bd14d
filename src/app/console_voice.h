// The voice of a console run, as the console sees it: a text said, or silenced. Speech lives in its own
// library with its own thread, started only when the program first has something to say.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace snd {
class SoundDevice;
}

namespace app {

class ConsoleVoice {
public:
    virtual ~ConsoleVoice() = default;
    // Starts saying the text (Windows-1250); `done` is called, on any thread, once it has been said or
    // silenced.
    virtual void say(const std::string& text, std::function<void()> done) = 0;
    // Silences what is being said (its `done` then comes). Safe from any thread.
    virtual void silence() = 0;
};

// What a voice needs from the run that starts it.
struct VoiceStart {
    // The sound device the voice speaks through (none: there is none, and the chosen voice cannot speak).
    std::function<snd::SoundDevice*()> device;
    // A problem on the way (a voice gone, no system voice) for the standard error.
    std::function<void(const std::string& message)> warn;
    // The settings' switch of the chosen voice.
    bool voiceAllowed = true;
};

} // namespace app
