// The runtime commands: tones with their substitutions, beep and click, key reads, and the functions.
#include "support/fake_host.h"
#include "runtime/commands.h"
#include "runtime/observer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

using snd::WaveEvent;
using testing_support::FakeHost;

namespace {

// Every test gets its own fixture object, so the clock, the recorder and the queued keys and
// timers in `host` start afresh each time. A test drives `host.state` and then reads the outcome
// from `events()` and `host.now`.
class Commands : public ::testing::Test {
protected:
    // runreset() leaves a pending key where it is, as RunResetKeepsTheRowAndTheKey shows, so the
    // key buffer has to be emptied separately. The reset also sets the last wave and the last
    // duration to 1, which the first step of the wave table below relies on.
    void SetUp() override {
        host.state.vokalasounds = true;
        host.state.sndvolume = 0;
        host.state.keybuffer.clear();
        host.state.runreset();
    }
    void TearDown() override { host.state.vokalasounds = true; }
    std::vector<WaveEvent>& events() { return host.recorder().events; }
    FakeHost host;
};

TEST_F(Commands, ChordPlaysOneLoopedWavePerPlaceAndStopsThemAfterTheDuration) {
    host.state.sndvolume = -300;
    // A wave name is "snd", the place of the tone counted from 1, then the wave number, so the
    // second tone with wave 8 plays "snd28". The rate is the whole part of the tone times 64:
    // 355.9 gives 355 * 64 = 22720. A tone of 0 is played as 2, giving 128.
    host.state.playtones({300, 355.9, 0}, 150, 8);
    // Three plays followed by three stops. The check is fatal because the loop below indexes all
    // six events.
    ASSERT_EQ(events().size(), 6u);
    const char* names[] = {"snd18", "snd28", "snd38"};
    int rates[] = {300 * 64, 355 * 64, 2 * 64};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events()[static_cast<std::size_t>(i)].kind, WaveEvent::Play);
        EXPECT_EQ(events()[static_cast<std::size_t>(i)].name, names[i]);
        EXPECT_EQ(events()[static_cast<std::size_t>(i)].frequency, rates[i]);
        EXPECT_TRUE(events()[static_cast<std::size_t>(i)].looped);
        EXPECT_EQ(events()[static_cast<std::size_t>(i)].volume, -300);
        EXPECT_EQ(events()[static_cast<std::size_t>(i + 3)].kind, WaveEvent::Stop);
        EXPECT_EQ(events()[static_cast<std::size_t>(i + 3)].name, names[i]);
    }
    // The fake clock has moved by exactly the duration, and neither the wait flag nor the timer is
    // left on.
    EXPECT_EQ(host.now, 150);
    EXPECT_FALSE(host.state.tonewait);
    EXPECT_FALSE(host.timerRunning());
}

TEST_F(Commands, WaveAboveNineAndNegativeDurationTakeTheLastOnes) {
    // The steps depend on their order, since each one leaves its wave and duration behind for the
    // next. Step two stores 3 and 150. 12.5 is above nine, so wave 3 stays, while 40.9 is cut to
    // 40 and stored. The last step cuts 4.7 to wave 4 and takes the stored 40 for its negative
    // duration.
    struct Step {
        double wave, duration;
        const char* name;
        long long lasted;
    } steps[] = {
        {10, -1, "snd11", 1}, // right after a reset: wave 1 for 1 ms
        {3, 150, "snd13", 150}, {10, -1, "snd13", 150}, {12.5, 40.9, "snd13", 40}, {4.7, -5, "snd14", 40},
    };
    for (const auto& s : steps) {
        events().clear();
        // The clock runs on through all the steps, so each wait is measured as a difference.
        long long before = host.now;
        host.state.playtones({440}, s.duration, s.wave);
        ASSERT_FALSE(events().empty());
        EXPECT_EQ(events().front().name, s.name);
        EXPECT_EQ(host.now - before, s.lasted) << s.name;
    }
}

