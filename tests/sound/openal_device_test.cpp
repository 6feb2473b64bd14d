// The OpenAL Soft wave bank on the null output: finding waves, their settings, playing, stopping, the stream.
#include "sound/openal_device.h"
#include "sound/standard_bank.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Runs the OpenAL wave bank through its public interface. Each fixture test gets a fresh device
// and a wave list loaded with the standard bank, drives waves taken from it by reference, and
// reads the result back through the getters, snd::soundingCopies or the sound log. A load comes
// before any lookup, and a reference from find is used only while that load stands. The tests of
// octave choice, resampling and gain call plain functions and need no device.
class OpenAl : public ::testing::Test {
protected:
    void SetUp() override {
        device = snd::openDefaultDevice();
        list = device->createWaveList();
        list->load(snd::makeStandardBank());
    }
    // Waits for a condition the output reaches on its own; the cap only keeps a broken build from hanging.
    template <class F> static bool eventually(F done) {
        const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the clock, so one that already holds returns at once
        // without a sleep.
        while (!done()) {
            if (std::chrono::steady_clock::now() > cap) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Members are destroyed in reverse order, so here the list goes before the device;
    // WaveListOutlivesTheDevice covers the opposite order.
    std::unique_ptr<snd::SoundDevice> device;
    std::unique_ptr<snd::WaveList> list;
};

TEST_F(OpenAl, FindsWavesWithoutRegardToCaseAndNamesTheMissingOne) {
    // Forty tones, snd10 to snd49, plus beep and four clicks; that is why snd50 below is missing.
    EXPECT_EQ(list->count(), 45u);
    // Comparing addresses shows that both spellings reach the same wave, not two equal ones.
    EXPECT_EQ(&list->find("SND11"), &list->find("snd11"));
    EXPECT_EQ(list->find("Click6").name(), "click6");
    EXPECT_EQ(list->findOrNull("snd50"), nullptr);
    try {
        list->find("snd99");
        ADD_FAILURE();
    } catch (const snd::WaveNotFound& e) {
        EXPECT_STREQ(e.what(), "Wave 'snd99' not found");
    }
    // A new load replaces the whole collection.
    list->load({{"only", 8000, 1, 8, {128, 130}}});
    EXPECT_EQ(list->count(), 1u);
    EXPECT_EQ(list->findOrNull("snd11"), nullptr);
}

TEST_F(OpenAl, SettingsAreKeptAndClampedToTheirRanges) {
    snd::Wave& w = list->find("snd11");
    // A tone wave holds one period of 64 samples, so 440 Hz needs 64 x 440 = 28160 samples a
    // second.
    EXPECT_EQ(w.frequency(), snd::kToneSamples * 440);
    EXPECT_EQ(w.volume(), 0);
    EXPECT_FALSE(w.looped());
    for (int rate : {128, 28160, 262144}) {
        w.setFrequency(rate);
        EXPECT_EQ(w.frequency(), rate);
    }
    struct {
        int given, kept;
    } volumes[] = {{-2000, -2000}, {-10000, -10000}, {-20000, -10000}, {300, 0}};
    // Volumes are hundredths of a decibel, kept within -10000 to 0: -20000 reads back as -10000
    // and 300 as 0.
    for (auto v : volumes) {
        w.setVolume(v.given);
        EXPECT_EQ(w.volume(), v.kept);
    }
}

TEST_F(OpenAl, LoopedWaveRestartsAndStopsWhenItsLoopFlagChanges) {
    snd::Wave& w = list->find("snd15");
    w.setLooped(true);
    for (int rate : {128, 28160, 262144}) { // the lowest and highest rates use resampled copies
        w.setFrequency(rate);
        w.play(true); // a looped wave never waits
        // Nothing stops the wave between passes, so a count of 1 shows that playing a loop again
        // replaces the sounding copy instead of adding one.
        EXPECT_EQ(snd::soundingCopies(w), 1) << rate;
    }
    w.setLooped(false);
    EXPECT_EQ(snd::soundingCopies(w), 0);
    w.setLooped(true);
    w.play(false);
    w.setVolume(-2000);
    w.setFrequency(440 * 64);
    // The rate fell from 262144 to 28160 while the loop sounded, and still exactly one copy is
    // left.
    EXPECT_EQ(snd::soundingCopies(w), 1);
    w.stop();
    EXPECT_EQ(snd::soundingCopies(w), 0);
}

TEST_F(OpenAl, StopSilencesEveryCopyAndPlayWithWaitReturnsWhenDone) {
    snd::Wave& beep = list->find("beep");
    beep.play(false);
    beep.play(false);
    // Unlike a loop, an unlooped wave played twice overlaps itself, and the single stop below must
    // silence both copies.
    EXPECT_EQ(snd::soundingCopies(beep), 2);
    beep.stop();
    EXPECT_EQ(snd::soundingCopies(beep), 0);

    snd::Wave& click = list->find("click6");
    click.play(true);
    EXPECT_EQ(snd::soundingCopies(click), 0);
    click.setFrequency(11025); // half its own rate: played from a copy two octaves up
    click.play(true);
    EXPECT_EQ(snd::soundingCopies(click), 0);
}

TEST_F(OpenAl, WaveListOutlivesTheDevice) {
    device.reset(); // the owner frees the device before the wave list
    snd::Wave& w = list->find("snd11");
    w.setLooped(true);
    w.play(false);
    EXPECT_EQ(snd::soundingCopies(w), 1);
    w.stop();
}

TEST_F(OpenAl, PlaysAndStopsAreLogged) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vokala-sound-log-" + std::to_string(::getpid()))).string();
    std::filesystem::remove(path);
    ::setenv("VOKALA_SOUND_LOG", path.c_str(), 1);
    // Asked for in capitals, yet logged below under the bank's own spelling.
    snd::Wave& w = list->find("SND11");
    w.setLooped(true);
    w.setFrequency(28160);
    w.setVolume(-600);
    w.play(false);
    w.stop();
    ::unsetenv("VOKALA_SOUND_LOG");
    w.play(false); // not logged any more
    w.stop();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines;
    // Drops whatever stands before the first tab and keeps the tab itself; a line without a tab
    // would make substr throw.
    for (std::string line; std::getline(text, line);) lines.push_back(line.substr(line.find('\t')));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"\tplay\tsnd11 rate=28160 volume=-600 looped=1 wait=0", "\tstop\tsnd11"}));
    std::filesystem::remove(path);
}

