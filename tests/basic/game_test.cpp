// The built-in game's BASIC source, run by the interpreter, against the native program: for each key
// script both give the same events (prints with their modes, sounds as passed and as sounded, beeps,
// clicks, keys), the same speech and pauses, and the same screen.
#include "basic/interpreter.h"
#include "program/builtin_game.h"
#include "support/transcript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using testing_support::Transcript;
using testing_support::TranscriptHost;
using Keys = std::vector<std::string>;

struct Script {
    std::string name;
    Keys keys;
    int hour = 10;
    int melody = 0; // when set, the seed makes the first RND(1) choose this melody
};

void PrintTo(const Script& s, std::ostream* os) { *os << s.name; }

std::string gamesource() {
    std::ifstream f(VOKALA_SOURCE_DIR "/examples/game.bas", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The seed after which the first RND(1) of a run gives INT(RND(1) * 10 + 1) = melody.
std::uint32_t seedfor(int melody) {
    for (std::uint32_t s = 1;; ++s) {
        std::uint32_t next = s * 134775813u + 1u;
        if (static_cast<int>(std::trunc(next / 4294967296.0 * 10 + 1)) == melody) return s;
    }
}

struct Outcome {
    Transcript transcript;
    std::vector<std::string> spoken;
    std::vector<int> sleeps;
    std::string screen;
};

Outcome record(const Script& script, const std::function<void()>& program) {
    TranscriptHost host;
    vkl::runreset();
    host.keys.assign(script.keys.begin(), script.keys.end());
    host.time_.tm_hour = script.hour;
    if (script.melody) host.seed = seedfor(script.melody);
    Outcome r;
    r.transcript = host.record(program);
    r.spoken = host.spoken;
    r.sleeps = host.sleeps;
    r.screen = vkl::screentext();
    return r;
}

std::vector<Script> scripts() {
    std::vector<Script> out;
    for (int hour : {2, 3, 8, 9, 17, 18}) out.push_back({"greeting" + std::to_string(hour), {" ", "+"}, hour});
    out.push_back({"soundrules", {"", "x", "", "/", "+"}});
    for (const char* k : {"a", ",", "'", "k", ";", "b"}) out.push_back({"soundkey", {" ", k, "z", "", k, "+"}});
    for (int m = 1; m <= 10; ++m) out.push_back({"melody" + std::to_string(m), {" ", "l", "l", "a", "l", "+"}, 10, m});
    out.push_back({"tonegame", {" ", " ", "a", "'", ",", "a", ";", "b", "k", "l", "*", ":",
                                "e", "!", "h", "o", "r", "z", "",  "/", " ", " ", "+"}});
    out.push_back({"tonegameskip", {" ", " ", " ", "e", "+"}});
    out.push_back({"scriptends", {" ", "b"}});
    for (std::size_t i = 0; i < out.size(); ++i) out[i].name += "_" + std::to_string(i);
    return out;
}

class Differential : public testing::TestWithParam<Script> {};

TEST_P(Differential, InterpretedGameMatchesTheNativeOne) {
    static const std::string source = gamesource();
    ASSERT_FALSE(source.empty());
    const Outcome native = record(GetParam(), vkl::runprogram);
    const Outcome interpreted = record(GetParam(), [] { basic::runsource(source); });
    ASSERT_GT(native.transcript.events.size(), 20u);
    EXPECT_EQ(interpreted.transcript.lines(), native.transcript.lines());
    ASSERT_EQ(interpreted.transcript.statements.size(), native.transcript.statements.size());
    for (std::size_t i = 0; i < native.transcript.statements.size(); ++i) {
        const auto& a = interpreted.transcript.statements[i];
        const auto& b = native.transcript.statements[i];
        EXPECT_EQ(a.tones, b.tones) << "SOUND statement " << i;
        EXPECT_EQ(a.duration, b.duration) << "SOUND statement " << i;
        EXPECT_EQ(a.wave, b.wave) << "SOUND statement " << i;
    }
    EXPECT_EQ(interpreted.transcript.scriptEnded, native.transcript.scriptEnded);
    EXPECT_EQ(interpreted.spoken, native.spoken);
    EXPECT_EQ(interpreted.sleeps, native.sleeps);
    EXPECT_EQ(interpreted.screen, native.screen);
}

INSTANTIATE_TEST_SUITE_P(Game, Differential, testing::ValuesIn(scripts()),
                         [](const testing::TestParamInfo<Script>& i) { return i.param.name; });

// The scripts reach what they are meant to: every melody, the tone game's notes, the farewell.
TEST(DifferentialScripts, CoverTheGame) {
    static const std::string source = gamesource();
    for (int m = 1; m <= 10; ++m) {
        Script s{"", {" ", "l", "+"}, 10, m};
        const Outcome r = record(s, [] { basic::runsource(source); });
        // After the 400 ms pause, the melody's first note passes wave 8 and the next one 10.
        const auto& st = r.transcript.statements;
        std::size_t pause = 0;
        while (pause < st.size() && !(st[pause].tones == std::vector<double>{0} && st[pause].duration == 400)) ++pause;
        ASSERT_LT(pause + 2, st.size()) << "melody " << m;
        EXPECT_EQ(st[pause + 1].wave, 8) << "melody " << m;
        EXPECT_EQ(st[pause + 2].wave, 10) << "melody " << m;
        EXPECT_EQ(r.transcript.prints().back(), "tak, ahoj!");
    }
    const Outcome tones = record({"", {" ", " ", " ", "e", "+"}}, [] { basic::runsource(source); });
    bool chord = false;
    for (const auto& st : tones.transcript.statements)
        if (st.tones == std::vector<double>{512, 1024, 2048, 4096} && st.wave == 1 && st.duration == 2000) chord = true;
    EXPECT_TRUE(chord);
}

std::string example(const std::string& name) {
    std::ifstream f(VOKALA_SOURCE_DIR "/examples/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Examples, LoadAndRun) {
    for (const char* name : {"game.bas", "keyecho.bas", "melody.bas", "quiz.bas"})
        EXPECT_EQ(basic::check(example(name)), std::vector<std::string>{}) << name;

    TranscriptHost host;
    host.seed = 1;
    host.inputs = {"1", "2", "3", "4", "5", "Eva"};
    const Transcript quiz = host.record([] { basic::runsource(example("quiz.bas")); });
    ASSERT_FALSE(quiz.prints().empty());
    EXPECT_EQ(quiz.prints().back(), "goodbye, Eva.");
    EXPECT_EQ(quiz.prints()[quiz.prints().size() - 3].rfind("you have ", 0), 0u);

    host.keys = {"", "a", "\x1b"};
    const Transcript echo = host.record([] { basic::runsource(example("keyecho.bas")); });
    EXPECT_EQ(echo.prints(), (std::vector<std::string>{"press keys; escape ends.", "a", "bye."}));

    host.keys = {"\x1b"};
    const Transcript tune = host.record([] { basic::runsource(example("melody.bas")); });
    EXPECT_EQ(tune.of(testing_support::Event::Sound).size(), 15u);
    EXPECT_FALSE(tune.scriptEnded);
}

} // namespace