TEST_F(Commands, SoundsOffSilencesTonesBeepsAndClicksAndKeepsTheLastValues) {
    host.state.playtones({440}, 150, 3);
    host.state.vokalasounds = false;
    events().clear();
    long long before = host.now;
    // With sounds on, this call would store wave 5 and duration 3000. The checks below expect 3
    // and 150 from the first call, and a clock that has not moved.
    host.state.playtones({440}, 3000, 5);
    host.state.beep();
    host.state.click(6);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(host.now, before);
    EXPECT_EQ(host.state.lastwave, 3);
    EXPECT_EQ(host.state.lastduration, 150);
}

TEST_F(Commands, AKeyDuringALongChordEndsItAtOnce) {
    // The callback runs inside the wait of playtones(), when the fake clock reaches 200. Ending
    // the wait there cuts the 3000 ms chord short, and the waves still get their stops.
    host.scheduled.push_back({200, [this] {
                                  host.state.keybuffer = "a";
                                  host.state.endtonewait(); // what every key press does
                              }});
    host.state.playtones({300, 400, 500}, 3000, 8);
    EXPECT_EQ(host.now, 200);
    EXPECT_EQ(events().back().kind, WaveEvent::Stop);
    // Ending the chord does not use up the key, so a later inkey() can still return it.
    EXPECT_EQ(host.state.keybuffer, "a");
}

TEST_F(Commands, AFailedPlaceOfAChordStopsThePlacesAlreadyStartedThenRaises) {
    // Counting starts at 2 because a failure at place 1 would leave no earlier wave to stop. With
    // `failing` at 3, places 1 and 2 are already looping when "snd38" throws.
    for (int failing = 2; failing <= 4; ++failing) {
        events().clear();
        const std::string failingName = "snd" + std::to_string(failing) + "8";
        host.recorder().onEvent = [&](const WaveEvent& e) {
            if (e.kind == WaveEvent::Play && e.name == failingName)
                throw std::runtime_error("The sound output has no free voice left");
        };
        EXPECT_THROW(host.state.playtones({300, 400, 500, 600}, 3000, 8), std::runtime_error);
        // The hook refers to `failingName`, which ends with this pass of the loop, so it is
        // removed before the name goes away.
        host.recorder().onEvent = nullptr;
        for (int place = 1; place < failing; ++place) {
            const std::string name = "snd" + std::to_string(place) + "8";
            // The waves are looped, so one without a final Stop would sound on. The last event of
            // each earlier place is therefore the one that counts.
            const WaveEvent* last = nullptr;
            for (const auto& e : events())
                if (e.name == name) last = &e;
            ASSERT_NE(last, nullptr) << name;
            EXPECT_EQ(last->kind, WaveEvent::Stop) << name << " keeps sounding after place " << failing << " failed";
        }
        EXPECT_FALSE(host.state.tonewait);
    }
}

TEST_F(Commands, BeepAndClickPlayOnceAndWaitAtTheSoundVolume) {
    host.state.sndvolume = -2000;
    host.state.beep();
    // The number is cut to its whole part, so 16.8 plays "click16".
    host.state.click(16.8);
    ASSERT_EQ(events().size(), 2u);
    EXPECT_EQ(events()[0].name, "beep");
    EXPECT_EQ(events()[1].name, "click16");
    for (const auto& e : events()) {
        EXPECT_TRUE(e.wait);
        EXPECT_EQ(e.volume, -2000);
    }
}

TEST_F(Commands, MissingWaveRaisesItsName) {
    // With no waves loaded, the lookup of "click7" has to fail, and the error must carry the full
    // wave name.
    host.recorder().load({});
    try {
        host.state.click(7);
        FAIL();
    } catch (const snd::WaveNotFound& e) {
        EXPECT_STREQ(e.what(), "Wave 'click7' not found");
    }
}

