// Shared set-up of the speech tests: a clean speech state, a scripted engine and pump hooks that count.
#pragma once

#include "localization/string_table.h"
#include "speech/scripted_engine.h"
#include "speech/speech.h"
#include "speech/system_voice.h"
#include "speech/speech_state.h"
#include "localization/cp1250.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace speechtest {

// Every text the recorder seam hears, as "speak:<utf8>", "async:<utf8>", "char:<utf8>" or "stop".
struct Transcript : speech::SpeechRecorder {
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    void onSpeak(const std::string& t, bool wait) override {
        log->push_back((wait ? "speak:" : "async:") + loc::fromCp1250(t));
    }
    void onSpeakChar(const std::string& t) override { log->push_back("char:" + loc::fromCp1250(t)); }
    void onStop() override { log->push_back("stop"); }
};

inline std::vector<speech::TtsModeInfo> modes(std::initializer_list<const char*> names) {
    std::vector<speech::TtsModeInfo> out;
    for (const char* n : names) out.push_back({std::string("id-") + n, loc::toCp1250(n), ""});
    return out;
}

class SpeechFixture : public ::testing::Test {
protected:
    void SetUp() override {
        loc::language = loc::kEnglish;
        previousSpeech_ = speech::setstate(&speech_);
        speech::setRecorder(nullptr);
        speech::state().voiceAllowed = true;
        hooks = {[this] {
                     ++pumps;
                     if (onPump) onPump();
                 },
                 [this] {
                     ++waits;
                     if (waits > 10000) throw std::runtime_error("the wait never ends");
                     if (onWait) onWait(waits);
                 },
                 [this] { ++tones; },
                 {}};
        speech::setHooks(hooks);
    }
    void TearDown() override {
        speech::setRecorder(nullptr);
        speech::setHooks({});
        speech::speechshutdown();
        speech::setSystemVoiceFactory(speech::connectSpeechDispatcher);
        speech::setstate(previousSpeech_);
    }

    // Installs a scripted enumerator with the given voices and selects the first as the engine.
    speech::ScriptedEnum& useScriptedEngine(std::vector<speech::TtsModeInfo> m = modes({"Alpha", "Beta"})) {
        auto e = std::make_unique<speech::ScriptedEnum>(std::move(m), calls);
        speech::ScriptedEnum* raw = e.get();
        speech::speechinit([&e] { return std::move(e); });
        return *raw;
    }
    void selectFirst() {
        speech::state().mode = scripted().modes.front();
        speech::selectvoice();
    }
    speech::ScriptedEnum& scripted() { return static_cast<speech::ScriptedEnum&>(*speech::state().enumerator); }
    speech::ScriptedEngine& engine() { return static_cast<speech::ScriptedEngine&>(*speech::state().engine); }

    // Switches to the system voice through a recording double.
    speech::RecordingSystemVoice& useSystemVoice() {
        speech::RecordingSystemVoice* raw = nullptr;
        speech::setSystemVoiceFactory([&raw](std::string&) {
            auto v = std::make_unique<speech::RecordingSystemVoice>();
            raw = v.get();
            return v;
        });
        EXPECT_EQ(speech::setSystemVoiceInUse(true), "");
        return *raw;
    }

    // The engine calls recorded after the set-up (selectvoice's probing is cleared).
    std::vector<std::string> engineCalls() const { return *calls; }
    void clearCalls() { calls->clear(); }
    // The clock that bounds a wait for the system voice, beside the counting hooks.
    void setClock(std::function<std::int64_t()> nowMs) {
        hooks.nowMs = std::move(nowMs);
        speech::setHooks(hooks);
    }

    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    speech::SpeechHooks hooks;
    int pumps = 0, waits = 0, tones = 0;
    std::function<void()> onPump;
    std::function<void(int)> onWait;

private:
    speech::SpeechState speech_; // each test's own
    speech::SpeechState* previousSpeech_ = nullptr;
};

} // namespace speechtest