TEST_F(OpenAl, StreamPlaysUntilItsLastSampleAndStopDropsTheRest) {
    auto stream = device->createStream();
    EXPECT_FALSE(stream->playing());
    std::vector<std::int16_t> speech(2205, 1000); // 0.1 s
    stream->setVolume(-1000);
    stream->queue(speech.data(), speech.size(), 22050);
    // 2205 samples last 0.1 s at 22050 but about 0.14 s at 16000, so both end far inside the
    // ten-second cap.
    stream->queue(speech.data(), speech.size(), 16000); // another rate joins the same queue
    EXPECT_TRUE(stream->playing());
    EXPECT_TRUE(eventually([&] { return !stream->playing(); }));

    // Five seconds of sound, so playing() turning false right after stop cannot come from the
    // audio running out.
    std::vector<std::int16_t> long_(22050 * 5, 1000);
    stream->queue(long_.data(), long_.size(), 22050);
    EXPECT_TRUE(stream->playing());
    stream->stop();
    EXPECT_FALSE(stream->playing());
    stream->queue(speech.data(), speech.size(), 22050); // usable again after a stop
    EXPECT_TRUE(stream->playing());
}

TEST(OctaveChoice, KeepsTheStepInItsSafeRangeAndExact) {
    for (int out : {44100, 48000}) {
        // Growing by about a quarter tries some three rates in each octave: 128, 161, 202 and so
        // on.
        for (int rate = snd::kMinFrequency; rate <= snd::kMaxFrequency; rate = rate * 5 / 4 + 1) {
            // The step is rate x 2^octave / output rate. The allowed range spans a factor of two
            // with only its upper end included, so exactly one octave fits each rate.
            const snd::OctaveChoice c = snd::chooseOctave(rate, out);
            EXPECT_GT(c.step, 0.5) << rate;
            EXPECT_LE(c.step, 1.0) << rate;
            EXPECT_DOUBLE_EQ(c.step, std::ldexp(double(rate), c.octave) / out) << rate;
        }
    }
    EXPECT_EQ(snd::chooseOctave(48000, 48000).octave, 0);
    // 128 x 256 / 48000 is 0.683; octave 7 would give 0.341, too low, and octave 9 would give
    // 1.365, too high.
    EXPECT_EQ(snd::chooseOctave(128, 48000).octave, 8);
    EXPECT_EQ(snd::chooseOctave(262144, 48000).octave, -3);
}