// A key in the buffer is returned first and removed. Once the buffer is empty, inkey() gets its
// answer from the host's queue: first an empty poll, then "q". The last wave is set to 4 to show
// that an empty poll does not disturb it.
TEST_F(Commands, InkeyTakesTheKeyAndReturnsEmptyWhenNoneIsPending) {
    host.state.keybuffer = "x";
    EXPECT_EQ(host.state.inkey(), "x");
    EXPECT_EQ(host.state.keybuffer, "");
    host.keys = {"", "q"};
    host.state.lastwave = 4;
    EXPECT_EQ(host.state.inkey(), "");
    EXPECT_EQ(host.state.lastwave, 4);
    EXPECT_EQ(host.state.inkey(), "q");
}

TEST_F(Commands, RunResetKeepsTheRowAndTheKey) {
    // moveto() takes the row first. The reset brings column 33 back to 0 but leaves row 7.
    host.state.screen.moveto(7, 33);
    host.state.keybuffer = "k";
    host.state.lastwave = 5;
    host.state.runreset();
    EXPECT_EQ(host.state.screen.row(), 7);
    EXPECT_EQ(host.state.screen.column(), 0);
    EXPECT_EQ(host.state.keybuffer, "k");
    EXPECT_EQ(host.state.lastwave, 1);
    EXPECT_EQ(host.state.lastduration, 1);
}

TEST_F(Commands, PeekReadsTheMemoryImage) {
    // 65535 is the highest address a 16-bit number can hold. A fractional address is cut, so
    // 50730.7 reads the byte at 50730.
    host.state.ram[50730] = 1;
    host.state.ram[65535] = 9;
    EXPECT_EQ(host.state.peek(50730.7), 1);
    EXPECT_EQ(host.state.peek(65535), 9);
    host.state.ram[50730] = 0;
    host.state.ram[65535] = 0;
}

TEST_F(Commands, RandomGeneratorIsTheLinearCongruentialOne) {
    host.state.rndseed = 0;
    host.state.lastrnd = 0;
    // An argument of 0 returns the last number without moving the generator on, here the 0 just
    // stored.
    EXPECT_EQ(host.state.rnd(0), 0.0);
    // One step multiplies by 134775813, adds 1 and keeps 32 bits: 0 gives 1, and 1 gives
    // 134775814. The result is divided by 2^32 to lie below 1.
    double first = host.state.rnd(1);
    EXPECT_DOUBLE_EQ(first, 1.0 / 4294967296.0); // seed 0 → 1
    EXPECT_DOUBLE_EQ(host.state.rnd(0), first);  // the last number again
    // Each number takes two steps of the generator (134775814 is stepped over), so seeds keep their melodies.
    EXPECT_DOUBLE_EQ(host.state.rnd(1), 3698175007.0 / 4294967296.0);
    // A negative argument starts the sequence that belongs to it, whatever the clock.
    host.seed = 77;
    // The two calls run from left to right, so rnd(-1) starts the sequence before rnd(1) takes its
    // next number. The host's seed is changed before the repeat, so equal results show that it
    // plays no part.
    const double a = host.state.rnd(-1), b = host.state.rnd(1);
    host.seed = 78;
    EXPECT_EQ(host.state.rnd(-1), a);
    EXPECT_EQ(host.state.rnd(1), b);
    EXPECT_NE(host.state.rnd(-2), a);
}

TEST_F(Commands, TimeString) {
    // Single digits show the padding: each field takes two digits and is followed by a space, the
    // last one too.
    host.time_.tm_hour = 9;
    host.time_.tm_min = 5;
    host.time_.tm_sec = 7;
    EXPECT_EQ(host.state.timestr(), "09 05 07 ");
}

TEST_F(Commands, LeftString) {
    // The length is cut to a whole number, a negative one counts as 0, and one past the end gives
    // the whole text.
    EXPECT_EQ(vkl::leftstr("abcd", 2.9), "ab");
    EXPECT_EQ(vkl::leftstr("abcd", -1), "");
    EXPECT_EQ(vkl::leftstr("abcd", 0), "");
    EXPECT_EQ(vkl::leftstr("abcd", 10), "abcd");
}

