// The speech operations: their gates, the engine calls in their order, and the waits for the end of speech.
#include "speech/speech.h"

#include "speech/accented_letters.h"
#include "speech/speech_state.h"
#include "localization/cp1250.h"
#include "common/event_log.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace speech {
namespace {
// The hooks of the state in use; none set: every hook empty.
const SpeechHooks& hooks() {
    static const SpeechHooks none;
    return state().hooks ? *state().hooks : none;
}

void pump() {
    if (hooks().processEvents) hooks().processEvents();
    else QCoreApplication::processEvents();
}

void waitEvents() {
    if (hooks().waitForEvents) hooks().waitForEvents();
    else QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::int64_t nowMs() {
    if (hooks().nowMs) return hooks().nowMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The engine tells the end of its speech through AudioStop; until AudioStart the text may still be in
// synthesis, which the wait must cover as well or it would end before the speech has begun.
void waitForVoiceEngine() {
    pump();
    while (state().engineSpeaking || (state().engine && state().engine->AudioPending())) waitEvents();
}

// How often speakthen looks whether its text has been said.
constexpr int kSaidPollMs = 2;

// Speech Dispatcher may lose an end event (a module that crashes, a daemon restarted): the wait is bounded
// by the text's length so that the program never stalls for ever.
void waitForSystemVoice(const std::string& text) {
    const std::int64_t limit = systemVoiceWaitLimitMs(text);
    const std::int64_t deadline = nowMs() + limit;
    // Wakes a blocked wait even when no other event comes. Armed again on every pass for the time left:
    // a timer may fire a little early (or an unrelated event may end the block), and a wait that then
    // blocked with no timer left would last until some other event happened to come.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    pump();
    while (state().systemVoiceSpeaking) {
        const std::int64_t left = deadline - nowMs();
        if (left <= 0) {
            state().systemVoiceSpeaking = false;
            obs::speechLog("timeout", loc::fromCp1250(text));
            std::fprintf(stderr, "vokala: the system voice did not report the end of a text within %lld ms\n",
                         static_cast<long long>(limit));
            break;
        }
        wake.start(static_cast<int>(left));
        waitEvents();
    }
}

// One call on the system voice. Its daemon may go away (killed, restarted): a failed call connects afresh
// and is tried once more; when that fails too, speech falls back to the chosen voice, and the answer is
// false so that the caller goes on with that voice.
bool onSystemVoice(const std::function<void(SystemVoice&)>& call) {
    std::string reason;
    try {
        call(*state().systemVoice);
        return true;
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (reconnectSystemVoice(reason)) {
        try {
            call(*state().systemVoice);
            return true;
        } catch (const std::exception& e) {
            reason = e.what();
        }
    }
    fallBackFromSystemVoice(reason);
    return false;
}

bool toSystemVoice(const char* event, const std::string& text, bool ssml) {
    std::string utf8 = loc::fromCp1250(text);
    obs::speechLog(event, utf8);
    return onSystemVoice([&](SystemVoice& v) { v.speak(ssml ? ssmlDocument(utf8) : utf8, ssml); });
}

void toVoiceEngine(const char* event, const std::string& text) {
    obs::speechLog(event, loc::fromCp1250(text));
    check(state().engine->TextData(text), "TextData");
}

// The name of a character: the first entry listing its code. A character no entry lists has no name.
const std::string* keyName(unsigned char c) {
    for (const EchoKey& e : state().keyNames)
        if (e.code == c) return &e.name;
    return nullptr;
}

} // namespace

std::uint64_t speechGeneration() { return state().generation; }
std::uint64_t nextSpeechGeneration() { return ++state().generation; }

void setHooks(SpeechHooks h) { state().hooks = std::make_shared<SpeechHooks>(std::move(h)); }
void setRecorder(SpeechRecorder* r) {
    if (hasstate()) state().recorder = r;
}

std::int64_t systemVoiceWaitLimitMs(const std::string& text) {
    return 2000 + 150 * static_cast<std::int64_t>(text.size());
}

namespace {

// What a spoken text is waited on by: nothing (nothing was handed over), the voice engine or the system voice.
enum class Await { nothing, engine, systemVoice };

// The gates of speak, and the text handed to the engine that passes them.
Await beginspeak(const std::string& text) {
    if (state().systemVoiceInUse) {
        if (text.empty() || !state().systemVoice) return Await::nothing;
        state().systemVoiceSpeaking = true;
        if (toSystemVoice("speak", text, false)) return Await::systemVoice;
    }
    if (!state().voiceAllowed || text.empty() || !state().engine) return Await::nothing;
    toVoiceEngine("speak", text);
    return Await::engine;
}

bool engineBusy() { return state().engineSpeaking || (state().engine && state().engine->AudioPending()); }

// The awaited text has been said (or will never be): its waiter hears of it once.
void said() {
    if (state().saidTimer) state().saidTimer->stop();
    std::function<void()> done = std::move(state().whenSaid);
    state().whenSaid = nullptr;
    if (done) done();
}

} // namespace

void speak(const std::string& text) {
    ++state().generation;
    if (SpeechRecorder* recorder = state().recorder) {
        recorder->onSpeak(text, true);
        return;
    }
    switch (beginspeak(text)) {
    case Await::systemVoice:
        waitForSystemVoice(text);
        break;
    case Await::engine:
        waitForVoiceEngine();
        break;
    case Await::nothing:
        break;
    }
}

void speakthen(const std::string& text, std::function<void()> done) {
    ++state().generation;
    said(); // one awaited text at a time: an earlier one counts as said
    if (SpeechRecorder* recorder = state().recorder) {
        recorder->onSpeak(text, true);
        done();
        return;
    }
    const Await kind = beginspeak(text);
    if (kind == Await::nothing) {
        done();
        return;
    }
    SpeechState& st = state();
    st.whenSaid = std::move(done);
    const std::int64_t deadline = nowMs() + systemVoiceWaitLimitMs(text);
    if (!st.saidTimer) {
        st.saidTimer = std::make_unique<QTimer>();
        st.saidTimer->setTimerType(Qt::PreciseTimer);
    }
    QTimer& timer = *st.saidTimer;
    timer.disconnect();
    // The end is looked at often rather than announced: the engine tells it by flags that change on this
    // thread, and a text that makes no audio at all never announces anything.
    QObject::connect(&timer, &QTimer::timeout, [kind, deadline, text] {
        if (kind == Await::engine ? engineBusy() : state().systemVoiceSpeaking) {
            if (kind == Await::engine || nowMs() < deadline) return;
            state().systemVoiceSpeaking = false;
            obs::speechLog("timeout", loc::fromCp1250(text));
        }
        said();
    });
    timer.start(kSaidPollMs);
}

void speakasync(const std::string& text) {
    ++state().generation;
    if (SpeechRecorder* recorder = state().recorder) {
        recorder->onSpeak(text, false);
        return;
    }
    if (text.empty()) return;
    if (state().systemVoiceInUse) {
        if (!state().systemVoice || toSystemVoice("speakasync", text, false)) return;
    }
    if (state().voiceAllowed && state().engine) toVoiceEngine("speakasync", text);
}

void speakchar(const std::string& text) {
    ++state().generation;
    if (SpeechRecorder* recorder = state().recorder) {
        recorder->onSpeakChar(text);
        return;
    }
    if (!state().voiceReady) return;
    if (text.empty() || (text.size() == 1 && text[0] == '\0')) return;
    const auto first = static_cast<unsigned char>(text[0]);
    if (text.size() == 1 && iscapital(first, 2) && hooks().capitalTone) hooks().capitalTone();
    const std::string* name = keyName(first);
    if (!name || name->empty()) return;
    if (state().systemVoiceInUse) {
        if (!state().systemVoice || toSystemVoice("speakchar", *name, true)) return;
    }
    if (!state().engine) return;
    toVoiceEngine("speakchar", *name);
    waitForVoiceEngine();
}

void stopspeech() {
    ++state().generation;
    if (SpeechRecorder* recorder = state().recorder) {
        recorder->onStop();
        return;
    }
    if (state().systemVoiceInUse) {
        if (!state().systemVoice) return;
        obs::speechLog("stop", "");
        if (onSystemVoice([](SystemVoice& v) { v.purge(); })) return;
    }
    // A text still in synthesis counts as speaking: the stop must reach it before its audio starts.
    if (state().voiceReady && state().engine && (state().engineSpeaking || state().engine->AudioPending())) {
        obs::speechLog("stop", "");
        check(state().engine->AudioReset(), "AudioReset");
    }
}

} // namespace speech
