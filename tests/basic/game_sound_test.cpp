// Tests of the program's opening, rules, sound game and farewell, read from whole-run transcripts.
#include "basic/game_fixture.h"

#include "basic/builtin_game.h"
#include "localization/cp1250.h"
#include "sound/wave_bank.h"

#include <algorithm>

namespace game_tests {
namespace {

TEST_F(GameTest, ShortestRunIsOpeningSoundGameAndFarewell) {
    Transcript t = run({" ", "+"});
    EXPECT_FALSE(t.scriptEnded);
    EXPECT_EQ(t.lines(), opening("dobrý ďeň;") + key(" ") + soundgame() + key("+") + farewell());
    // printtext spoke the texts without their leading pause marks.
    ASSERT_GE(host.spoken.size(), 2u);
    EXPECT_EQ(host.spoken[0], "hra zvuky.");
}

struct GreetingCase {
    int hour;
    const char* greeting;
};

class GreetingTest : public GameTest, public ::testing::WithParamInterface<GreetingCase> {};

TEST_P(GreetingTest, GreetingFollowsTheHour) {
    host.time_.tm_hour = GetParam().hour;
    Transcript t = run({});
    EXPECT_TRUE(t.scriptEnded); // still waiting at the first rules question
    EXPECT_EQ(t.lines(), opening(GetParam().greeting));
}

INSTANTIATE_TEST_SUITE_P(Hours, GreetingTest,
                         ::testing::Values(GreetingCase{2, "dobrý večer."}, GreetingCase{3, "dobré ráno;"},
                                           GreetingCase{8, "dobré ráno;"}, GreetingCase{9, "dobrý ďeň;"},
                                           GreetingCase{17, "dobrý ďeň;"}, GreetingCase{18, "dobrý večer."}));

TEST_F(GameTest, RulesQuestionTicksUntilAKeyComes) {
    Transcript t = run({"", "", " ", "+"});
    Lines expected = opening("dobrý ďeň;") + Lines{"CLICK 6", "CLICK 6"} + key(" ") + soundgame();
    Lines got = t.lines();
    got.resize(expected.size());
    EXPECT_EQ(got, expected);
}

TEST_F(GameTest, AnyKeyButSpaceAtFirstQuestionLeadsIntoTheRules) {
    for (const char* k : {"a", "+", "/", "l", "x"}) {
        SCOPED_TRACE(k);
        Transcript t = run({k, "+"});
        EXPECT_EQ(t.lines(),
                  opening("dobrý ďeň;") + key(k) + rules(text::soundrules) + soundgame() + key("+") + farewell());
    }
}

TEST_F(GameTest, UnknownKeysInTheSoundGameAreDropped) {
    Transcript t = run({" ", "x", "A", "1", "+"});
    EXPECT_EQ(t.lines(),
              opening("dobrý ďeň;") + key(" ") + soundgame() + key("x") + key("A") + key("1") + key("+") + farewell());
}

// Each sound key: its whole section up to the next key, generated from the loops as the game describes them.
struct SoundKeyCase {
    const char* key;
    std::function<Lines()> sounds;
    const char* comment;
};

Lines sweep(int from, int to, int step, int wave, int ms) {
    Lines out;
    for (int c = from; step > 0 ? c <= to : c >= to; c += step)
        out.push_back("SOUND " + std::to_string(c) + " / " + std::to_string(wave) + " / " + std::to_string(ms));
    return out;
}

const SoundKeyCase kSoundKeys[] = {
    {"a", [] { return sweep(50, 1500, 10, 0, 60); }, "a skončil ňiekďe v oblakoch."},
    {"b",
     [] {
         Lines out;
         for (int i = 0; i < 4; ++i) out = out + sweep(300, 1000, 100, 8, 100);
         return out;
     },
     "vyššie už nepokračuje."},
    {";",
     [] {
         Lines out;
         for (int i = 0; i < 3; ++i) {
             for (int j = 0; j < 10; ++j) out = out + Lines{"SOUND 480 / 4 / 40", "SOUND 580 / 4 / 40"};
             out.push_back("SOUND 2 / 4 / 900"); // the pause tone sounds at 128 samples per second
         }
         return out;
     },
     "tak čo, páči sa ti?"},
    {"'", [] { return sweep(1500, 50, -10, 4, 60); }, "ten zmyzol ňiekďe pod zemou."},
    {",", [] { return Lines{"SOUND 300+400+500 / 8 / 3000"}; }, "ten bol pekný, že?"},
    {"k",
     [] {
         return sweep(1500, 60, -20, 3, 60) + Lines{"SOUND 300+400+500 / 2 / 110"} + print(" ") +
                Lines{"SOUND 300+400+500 / 2 / 110"} + sweep(50, 1490, 20, 3, 60) + print(" ") +
                Lines{"SOUND 50 / 5 / 600"} + print(" ") + Lines(5, "BEEP");
     },
     "to bola otočka, že?"},
};

TEST_F(GameTest, EachSoundKeyPlaysItsSoundsThenItsComment) {
    for (const SoundKeyCase& c : kSoundKeys) {
        SCOPED_TRACE(c.key);
        Transcript t = run({" ", c.key, "+"});
        EXPECT_EQ(describe(after(t, c.key)), c.sounds() + print(c.comment));
    }
}

TEST_F(GameTest, SweepsEndWhereTheirCountersFailTheTest) {
    Transcript t = run({" ", "'", "k", "+"});
    std::vector<Event> down = after(t, "'");
    ASSERT_EQ(down.size(), 147u);
    EXPECT_EQ(down[145].tones, std::vector<int>{50});

    std::vector<Event> turn = after(t, "k");
    std::vector<Event> sweeps;
    std::copy_if(turn.begin(), turn.end(), std::back_inserter(sweeps), [](const Event& e) { return e.wave == 3; });
    ASSERT_EQ(sweeps.size(), 146u);
    EXPECT_EQ(sweeps[0].tones, std::vector<int>{1500});
    EXPECT_EQ(sweeps[72].tones, std::vector<int>{60});
    EXPECT_EQ(sweeps[73].tones, std::vector<int>{50});
    EXPECT_EQ(sweeps[145].tones, std::vector<int>{1490});
}

TEST_F(GameTest, PlusEndsTheRunWithTheFarewell) {
    Transcript t = run({" ", "a", "+", "a"});
    EXPECT_FALSE(t.scriptEnded);
    EXPECT_EQ(host.keys.size(), 1u); // the key after "+" is never read
    Lines lines = t.lines();
    Lines tail(lines.end() - static_cast<long>(farewell().size()) - 1, lines.end());
    EXPECT_EQ(tail, key("+") + farewell());
}

TEST_F(GameTest, SlashRepeatsTheRulesAndResetsHintAndMelodyMemory) {
    // A seed whose first two melody choices agree: only a reset memory lets the same melody come again.
    host.seed = findSeed(2, [](const std::vector<int>& c) { return c[0] == c[1]; });
    Transcript t = run({" ", "l", "/", "l", "+"});
    std::vector<Event> first = after(t, "l");
    EXPECT_EQ(describe(after(t, "/")), rules(text::soundrules) + soundgame());
    std::vector<Event> second = after(t, "l", t.findKey("/"));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_FALSE(melodyNotes(first).empty());
    EXPECT_EQ(melodyNotes(first), melodyNotes(second));
    EXPECT_EQ(first.back().describe(), "PRINT " + text::hint);
}

TEST_F(GameTest, SpaceInTheToneGameAlsoResetsHintAndMelodyMemory) {
    host.seed = findSeed(2, [](const std::vector<int>& c) { return c[0] == c[1]; });
    Transcript t = run({" ", "l", " ", " ", " ", "l", "+"});
    int back = t.findPrint(text::soundplay, t.findKey("l") + 1);
    ASSERT_GT(back, 0);
    std::vector<Event> first = after(t, "l");
    std::vector<Event> second = after(t, "l", back);
    EXPECT_FALSE(melodyNotes(first).empty());
    EXPECT_EQ(melodyNotes(first), melodyNotes(second));
    EXPECT_EQ(second.back().describe(), "PRINT " + text::hint);
}

TEST_F(GameTest, SecondMelodyDiffersAndHasNoHint) {
    // The same seed as above would repeat the melody if the program did not choose again.
    host.seed = findSeed(2, [](const std::vector<int>& c) { return c[0] == c[1]; });
    Transcript t = run({" ", "l", "l", "+"});
    std::vector<Event> first = after(t, "l");
    std::vector<Event> second = after(t, "l", t.findKey("l") + 1);
    ASSERT_FALSE(second.empty());
    EXPECT_FALSE(melodyNotes(first).empty());
    EXPECT_NE(melodyNotes(first), melodyNotes(second));
    EXPECT_EQ(first.back().describe(), "PRINT " + text::hint);
    EXPECT_EQ(second.back().kind, Event::Sound);
    Lines prints = t.prints();
    EXPECT_EQ(std::count(prints.begin(), prints.end(), text::hint), 1);
}

TEST_F(GameTest, HintReturnsAfterASoundKey) {
    Transcript t = run({" ", "l", ",", "l", "l", "+"});
    Lines prints = t.prints();
    EXPECT_EQ(std::count(prints.begin(), prints.end(), text::hint), 2);
    EXPECT_EQ(after(t, ",", 0).back().describe(), "PRINT ten bol pekný, že?");
    EXPECT_EQ(after(t, "l", t.findKey(",")).back().describe(), "PRINT " + text::hint);
}

// A script that visits every state: both rules, the sound keys, a melody, the tone game and its notes.
const Lines kTour = {"", "a", " ", "/", "", "e", "'", "/", " ", "l", "k", ";", "b", ",", "a", " ", "r", "+"};

TEST_F(GameTest, SoundsOffKeepTextsKeysAndOrderOfStates) {
    Transcript on = run(kTour);
    host.state.vokalasounds = false;
    host.state.runreset();
    Transcript off = run(kTour);

    EXPECT_FALSE(off.scriptEnded);
    EXPECT_EQ(off.prints(), on.prints());
    EXPECT_EQ(off.keys(), on.keys());
    // Same SOUND statements in the same order: the program took the same road through its states.
    ASSERT_EQ(off.statements.size(), on.statements.size());
    for (std::size_t i = 0; i < on.statements.size(); ++i) {
        EXPECT_EQ(off.statements[i].tones, on.statements[i].tones) << i;
        EXPECT_EQ(off.statements[i].wave, on.statements[i].wave) << i;
    }
    EXPECT_TRUE(off.of(Event::Sound).empty());
    EXPECT_TRUE(off.of(Event::Beep).empty());
    EXPECT_TRUE(off.of(Event::Click).empty());
    EXPECT_FALSE(on.of(Event::Click).empty());
    EXPECT_EQ(on.prints().back(), text::bye);
}

TEST_F(GameTest, EveryRunStartsAfresh) {
    // The first run is cut off inside the tone game; the next must meet the tone game as new again.
    Transcript first = run({" ", " ", " "});
    EXPECT_TRUE(first.scriptEnded);
    EXPECT_NE(first.findPrint(text::toneplay), -1);
    host.state.runreset();
    Transcript second = run({" ", " ", " ", "+"});
    Lines expected =
        fanfare() + print(text::toneintro) + beepseparator() + print(text::question2) + Lines{"CLICK 19", "CLICK 6"};
    EXPECT_EQ(describe(after(second, " ", second.findKey(" ") + 1)), expected);
    EXPECT_FALSE(second.scriptEnded);
}

TEST_F(GameTest, RuntimeErrorsPassThroughToTheCaller) {
    host.recorder().load({}); // a bank without any wave
    host.keys = {" ", "+"};
    EXPECT_THROW(basic::rungame(host.state), snd::WaveNotFound);
    EXPECT_EQ(host.keys.size(), 2u);                                                 // it ended at the opening chord
    EXPECT_EQ(host.state.screen.text().find_first_not_of(" \n"), std::string::npos); // and printed nothing
}

TEST_F(GameTest, AUserProgramReportsTheSameErrorAsItsOwn) {
    // The game's lines as a user's program: the interpreter's message on the screen, and the run is over.
    host.recorder().load({});
    Transcript t = host.record(
        [&] { EXPECT_EQ(basic::runsource(host.state, basic::builtinGame()), basic::RunEnd::runtimeError); });
    EXPECT_EQ(t.prints(), Lines{loc::fromCp1250(basic::message({basic::ErrorCode::MissingWave, 10, 0, "snd11"}))});
}

} // namespace
} // namespace game_tests
