// Speech state shared across the system, the voice engine's set-up and the selection of its voice.
#include "speech/speech_state.h"

#include "sound/wave_bank.h"

#include <QCoreApplication>

#include <cstdio>

namespace speech {

bool usesapi5 = false;
bool voiceallowed = false;
bool voiceready = false;
bool sapi4speaking = false;
bool sapi5speaking = false;
std::set<char> worddelimiters;

std::unique_ptr<TtsEnum> ttsenum;
std::unique_ptr<TtsEngine> ttscentral;
std::optional<TtsModeInfo> ttsmode;
std::uint32_t sinkkey = 0;
std::uint32_t curspeed = 0, minspeed = 0, maxspeed = 0;
std::uint16_t curpitch = 0, minpitch = 0, maxpitch = 0;
std::uint32_t curvolume = 0, minvolume = 0, maxvolume = 0;
std::unique_ptr<SystemVoice> voice5;

namespace {

class EngineEventSink : public TtsNotifySink {
public:
    void AudioStart(std::uint64_t) override { sapi4speaking = true; }
    void AudioStop(std::uint64_t) override { sapi4speaking = false; }
};

PcmStreamFactory speechAudio;
std::function<std::unique_ptr<SystemVoice>(std::string&)> systemVoiceFactory = connectSpeechDispatcher;
TrackView* view = nullptr; // the voice dialog while it exists
std::function<void(const std::string&)> systemVoiceLost;

void releaseOlder() {
    ttscentral.reset();
    ttsenum.reset();
    ttsmode.reset();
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
    if (withSapi5 && voice5) {
        voice5->onStreamStart = [] { sapi5speaking = true; };
        voice5->onStreamEnd = [] { sapi5speaking = false; };
    }
}

} // namespace

TtsNotifySink& notifysink() {
    static EngineEventSink sink;
    return sink;
}

void speechinit(const std::function<std::unique_ptr<TtsEnum>()>& createEnumerator) {
    static bool postRoutine = false;
    if (!postRoutine && QCoreApplication::instance()) {
        // Engines hold timers and audio streams that must go before the application object.
        qAddPostRoutine(speechshutdown);
        postRoutine = true;
    }
    releaseOlder();
    try {
        ttsenum = createEnumerator();
    } catch (...) {
        ttsenum.reset();
    }
}

void speechinit() {
    speechinit([] {
        std::string error;
        // The stream is asked for at each Select, so the sound device may be set up after this.
        return createEspeakEnum(
            []() -> std::unique_ptr<snd::PcmStream> { return speechAudio ? speechAudio() : nullptr; }, error);
    });
}

void setTrackView(TrackView* v) { view = v; }
TrackView* trackView() { return view; }

bool olderInterfaceAvailable() { return ttsenum != nullptr; }

void setSpeechAudio(PcmStreamFactory makeStream) { speechAudio = std::move(makeStream); }

void selectvoice() {
    if (!ttsenum || !ttsmode) return;
    if (voiceready && ttscentral) check(ttscentral->UnRegister(sinkkey), "UnRegister");
    ttscentral.reset();
    // The old engine's audio went with it, and its AudioStop can no longer reach the sink.
    sapi4speaking = false;
    std::unique_ptr<TtsEngine> engine;
    check(ttsenum->Select(ttsmode->modeId, engine), "Select");
    if (!engine) throw SpeechError(E_FAIL, "Select: no engine");
    ttscentral = std::move(engine);
    voiceready = true;
    TtsEngine& e = *ttscentral;
    TrackView* form = view;

    if (probe<std::uint32_t>([&](std::uint32_t& v) { return e.SpeedGet(v); },
                             [&](std::uint32_t v) { return e.SpeedSet(v); }, curspeed, minspeed, maxspeed, 0u,
                             0xFFFFFFFFu) &&
        form)
        form->showTrack(Track::speed, {minspeed, maxspeed, static_cast<int>(curspeed),
                                       static_cast<int>(static_cast<std::uint32_t>(maxspeed - minspeed) / 10)});
    if (probe<std::uint16_t>([&](std::uint16_t& v) { return e.PitchGet(v); },
                             [&](std::uint16_t v) { return e.PitchSet(v); }, curpitch, minpitch, maxpitch,
                             std::uint16_t{0}, std::uint16_t{0xFFFF}) &&
        form)
        form->showTrack(Track::pitch, {minpitch, maxpitch, curpitch,
                                       static_cast<int>(static_cast<std::uint16_t>(maxpitch - minpitch) / 10)});
    if (probe<std::uint32_t>([&](std::uint32_t& v) { return e.VolumeGet(v); },
                             [&](std::uint32_t v) { return e.VolumeSet(v); }, curvolume, minvolume, maxvolume, 0u,
                             0xFFFFFFFFu) &&
        form) {
        // The bar shows the high byte of the left channel.
        form->showTrack(Track::volume, {(minvolume >> 8) & 0xFF, (maxvolume >> 8) & 0xFF,
                                        static_cast<int>((curvolume >> 8) & 0xFF), std::nullopt});
    }
    if (form) form->enableTracks();
    check(ttscentral->Register(&notifysink(), sinkkey), "Register");
}

std::string setSystemVoiceInUse(bool checked) {
    usesapi5 = checked;
    voiceready = checked;
    if (!checked || voice5) return {};
    std::string error;
    voice5 = systemVoiceFactory(error);
    if (!voice5) return "The system voice (Speech Dispatcher) cannot be reached: " + error;
    bindSink(true);
    return {};
}

void setSystemVoiceFactory(std::function<std::unique_ptr<SystemVoice>(std::string& error)> factory) {
    systemVoiceFactory = std::move(factory);
    voice5.reset();
}

bool reconnectSystemVoice(std::string& error) {
    voice5.reset();
    voice5 = systemVoiceFactory(error);
    if (!voice5) return false;
    bindSink(true);
    return true;
}

void fallBackFromSystemVoice(const std::string& reason) {
    voice5.reset();
    usesapi5 = false;
    voiceready = ttscentral != nullptr;
    sapi5speaking = false;
    const std::string message =
        "The system voice (Speech Dispatcher) stopped working: " + reason + ". Speech goes on with the chosen voice.";
    if (systemVoiceLost) systemVoiceLost(message);
    else std::fprintf(stderr, "vokala: %s\n", message.c_str());
}

void setSystemVoiceLostHook(std::function<void(const std::string&)> hook) { systemVoiceLost = std::move(hook); }

void speechshutdown() {
    releaseOlder();
    voice5.reset();
}

} // namespace speech
