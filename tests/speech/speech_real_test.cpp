// The real engines: espeak-ng through the OpenAL device (null output) and Speech Dispatcher, through the
// speech operations as the program calls them. Speech Dispatcher must be running
// (scripts/speech-services.sh start); without it that test is skipped with a message.
#include "speech/speech_fixture.h"

#include "sound/openal_device.h"

#include <libspeechd.h>

#include <QCoreApplication>
#include <QTest>

#include <cstdlib>

using namespace speech;

namespace {

struct RecordingSink : TtsNotifySink {
    std::vector<std::string> events;
    void AudioStart(std::uint64_t) override { events.push_back("start"); }
    void AudioStop(std::uint64_t) override { events.push_back("stop"); }
};

class RealEngines : public ::testing::Test {
protected:
    void SetUp() override {
        speechshutdown();
        setRecorder(nullptr);
        setHooks({}); // Qt's own event loop
        speech::state().systemVoiceInUse = false;
        speech::state().voiceAllowed = true;
        speech::state().voiceReady = false;
        speech::state().engineSpeaking = speech::state().systemVoiceSpeaking = false;
    }
    void TearDown() override {
        speechshutdown();
        setSystemVoiceFactory(connectSpeechDispatcher);
    }
};

TEST_F(RealEngines, EspeakSpeaksCzechThroughTheSoundDevice) {
    std::shared_ptr<snd::SoundDevice> device = snd::openDefaultDevice();
    setSpeechAudio([device] { return device->createStream(); });
    speechinit();
    ASSERT_TRUE(olderInterfaceAvailable());
    speech::state().mode = TtsModeInfo{};
    speech::state().enumerator->Reset();
    ASSERT_TRUE(speech::state().enumerator->Next(*speech::state().mode));
    EXPECT_EQ(speech::state().mode->modeName, "Czech");
    selectvoice();
    RecordingSink sink;
    std::uint32_t key = 0;
    ASSERT_EQ(speech::state().engine->Register(&sink, key), S_OK);

    speak(loc::toCp1250("Dobrý den."));
    EXPECT_EQ(sink.events, (std::vector<std::string>{"start", "stop"}));
    EXPECT_FALSE(speech::state().engineSpeaking);

    // Stopped in the middle: the audio ends at once and nothing more comes.
    sink.events.clear();
    speakasync(loc::toCp1250("Toto je dlouhá věta, kterou přerušíme dřív, než ji hlas stihne doříct až do konce."));
    ASSERT_TRUE(QTest::qWaitFor([] { return speech::state().engineSpeaking; }, 20000));
    stopspeech();
    EXPECT_FALSE(speech::state().engineSpeaking);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"start", "stop"}));
    QTest::qWait(300);
    EXPECT_EQ(sink.events.size(), 2u);
    speech::state().engine->UnRegister(key);
}

TEST_F(RealEngines, SpeechDispatcherReportsBeginAndEnd) {
    // Probe without starting a daemon: the test must not spawn one behind the tester's back.
    char* error = nullptr;
    SPDConnection* probe = spd_open2("vokala-test", "probe", nullptr, SPD_MODE_SINGLE, nullptr, 0, &error);
    std::free(error);
    if (!probe) GTEST_SKIP() << "Speech Dispatcher is not running; start it with scripts/speech-services.sh start";
    spd_close(probe);

    ASSERT_EQ(setSystemVoiceInUse(true), "");
    int begins = 0, ends = 0;
    speech::state().systemVoice->onStreamStart = [&] {
        ++begins;
        speech::state().systemVoiceSpeaking = true;
    };
    speech::state().systemVoice->onStreamEnd = [&] {
        ++ends;
        speech::state().systemVoiceSpeaking = false;
    };
    speak(loc::toCp1250("Dobrý den."));
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1) << "the wait ended by its time limit, not by the end event";

    // A key name as SSML, then a purge: the end (cancel) event arrives for it.
    echokeys[0] = {'a', "<a> & b"};
    speakchar("a");
    ASSERT_TRUE(QTest::qWaitFor([&] { return begins == 2; }, 20000));
    stopspeech();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends == 2; }, 20000));
    EXPECT_FALSE(speech::state().systemVoiceSpeaking);
}

} // namespace