TEST(Resampling, OctaveCopiesKeepTheToneAndDropWhatTheyCannotHold) {
    constexpr double pi = 3.14159265358979323846;
    auto cycle = [&](int n, bool withHigh) {
        std::vector<float> s(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            s[i] = float(0.5 * std::sin(2 * pi * i / n) + (withHigh ? 0.3 * std::sin(2 * pi * 20 * i / n) : 0));
        return s;
    };
    // Up four octaves: the same curve, finer.
    const std::vector<float> up = snd::resampleOctave(cycle(64, false), 1, 4, true);
    ASSERT_EQ(up.size(), 1024u);
    const std::vector<float> fine = cycle(1024, false);
    for (std::size_t i = 0; i < up.size(); ++i) ASSERT_NEAR(up[i], fine[i], 2e-3) << i;
    // Down two octaves: 16 samples hold harmonics up to 7, so harmonic 20 is filtered away, not folded back.
    const std::vector<float> down = snd::resampleOctave(cycle(64, true), 1, -2, true);
    // On 16 samples an unfiltered harmonic 20 would fold onto harmonic 4 (20 - 16) with amplitude
    // 0.3, far outside the tolerance below.
    ASSERT_EQ(down.size(), 16u);
    const std::vector<float> fundamental = cycle(16, false);
    for (std::size_t i = 0; i < down.size(); ++i) ASSERT_NEAR(down[i], fundamental[i], 5e-3) << i;
}

TEST(Gain, HundredthsOfDecibels) {
    EXPECT_FLOAT_EQ(snd::gainFor(0), 1.f);
    EXPECT_FLOAT_EQ(snd::gainFor(-2000), 0.1f);
    EXPECT_NEAR(snd::gainFor(-600), 0.501f, 1e-3);
    // The rule 10^(v/2000) gives 0.1 for -2000 but would leave 0.00001 here; the bottom of the
    // range must be true silence.
    EXPECT_EQ(snd::gainFor(-10000), 0.f);
}

} // namespace

namespace {

// Counts log lines whose whole field is "stop"; a log that cannot be opened counts as 0.
int stopLines(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.find("\tstop\t") != std::string::npos;
    return n;
}

TEST_F(OpenAl, TheSoundLogWritesStopOnlyWhereSoundReallyStops) {
    const std::string log = ::testing::TempDir() + "/stops.log";
    std::remove(log.c_str());
    setenv("VOKALA_SOUND_LOG", log.c_str(), 1);
    snd::Wave& w = list->find("snd11");
    w.setLooped(true);
    w.play(false);
    w.stop();
    w.stop(); // silent already
    EXPECT_EQ(stopLines(log), 1);

    // A wave played again by a later request is that request's: the earlier one's stop silences nothing.
    snd::Wave& t = list->find("snd15");
    t.setLooped(true);
    auto first = list->startTones({&t}, 3000);
    auto second = list->startTones({&t}, 3000);
    // The second request takes the wave over, so there is one copy, not two.
    EXPECT_EQ(snd::soundingCopies(t), 1);
    first->stop();
    EXPECT_EQ(stopLines(log), 1);
    EXPECT_EQ(snd::soundingCopies(t), 1);
    second->stop();
    second->stop();
    t.stop();
    // Of the three stops since the last count, only the first silenced anything, so one line is
    // added.
    EXPECT_EQ(stopLines(log), 2);
    EXPECT_EQ(snd::soundingCopies(t), 0);
    unsetenv("VOKALA_SOUND_LOG");
}

} // namespace
