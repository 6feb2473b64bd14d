// The espeak-ng engine layer: its voices, control tags, attribute ranges, and the audio notifications that
// follow the stream's playback (a fake stream here, so the test decides when the audio has played).
#include "speech/speech_fixture.h"

#include "speech/espeak_engine.h"
#include "speech/speech_state.h"
#include "sound/wave_bank.h"

#include <map>
#include <QTest>

using namespace speech;
using speechtest::SpeechFixture;

namespace {

// Drives the speech engine with a fake stream that counts what it is given and plays nothing, so
// the test decides when the audio has been heard. The enumerator receives a factory for such
// streams, and the streams share one State kept by the fixture, which stays readable after an
// engine owns the stream. Notifications land in a RecordingSink in order of arrival, and the tests
// wait for them with qWaitFor, which keeps the Qt event loop running. Tag parsing is tested
// without an engine.
struct FakeStream : snd::PcmStream {
    struct State {
        // Counts samples since the last stop, not those still unheard; letting the audio end does
        // not lower it.
        std::size_t samples = 0;
        int queues = 0, stops = 0;
        int rate = 0;
        bool holding = true; // the queued audio "plays" until the test lets it end
    };
    explicit FakeStream(std::shared_ptr<State> s) : state(std::move(s)) {}
    void queue(const std::int16_t*, std::size_t count, int sampleRate) override {
        state->samples += count;
        state->rate = sampleRate;
        ++state->queues;
    }
    void stop() override {
        ++state->stops;
        // Clearing the count makes playing() false even while holding is still true, as a stopped
        // stream should look.
        state->samples = 0;
    }
    bool playing() override { return state->samples > 0 && state->holding; }
    void setVolume(int) override {}
    std::shared_ptr<State> state;
};

struct RecordingSink : TtsNotifySink {
    std::vector<std::string> events;
    void AudioStart(std::uint64_t) override { events.push_back("start"); }
    void AudioStop(std::uint64_t) override { events.push_back("stop"); }
};

class EspeakEngineTest : public SpeechFixture {
protected:
    void SetUp() override {
        SpeechFixture::SetUp();
        std::string error;
        // Each stream made here shares the fixture's State, so the counts of several streams would
        // add up in one place.
        en = createEspeakEnum([this] { return std::make_unique<FakeStream>(stream); }, error);
        ASSERT_TRUE(en) << error;
    }
    // Takes the first mode after a Reset; that this is Czech rests on the order checked by the
    // voice list test.
    std::unique_ptr<TtsEngine> selectCzech() {
        TtsModeInfo first;
        en->Reset();
        EXPECT_TRUE(en->Next(first));
        std::unique_ptr<TtsEngine> e;
        EXPECT_EQ(en->Select(first.modeId, e), S_OK);
        return e;
    }
    std::shared_ptr<FakeStream::State> stream = std::make_shared<FakeStream::State>();
    std::unique_ptr<TtsEnum> en;
};

TEST_F(EspeakEngineTest, ListsVoicesCzechFirstWithoutVariantsOrMbrola) {
    std::vector<TtsModeInfo> all;
    TtsModeInfo m;
    en->Reset();
    while (en->Next(m)) all.push_back(m);
    ASSERT_GT(all.size(), 1u);
    EXPECT_EQ(all[0].modeName, "Czech");
    for (const auto& mode : all) {
        // rfind with position 0 looks only at the very start, so a result other than 0 means the
        // id lacks that prefix.
        EXPECT_NE(mode.modeId.rfind("mb/", 0), 0u) << mode.modeId;
        EXPECT_NE(mode.modeId.rfind("variants/", 0), 0u) << mode.modeId;
        EXPECT_NE(mode.modeName, "Jakub");
    }
    en->Reset();
    ASSERT_TRUE(en->Next(m));
    EXPECT_EQ(m.modeName, "Czech"); // Reset starts again at the first mode

    std::unique_ptr<TtsEngine> e;
    EXPECT_EQ(en->Select("no such voice", e), E_INVALIDARG);
    std::string error;
    // Without a stream factory the enumerator is still created; it is Select that fails, with a
    // different code from that for an unknown voice.
    auto noAudio = createEspeakEnum(nullptr, error);
    ASSERT_TRUE(noAudio);
    EXPECT_EQ(noAudio->Select(all[0].modeId, e), E_FAIL);
}

TEST(ControlTags, ParseIntoEngineUnits) {
    struct Case {
        const char* tags;
        bool ok;
        // Values expected after parsing. Numbers out of range go to the nearest end: speed 10
        // becomes 80. Volume moves from a 16-bit level to a scale of 200: 51200 x 200 / 65535 is
        // 156.25, kept as 156.
        int speed, pitch, volume;
    } cases[] = {
        {"\\Pit=120\\", true, 175, 99, 100}, // above espeak-ng's pitch range: its maximum
        {"\\Pit=40\\", true, 175, 40, 100},
        {"\\Spd=200\\", true, 200, 50, 100},
        {"\\Spd=10\\", true, 80, 50, 100},
        {"\\Vol=51200\\", true, 175, 50, 156}, // position 200 of the volume bar
        {"\\Vol=65280\\", true, 175, 50, 199}, // position 255
        {"\\Vol=0\\\\Spd=450\\", true, 450, 50, 0},
        {"\\vol=0\\", true, 175, 50, 0},
        {"\\Rst\\\\Emp=3\\", true, 175, 50, 100}, // tags of no concern here are ignored
        {"Pit=3", false, 175, 50, 100},
        {"\\Pit=x\\", false, 175, 50, 100},
        {"\\Pit=3", false, 175, 50, 100},
    };
    for (const auto& c : cases) {
        // Fresh values for each row, so a setting that no tag touches must still show 175, 50 or
        // 100.
        int speed = 175, pitch = 50, volume = 100;
        EXPECT_EQ(parseControlTags(c.tags, speed, pitch, volume), c.ok) << c.tags;
        // After a refused string the three values are not checked, so callers should not rely on
        // them.
        if (!c.ok) continue;
        EXPECT_EQ(speed, c.speed) << c.tags;
        EXPECT_EQ(pitch, c.pitch) << c.tags;
        EXPECT_EQ(volume, c.volume) << c.tags;
    }
    EXPECT_EQ(espeakVolumeToChannels(200), 0xFFFFFFFFu);
    // Both 16-bit halves carry the same level: 65535 x 100 / 200 = 32767.5, cut to 7FFF.
    EXPECT_EQ(espeakVolumeToChannels(100), 0x7FFF7FFFu);
    EXPECT_EQ(espeakVolumeToChannels(0), 0u);
    // The way back has to round: 7FFF gives 99.998 on the scale of 200 and must return as 100.
    for (int v = 0; v <= 200; ++v) EXPECT_EQ(channelsToEspeakVolume(espeakVolumeToChannels(v)), v);
}

TEST_F(EspeakEngineTest, SelectVoiceProbesEspeakRanges) {
    speech::state().enumerator = std::move(en);
    // The mode must hold a value before Next writes through it, and selectvoice below works from
    // this shared state.
    speech::state().mode = TtsModeInfo{};
    speech::state().enumerator->Reset();
    speech::state().enumerator->Next(*speech::state().mode);
    selectvoice();
    const auto& found = speech::state().tracks;
    ASSERT_TRUE(found[0] && found[1] && found[2]);
    const TrackSetting speed = *found[static_cast<std::size_t>(Track::speed)];
    EXPECT_EQ(speed.min, 80u);
    EXPECT_EQ(speed.max, 450u);
    EXPECT_EQ(speed.position, 175);
    // A tenth of the range: (450 - 80) / 10 = 37.
    EXPECT_EQ(speed.tick, 37);
    EXPECT_EQ(found[static_cast<std::size_t>(Track::pitch)]->min, 0u);
    EXPECT_EQ(found[static_cast<std::size_t>(Track::pitch)]->max, 99u);
    const TrackSetting volumeBar = *found[static_cast<std::size_t>(Track::volume)];
    EXPECT_EQ(volumeBar.min, 0u);
    EXPECT_EQ(volumeBar.max, 255u);
    EXPECT_EQ(volumeBar.position, 127);
    std::uint32_t volume = 0;
    ASSERT_EQ(speech::state().engine->Inject("\\Vol=51200\\"), S_OK);
    speech::state().engine->VolumeGet(volume);
    // The level comes back through the 0 to 200 scale, so each half holds 156 x 65535 / 200 =
    // 51117, not the 51200 sent.
    EXPECT_EQ(volume, espeakVolumeToChannels(156));
}

TEST_F(EspeakEngineTest, AudioStartsWithTheSamplesAndStopsWhenTheyHavePlayed) {
    auto e = selectCzech();
    RecordingSink sink;
    std::uint32_t key = 0;
    ASSERT_EQ(e->Register(&sink, key), S_OK);
    ASSERT_EQ(e->TextData(loc::toCp1250("Dobrý den, žluťoučký kůň.")), S_OK);
    EXPECT_TRUE(e->AudioPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sink.events.empty(); }, 20000));
    EXPECT_EQ(sink.events, std::vector<std::string>{"start"});
    EXPECT_GT(stream->samples, 0u);
    EXPECT_EQ(stream->rate, 22050);
    // The synthesis ends long before the audio has played: no stop while the stream still plays.
    QTest::qWait(200);
    EXPECT_EQ(sink.events, std::vector<std::string>{"start"});
    // From here playing() is false although nobody called stop, which is how audio that has run
    // out looks to the engine.
    stream->holding = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.events.size() == 2; }, 20000));
    EXPECT_EQ(sink.events.back(), "stop");
    EXPECT_FALSE(e->AudioPending());
    EXPECT_EQ(e->UnRegister(key), S_OK);
}

