// Speech state shared across the system, the voice engine's set-up and the selection of its voice.
#include "speech/speech_state.h"

#include "sound/wave_bank.h"

#include <QCoreApplication>

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace speech {

namespace {
SpeechState* theState = nullptr;
} // namespace

SpeechState* setstate(SpeechState* s) { return std::exchange(theState, s); }
SpeechState& state() {
    if (!theState) throw std::logic_error("speech state not set");
    return *theState;
}
bool hasstate() { return theState != nullptr; }

namespace {

class EngineEventSink : public TtsNotifySink {
public:
    void AudioStart(std::uint64_t) override { state().engineSpeaking = true; }
    void AudioStop(std::uint64_t) override { state().engineSpeaking = false; }
};

void releaseOlder() {
    state().engine.reset();
    state().enumerator.reset();
    state().mode.reset();
}

// Get and one set test that the attribute can be set at all; only then are the extremes probed. The
// probing calls' own results are not examined: an engine clamps and reports what it keeps.
template <typename T, typename Get, typename Set> bool probe(Get get, Set set, T& cur, T& min, T& max, T low, T high) {
    if (get(cur) == E_NOTIMPL) return false;
    if (set(cur) == E_NOTIMPL) return false;
    set(low);
    get(min);
    set(high);
    get(max);
    set(cur);
    return true;
}

void bindSink(bool withSapi5) {
    if (withSapi5 && state().systemVoice) {
        state().systemVoice->onStreamStart = [] { state().systemVoiceSpeaking = true; };
        state().systemVoice->onStreamEnd = [] { state().systemVoiceSpeaking = false; };
    }
}

} // namespace

TtsNotifySink& notifysink() {
    static EngineEventSink sink;
    return sink;
}

void speechinit(const std::function<std::unique_ptr<TtsEnum>()>& createEnumerator) {
    if (QCoreApplication::instance()) {
        // Engines hold timers and audio streams that must go before the application object; once, however
        // often the engines are set up.
        qRemovePostRoutine(speechshutdown);
        qAddPostRoutine(speechshutdown);
    }
    releaseOlder();
    try {
        state().enumerator = createEnumerator();
    } catch (...) {
        state().enumerator.reset();
    }
}

void speechinit() {
    speechinit([] {
        std::string error;
        // The stream is asked for at each Select, so the sound device may be set up after this.
        return createEspeakEnum(
            []() -> std::unique_ptr<snd::PcmStream> { return state().speechAudio ? state().speechAudio() : nullptr; },
            error);
    });
}

bool olderInterfaceAvailable() { return state().enumerator != nullptr; }

void setSpeechAudio(PcmStreamFactory makeStream) { state().speechAudio = std::move(makeStream); }

void selectvoice() {
    SpeechState& st = state();
    if (!st.enumerator || !st.mode) return;
    if (st.voiceReady && st.engine) check(st.engine->UnRegister(st.sinkKey), "UnRegister");
    st.engine.reset();
    // The old engine's audio went with it, and its AudioStop can no longer reach the sink.
    st.engineSpeaking = false;
    std::unique_ptr<TtsEngine> engine;
    check(st.enumerator->Select(st.mode->modeId, engine), "Select");
    if (!engine) throw SpeechError(E_FAIL, "Select: no engine");
    st.engine = std::move(engine);
    st.voiceReady = true;
    TtsEngine& e = *st.engine;
    st.tracks = {};
    auto found = [&st](Track track, const TrackSetting& setting) {
        st.tracks[static_cast<std::size_t>(track)] = setting;
    };

    if (probe<std::uint32_t>([&](std::uint32_t& v) { return e.SpeedGet(v); },
                             [&](std::uint32_t v) { return e.SpeedSet(v); }, st.speed, st.minSpeed, st.maxSpeed, 0u,
                             0xFFFFFFFFu))
        found(Track::speed, {st.minSpeed, st.maxSpeed, static_cast<int>(st.speed),
                             static_cast<int>(static_cast<std::uint32_t>(st.maxSpeed - st.minSpeed) / 10)});
    if (probe<std::uint16_t>([&](std::uint16_t& v) { return e.PitchGet(v); },
                             [&](std::uint16_t v) { return e.PitchSet(v); }, st.pitch, st.minPitch, st.maxPitch,
                             std::uint16_t{0}, std::uint16_t{0xFFFF}))
        found(Track::pitch, {st.minPitch, st.maxPitch, st.pitch,
                             static_cast<int>(static_cast<std::uint16_t>(st.maxPitch - st.minPitch) / 10)});
    if (probe<std::uint32_t>([&](std::uint32_t& v) { return e.VolumeGet(v); },
                             [&](std::uint32_t v) { return e.VolumeSet(v); }, st.volume, st.minVolume, st.maxVolume, 0u,
                             0xFFFFFFFFu)) {
        // The bar shows the high byte of the left channel.
        found(Track::volume, {(st.minVolume >> 8) & 0xFF, (st.maxVolume >> 8) & 0xFF,
                              static_cast<int>((st.volume >> 8) & 0xFF), std::nullopt});
    }
    check(st.engine->Register(&notifysink(), st.sinkKey), "Register");
}

std::string setSystemVoiceInUse(bool checked) {
    state().systemVoiceInUse = checked;
    state().voiceReady = checked;
    if (!checked || state().systemVoice) return {};
    std::string error;
    state().systemVoice = state().systemVoiceFactory(error);
    if (!state().systemVoice) return "The system voice (Speech Dispatcher) cannot be reached: " + error;
    bindSink(true);
    return {};
}

void setSystemVoiceFactory(std::function<std::unique_ptr<SystemVoice>(std::string& error)> factory) {
    state().systemVoiceFactory = std::move(factory);
    state().systemVoice.reset();
}

bool reconnectSystemVoice(std::string& error) {
    state().systemVoice.reset();
    state().systemVoice = state().systemVoiceFactory(error);
    if (!state().systemVoice) return false;
    bindSink(true);
    return true;
}

void fallBackFromSystemVoice(const std::string& reason) {
    state().systemVoice.reset();
    state().systemVoiceInUse = false;
    state().voiceReady = state().engine != nullptr;
    state().systemVoiceSpeaking = false;
    const std::string message =
        "The system voice (Speech Dispatcher) stopped working: " + reason + ". Speech goes on with the chosen voice.";
    if (state().systemVoiceLost) state().systemVoiceLost(message);
    else std::fprintf(stderr, "vokala: %s\n", message.c_str());
}

void setSystemVoiceLostHook(std::function<void(const std::string&)> hook) {
    if (hasstate()) state().systemVoiceLost = std::move(hook);
}

void speechshutdown() {
    if (!hasstate()) return;
    // A program still waiting on a text hears that it is over; the timer goes with the event loop.
    state().saidTimer.reset();
    if (std::function<void()> done = std::move(state().whenSaid)) done();
    state().whenSaid = nullptr;
    releaseOlder();
    state().systemVoice.reset();
}

} // namespace speech
