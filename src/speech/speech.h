// The four speech operations through which everything the system says goes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace speech {

// Says a Windows-1250 text and returns when it has been said, handling events meanwhile.
void speak(const std::string& text);
// As speak, but returns at once and calls `done` on this thread when the text has been said, has been
// silenced, or was never handed over (the voice off); a later speakthen counts an earlier text as said.
void speakthen(const std::string& text, std::function<void()> done);
// Hands the text to the engine and returns at once.
void speakasync(const std::string& text);
// Says a character by its name from the key-name table; a capital letter gets a short tone first.
void speakchar(const std::string& text);
// Silences the speech in progress.
void stopspeech();
// True when the Windows-1250 (row 2) or other code-page character is a capital letter.
bool iscapital(unsigned char c, int row);

// Counts the speech operations: each of the four, and each call of nextSpeechGeneration, moves it on.
// A text held back for later compares it to learn whether other speech has come in between.
std::uint64_t speechGeneration();
std::uint64_t nextSpeechGeneration();

// What the speech layer needs from the program around it.
struct SpeechHooks {
    // Handles every waiting event (the waits for the end of speech pump with it).
    std::function<void()> processEvents;
    // Blocks until at least one event has been handled, or a short wake-up has passed.
    std::function<void()> waitForEvents;
    // The capital-letter mark: one 2000 Hz tone of 20 ms on wave 1 through the runtime's tones.
    std::function<void()> capitalTone;
    // The clock that bounds a wait for the system voice, in milliseconds.
    std::function<std::int64_t()> nowMs;
};
// A hook left empty uses Qt's event loop directly, no tone for capitalTone, and the steady clock.
void setHooks(SpeechHooks hooks);
// How long speak waits at most for the system voice to end a text: 2 s plus 150 ms per character.
std::int64_t systemVoiceWaitLimitMs(const std::string& text);

// Test seam: while a recorder is set, the four operations report to it and reach no engine.
class SpeechRecorder {
public:
    virtual ~SpeechRecorder() = default;
    virtual void onSpeak(const std::string& text, bool wait) = 0;
    virtual void onSpeakChar(const std::string& text) = 0;
    virtual void onStop() = 0;
};
void setRecorder(SpeechRecorder* recorder);

} // namespace speech