TEST_F(EspeakEngineTest, ResetStopsSynthesisAndQueuedAudio) {
    auto e = selectCzech();
    RecordingSink sink;
    std::uint32_t key = 0;
    e->Register(&sink, key);
    std::string longText;
    // Forty sentences give the reset below a long text to interrupt.
    for (int i = 0; i < 40; ++i) longText += "Toto je dlouhá věta, kterou nikdo nedoposlouchá. ";
    e->TextData(loc::toCp1250(longText));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sink.events.empty(); }, 20000));
    // Only the difference counts, since the engine may have stopped the stream before this point.
    const int stopsBefore = stream->stops;
    ASSERT_EQ(e->AudioReset(), S_OK);
    // No event loop is run by the test between the reset and this check, so the stop notification
    // must arrive before AudioReset returns.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(stream->stops, stopsBefore + 1);
    EXPECT_FALSE(e->AudioPending());
    const int queues = stream->queues;
    QTest::qWait(300);
    // Any buffer synthesised before the reset but delivered during the wait would raise this
    // count.
    EXPECT_EQ(stream->queues, queues) << "audio of the stopped text kept coming";
    EXPECT_EQ(sink.events.size(), 2u);
    // Speaking again after a reset works.
    e->TextData("ahoj");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.events.size() == 3; }, 20000));
    EXPECT_EQ(sink.events.back(), "start");
    // Ends the speech while the sink still exists; as a later local, the sink is destroyed before
    // the engine.
    e->AudioReset();
}

} // namespace
