// The built-in game as the interpreter runs it, against its transcripts: for each key script the events
// (prints with their modes, sounds as passed and as sounded, beeps, clicks, keys), the speech and pauses
// and the screen stay as they were recorded in game_transcripts/.
#include "basic/builtin_game.h"
#include "basic/interpreter.h"
#include "localization/cp1250.h"
#include "support/transcript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using testing_support::Transcript;
using testing_support::TranscriptHost;
using Keys = std::vector<std::string>;
using Lines = std::vector<std::string>;

struct Script {
    std::string name;
    Keys keys;
    int hour = 10;
    int melody = 0; // when set, the seed makes the first RND(1) choose this melody
};

void PrintTo(const Script& s, std::ostream* os) { *os << s.name; }

std::string readfile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string example(const std::string& name) { return readfile(VOKALA_SOURCE_DIR "/examples/" + name); }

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

Outcome record(const Script& script, const std::function<void(vkl::Runtime&)>& program) {
    TranscriptHost host;
    host.state.runreset();
    host.keys.assign(script.keys.begin(), script.keys.end());
    host.time_.tm_hour = script.hour;
    if (script.melody) host.seed = seedfor(script.melody);
    Outcome r;
    r.transcript = host.record([&] { program(host.state); });
    r.spoken = host.spoken;
    r.sleeps = host.sleeps;
    r.screen = host.state.screen.text();
    return r;
}

void rungame(vkl::Runtime& runtime) { basic::rungame(runtime); }

std::string number(double v) {
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
}

std::string passed(const testing_support::SoundStatement& s) {
    std::string tones;
    for (double t : s.tones) tones += (tones.empty() ? "" : "+") + number(t);
    return tones + " / " + number(s.duration) + " / " + number(s.wave);
}

// Trailing blanks say nothing here (screen rows are padded, the space key is the only blank key) and are
// dropped, so that an editor that strips them cannot break a transcript file.
std::string trimmed(std::string line) {
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// A run as the transcript files write it, one fact a line (UTF-8): whether the script ran out, every event
// (a sound with the SOUND statement that played it, as passed: tones / duration / wave), how many SOUND
// statements ran, every spoken text, every pause, and the screen's rows.
Lines written(const Outcome& o) {
    Lines out{"ended " + std::to_string(o.transcript.scriptEnded ? 1 : 0)};
    for (const testing_support::Event& e : o.transcript.events)
        out.push_back("event " + e.describe() + (e.passed ? " <- " + passed(*e.passed) : ""));
    out.push_back("statements " + std::to_string(o.transcript.statements.size()));
    for (const std::string& s : o.spoken) out.push_back("spoken " + loc::fromCp1250(s));
    for (int ms : o.sleeps) out.push_back("sleep " + std::to_string(ms));
    std::istringstream rows(o.screen);
    for (std::string row; std::getline(rows, row);) out.push_back("screen " + loc::fromCp1250(row));
    for (std::string& line : out) line = trimmed(std::move(line));
    return out;
}

std::string transcriptfile(const Script& s) {
    return VOKALA_SOURCE_DIR "/tests/basic/game_transcripts/" + s.name + ".txt";
}

Lines readlines(const std::string& path) {
    Lines out;
    std::istringstream in(readfile(path));
    for (std::string line; std::getline(in, line);) out.push_back(trimmed(std::move(line)));
    return out;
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

class GameTranscript : public testing::TestWithParam<Script> {};

TEST_P(GameTranscript, StaysAsRecorded) {
    const Lines expected = readlines(transcriptfile(GetParam()));
    ASSERT_GT(expected.size(), 20u) << transcriptfile(GetParam());
    const Lines got = written(record(GetParam(), rungame));
    // The first difference, with the lines before it, says more than two whole transcripts.
    std::size_t i = 0;
    while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
    if (i == got.size() && i == expected.size()) return;
    std::string context;
    for (std::size_t j = i > 5 ? i - 5 : 0; j < i; ++j) context += "  " + expected[j] + "\n";
    ADD_FAILURE() << transcriptfile(GetParam()) << ", line " << i + 1 << ", after:\n"
                  << context << "expected: " << (i < expected.size() ? expected[i] : "(end)")
                  << "\n     got: " << (i < got.size() ? got[i] : "(end)");
}

INSTANTIATE_TEST_SUITE_P(Game, GameTranscript, testing::ValuesIn(scripts()),
                         [](const testing::TestParamInfo<Script>& i) { return i.param.name; });

// The scripts reach what they are meant to: every melody, the tone game's notes, the farewell.
TEST(GameScripts, CoverTheGame) {
    for (int m = 1; m <= 10; ++m) {
        Script s{"", {" ", "l", "+"}, 10, m};
        const Outcome r = record(s, rungame);
        // After the 400 ms pause, the melody's first note passes wave 8 and the next one 10.
        const auto& st = r.transcript.statements;
        std::size_t pause = 0;
        while (pause < st.size() && !(st[pause].tones == std::vector<double>{0} && st[pause].duration == 400)) ++pause;
        ASSERT_LT(pause + 2, st.size()) << "melody " << m;
        EXPECT_EQ(st[pause + 1].wave, 8) << "melody " << m;
        EXPECT_EQ(st[pause + 2].wave, 10) << "melody " << m;
        EXPECT_EQ(r.transcript.prints().back(), "tak, ahoj!");
    }
    const Outcome tones = record({"", {" ", " ", " ", "e", "+"}}, rungame);
    bool chord = false;
    for (const auto& st : tones.transcript.statements)
        if (st.tones == std::vector<double>{512, 1024, 2048, 4096} && st.wave == 1 && st.duration == 2000) chord = true;
    EXPECT_TRUE(chord);
}

// One copy of the game: what the executable holds is the example file, byte for byte.
TEST(BuiltinGame, IsTheExampleFile) {
    const std::string file = example("game.bas");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(basic::builtinGame(), file);
}

TEST(Examples, LoadAndRun) {
    for (const char* name : {"game.bas", "keyecho.bas", "melody.bas", "quiz.bas"})
        EXPECT_EQ(basic::check(example(name)), std::vector<std::string>{}) << name;

    TranscriptHost host;
    host.seed = 1;
    host.inputs = {"1", "2", "3", "4", "5", "Eva"};
    const Transcript quiz = host.record([&] { basic::runsource(host.state, example("quiz.bas")); });
    ASSERT_FALSE(quiz.prints().empty());
    EXPECT_EQ(quiz.prints().back(), "goodbye, Eva.");
    EXPECT_EQ(quiz.prints()[quiz.prints().size() - 3].rfind("you have ", 0), 0u);

    host.keys = {"", "a", "\x1b"};
    const Transcript echo = host.record([&] { basic::runsource(host.state, example("keyecho.bas")); });
    EXPECT_EQ(echo.prints(), (std::vector<std::string>{"press keys; escape ends.", "a", "bye."}));

    host.keys = {"\x1b"};
    const Transcript tune = host.record([&] { basic::runsource(host.state, example("melody.bas")); });
    EXPECT_EQ(tune.of(testing_support::Event::Sound).size(), 15u);
    EXPECT_FALSE(tune.scriptEnded);
}

} // namespace
