// The voice-engine layer: the older speech interface's calls (modes, engine, attributes, notifications).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace speech {

// Result codes as the engine layer answers them; only E_NOTIMPL is ever examined by callers.
using HResult = std::uint32_t;
constexpr HResult S_OK = 0;
constexpr HResult E_NOTIMPL = 0x80004001u;
constexpr HResult E_FAIL = 0x80004005u;
constexpr HResult E_INVALIDARG = 0x80070057u;

// A failed engine call: carries the result code and the system's text for it.
class SpeechError : public std::runtime_error {
public:
    SpeechError(HResult code, const std::string& what);
    HResult code() const { return code_; }

private:
    HResult code_;
};

// The text of a result code, as the error box shows it.
std::string resultText(HResult code);
// Raises SpeechError for any result but S_OK.
void check(HResult result, const char* call);

// One published mode (one voice). The name is Windows-1250, as the voice list shows it.
struct TtsModeInfo {
    std::string modeId;   // identifies the mode to Select (the engine's own voice identifier)
    std::string modeName; // szModeName
    std::string language; // the language it speaks ("cs", "en-gb"), empty when the engine does not say
};

// Receives the engine's notifications, always on the user-interface thread.
class TtsNotifySink {
public:
    virtual ~TtsNotifySink() = default;
    virtual void AttribChanged(std::uint32_t) {}
    virtual void AudioStart(std::uint64_t timeStamp) = 0;
    virtual void AudioStop(std::uint64_t timeStamp) = 0;
};

// A selected engine with its attributes. Volume: low 16 bits left channel, high 16 bits right channel.
class TtsEngine {
public:
    virtual ~TtsEngine() = default;
    // Queues a Windows-1250 text (plain text, no control tags) for speaking.
    virtual HResult TextData(const std::string& text) = 0;
    // Stops current and queued speech; a sink that has heard AudioStart hears AudioStop.
    virtual HResult AudioReset() = 0;
    // Control tags such as \Pit=120\ that apply to what is spoken next.
    virtual HResult Inject(const std::string& tags) = 0;
    virtual HResult Register(TtsNotifySink* sink, std::uint32_t& key) = 0;
    virtual HResult UnRegister(std::uint32_t key) = 0;

    virtual HResult SpeedGet(std::uint32_t& speed) = 0;
    virtual HResult SpeedSet(std::uint32_t speed) = 0;
    virtual HResult PitchGet(std::uint16_t& pitch) = 0;
    virtual HResult PitchSet(std::uint16_t pitch) = 0;
    virtual HResult VolumeGet(std::uint32_t& volume) = 0;
    virtual HResult VolumeSet(std::uint32_t volume) = 0;

    // True while a text has been accepted whose audio has not started yet: the wait of speak covers this
    // gap, because this engine synthesises off the user-interface thread and AudioStart comes later.
    virtual bool AudioPending() { return false; }
};

// The engine enumerator: lists the modes and selects one as an engine.
class TtsEnum {
public:
    virtual ~TtsEnum() = default;
    virtual HResult Reset() = 0;
    // Fills the next mode; false at the end.
    virtual bool Next(TtsModeInfo& mode) = 0;
    virtual HResult Select(const std::string& modeId, std::unique_ptr<TtsEngine>& engine) = 0;
};

} // namespace speech