// Each runtime has a host and an observer of its own: a second runtime has neither of the first one's, and
// taking back its own host leaves the first one's in place.
TEST_F(Commands, HostAndObserverBelongToTheirRuntime) {
    // Counts only the beeps of the runtime it is attached to.
    struct Beeps : vkl::RuntimeObserver {
        int beeps = 0;
        void onBeep() override { ++beeps; }
    } watcher;
    host.state.setobserver(&watcher);
    {
        vkl::Runtime inner;
        // Asking for a host that was never set throws, while a missing observer is simply a null
        // pointer.
        EXPECT_THROW(inner.host(), std::logic_error);
        EXPECT_EQ(inner.observer(), nullptr);
        inner.sethost(&host);
        inner.beep();
        inner.sethost(nullptr);
    }
    EXPECT_EQ(&host.state.host(), &host);
    host.state.beep();
    // Both beeps went through the same host and left two events, but only the outer runtime
    // reports to the watcher.
    EXPECT_EQ(watcher.beeps, 1);
    EXPECT_EQ(events().size(), 2u);
    // The watcher is a local of this test and `host` outlives it, so it is detached before it goes
    // away.
    host.state.setobserver(nullptr);
}

TEST(Val, Table) {
    // A '%' starts a hexadecimal number, which is read as 32 signed bits, so "%ffffffff" is -1. A
    // leading space is accepted, but a trailing space or a comma makes the whole text 0 instead of
    // keeping the digits before it. An exponent too small gives 0 and one too large gives
    // HUGE_VAL.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"%FF", 255},
        {"%10", 16},
        {"12.5", 12.5},
        {" 7", 7},
        {"7 ", 0},
        {"1,5", 0},
        {"", 0},
        {"-3", -3},
        {"+2e3", 2000},
        {"1.5E-1", 0.15},
        {"-", 0},
        {"e5", 0},
        {"09", 9},
        {"abc", 0},
        {"%ffffffff", -1},
        {"-%10", -16},
        {".5", 0.5},
        {"3.", 3},
        // Exponents past the range of long: the sum with the digits after the point must not overflow.
        {"0.5e-99999999999999999999", 0},
        {"-2.5E-99999999999999999999", 0},
        {"12.5e-400", 0},
        {"0.5e99999999999999999999", HUGE_VAL},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(vkl::val(c.text), c.value) << '"' << c.text << '"';
}

// The message shows the text with '%' turned into '$'. "%1FFFFFFFF" has only valid digits but
// needs 33 bits, so it is refused as well.
TEST(Val, MalformedHexadecimalRaisesTheConversionError) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"%G", "'$G' is not a valid integer value"},
        {"%", "'$' is not a valid integer value"},
        {"1%", "'1$' is not a valid integer value"},
        {"%1FFFFFFFF", "'$1FFFFFFFF' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        try {
            vkl::val(c.text);
            ADD_FAILURE() << c.text;
        } catch (const vkl::Error& e) {
            EXPECT_EQ(e.code, vkl::ErrorCode::Failure);
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.arg, c.message) << "the program's message, Windows-1250";
        }
    }
}

TEST(Val, DecimalsIgnoreTheLocale) {
    // A null locale only asks for the current name. The string it points to may be overwritten by
    // the next setlocale(), so it is copied first.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    // ./test generates this locale, whose decimal point is a comma; elsewhere it may be missing.
    if (!std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8"))
        GTEST_SKIP() << "the cs_CZ.UTF-8 locale is not generated (localedef -i cs_CZ -f UTF-8 cs_CZ.UTF-8)";
    // Under this locale the C library's own number reading would stop at the point and accept the
    // comma, so both texts are tried.
    EXPECT_DOUBLE_EQ(vkl::val("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(vkl::val("12,5"), 0);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_DOUBLE_EQ(vkl::val("0.25"), 0.25);
}

} // namespace
