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
        usesapi5 = false;
        voiceallowed = true;
        voiceready = false;
        sapi4speaking = sapi5speaking = false;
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
    ttsmode = TtsModeInfo{};
    ttsenum->Reset();
    ASSERT_TRUE(ttsenum->Next(*ttsmode));
    EXPECT_EQ(ttsmode->modeName, "Czech");
    selectvoice();
    RecordingSink sink;
    std::uint32_t key = 0;
    ASSERT_EQ(ttscentral->Register(&sink, key), S_OK);

    speak(loc::toCp1250("Dobrý den."));
    EXPECT_EQ(sink.events, (std::vector<std::string>{"start", "stop"}));
    EXPECT_FALSE(sapi4speaking);

    // Stopped in the middle: the audio ends at once and nothing more comes.
    sink.events.clear();
    speakasync(loc::toCp1250("Toto je dlouhá věta, kterou přerušíme dřív, než ji hlas stihne doříct až do konce."));
    ASSERT_TRUE(QTest::qWaitFor([] { return sapi4speaking; }, 20000));
    stopspeech();
    EXPECT_FALSE(sapi4speaking);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"start", "stop"}));
    QTest::qWait(300);
    EXPECT_EQ(sink.events.size(), 2u);
    ttscentral->UnRegister(key);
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
    voice5->onStreamStart = [&] {
        ++begins;
        sapi5speaking = true;
    };
    voice5->onStreamEnd = [&] {
        ++ends;
        sapi5speaking = false;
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
    EXPECT_FALSE(sapi5speaking);
}

} // namespace
