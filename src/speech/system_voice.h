// The system-voice layer: the desktop's default voice (Speech Dispatcher), asynchronous speech and purge.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace speech {

class SystemVoice {
public:
    virtual ~SystemVoice() = default;
    // Queues a UTF-8 text and returns at once; with ssml the text is a whole SSML document.
    // A failure raises std::runtime_error with the reason.
    virtual void speak(const std::string& utf8, bool ssml) = 0;
    // Discards queued and current speech; a discarded message ends with an end event.
    virtual void purge() = 0;

    // The stream events, always called on the user-interface thread.
    std::function<void()> onStreamStart;
    std::function<void()> onStreamEnd;
};

// Connects to Speech Dispatcher (starting it if the desktop allows). Null, with the reason in error,
// when it cannot be reached; never waits for a daemon that does not answer.
std::unique_ptr<SystemVoice> connectSpeechDispatcher(std::string& error);

// The name of a key as an SSML document: the text escaped, wrapped in <speak>.
std::string ssmlDocument(const std::string& utf8);

// The double for tests: records what it is asked and lets the test fire the stream events.
class RecordingSystemVoice : public SystemVoice {
public:
    struct Call {
        std::string text; // empty for a purge
        bool ssml = false;
        bool purge = false;
    };
    void speak(const std::string& utf8, bool ssml) override;
    void purge() override;
    void fireStart() {
        if (onStreamStart) onStreamStart();
    }
    void fireEnd() {
        if (onStreamEnd) onStreamEnd();
    }

    std::vector<Call> calls;
    // Runs after a speak is recorded (a test ends the stream here, or later from its pump).
    std::function<void(const Call&)> onSpeak;
};

} // namespace speech
