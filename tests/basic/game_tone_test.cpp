// Tests of the tone game: its first and later visits, its rules and the fourteen notes.
#include "basic/game_fixture.h"

namespace game_tests {
namespace {

// These two lines follow the printed second question, so firstVisit() ends with the game waiting
// for an answer.
const Lines kSecondQuestion = Lines{"CLICK 19", "CLICK 6"};

// What a first visit gives up to its second question. The caller adds the key that answers it:
// space goes straight to tonegame(), another key to the tone rules first.
Lines firstVisit() {
    return fanfare() + print(text::toneintro) + beepseparator() + print(text::question2) + kSecondQuestion;
}
Lines tonegame() { return startsignal() + print(text::toneplay); }

TEST_F(GameTest, FirstVisitIntroducesTheToneGameLaterVisitsOnlyStartIt) {
    // The third space answers the second question, the fourth goes back to the sound game, and the
    // fifth enters the tone game again, now without firstVisit().
    Transcript t = run({" ", " ", " ", " ", " ", "+"});
    EXPECT_FALSE(t.scriptEnded);
    EXPECT_EQ(t.lines(), opening("dobrý ďeň;") + key(" ") + soundgame() + key(" ") + firstVisit() + key(" ") +
                             tonegame() + key(" ") + soundgame() + key(" ") + tonegame() + key("+") + farewell());
}

TEST_F(GameTest, AnyKeyButSpaceAtSecondQuestionLeadsIntoTheToneRules) {
    for (const char* k : {"a", "x", "+", "/"}) {
        SCOPED_TRACE(k);
        Transcript t = run({" ", " ", k, "+"});
        // The inner search finds the first space and the outer one the second, so the search for k
        // starts just after the key that brought up the question.
        EXPECT_EQ(describe(after(t, k, t.findKey(" ", t.findKey(" ") + 1) + 1)), rules(text::tonerules) + tonegame());
        EXPECT_FALSE(t.scriptEnded);
    }
}

TEST_F(GameTest, SlashInTheToneGameRepeatsItsRulesWithoutTheIntroduction) {
    Transcript t = run({" ", " ", " ", "/", "+"});
    EXPECT_EQ(describe(after(t, "/")), rules(text::tonerules) + tonegame());
}

// "A" is dropped although "a" plays a note, so keys are matched by case. The farewell after "+"
// shows that the dropped keys did not disturb the game.
TEST_F(GameTest, UnknownKeysInTheToneGameAreDropped) {
    Transcript t = run({" ", " ", " ", "x", "A", "+"});
    EXPECT_TRUE(after(t, "x").empty());
    EXPECT_TRUE(after(t, "A").empty());
    EXPECT_EQ(describe(after(t, "+")), farewell());
}

struct NoteCase {
    const char* key;
    double tone;
};

// The last seven tones lie within 4 of double the first seven but are not always exact octaves
// (405 and 809, 510 and 1024), so each is listed.
const NoteCase kNotes[] = {
    {"'", 405}, {",", 454}, {"a", 510},  {";", 541},  {"b", 607},  {"k", 680},  {"l", 721},
    {"*", 809}, {":", 910}, {"e", 1024}, {"!", 1082}, {"h", 1212}, {"o", 1363}, {"r", 1442},
};

TEST_F(GameTest, EachNoteKeyPlaysAFourToneChordAroundItsTone) {
    for (const NoteCase& c : kNotes) {
        SCOPED_TRACE(c.key);
        Transcript t = run({" ", " ", " ", c.key, "+"});
        std::vector<Event> section = after(t, c.key, t.findPrint(text::toneplay));
        ASSERT_EQ(section.size(), 1u);
        const Event& e = section[0];
        ASSERT_EQ(e.kind, Event::Sound);
        ASSERT_TRUE(e.passed.has_value());
        std::vector<double> passed{c.tone / 2, c.tone, c.tone * 2, c.tone * 4};
        EXPECT_EQ(e.passed->tones, passed);
        EXPECT_EQ(e.passed->wave, 1);
        EXPECT_EQ(e.passed->duration, 2000);
        // What sounded: every place on wave 1 at the truncated tone times 64 samples per second.
        std::vector<int> rates;
        // The cast comes before the multiplication: the apostrophe's lowest tone, 202.5, gives 202
        // * 64 = 12928, not 12960.
        for (double p : passed) rates.push_back(static_cast<int>(p) * 64);
        EXPECT_EQ(e.rates, rates);
        EXPECT_EQ(e.wave, 1);
        EXPECT_EQ(e.duration, 2000);
    }
}

TEST_F(GameTest, OctaveKeyAndHalfToneValuesReachPlaytonesUntruncated) {
    Transcript t = run({" ", " ", " ", "e", "'", "+"});
    std::vector<Event> e = after(t, "e");
    std::vector<Event> apostrophe = after(t, "'");
    ASSERT_EQ(e.size(), 1u);
    ASSERT_EQ(apostrophe.size(), 1u);
    EXPECT_EQ(e[0].passed->tones, (std::vector<double>{512, 1024, 2048, 4096}));
    // Half of the odd tone 405 keeps its fraction in the statement as passed; only the sounded
    // tone is cut to 202.
    EXPECT_EQ(apostrophe[0].passed->tones, (std::vector<double>{202.5, 405, 810, 1620}));
    EXPECT_EQ(apostrophe[0].tones, (std::vector<int>{202, 405, 810, 1620}));
}

} // namespace
} // namespace game_tests
