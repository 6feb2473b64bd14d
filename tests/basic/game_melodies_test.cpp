// Tests of the ten melodies of the melody key, each forced by a seed that makes RND choose it.
#include "basic/game_fixture.h"

#include <numeric>
#include <utility>

namespace game_tests {
namespace {

struct MelodyCase {
    int number;
    std::size_t notes;
    long long ms;
};

const MelodyCase kMelodies[] = {
    {1, 63, 11930}, {2, 72, 14540}, {3, 101, 19760}, {4, 68, 12600}, {5, 78, 18900},
    {6, 72, 14400}, {7, 72, 19200}, {8, 72, 16800},  {9, 60, 11260}, {10, 62, 9440},
};

class MelodyTest : public GameTest {
protected:
    // The events of melody `number` as the first "l" of the sound game plays it: the pause, the notes
    // and the hint.
    std::vector<Event> playMelody(int number) {
        host.seed = findSeed(1, [number](const std::vector<int>& c) { return c[0] == number; });
        Transcript t = run({" ", "l", "+"});
        return after(t, "l");
    }
};

TEST_F(MelodyTest, EachMelodyHasItsNotesAndDurationOnWave8) {
    for (const MelodyCase& c : kMelodies) {
        SCOPED_TRACE("melody " + std::to_string(c.number));
        std::vector<Event> section = playMelody(c.number);
        ASSERT_EQ(section.size(), c.notes + 2);
        // The pause before the melody still sounds on the wave of the start signal.
        EXPECT_EQ(section.front().describe(), "SOUND 2 / 0 / 400");
        EXPECT_EQ(section.back().describe(), "PRINT " + text::hint);

        std::vector<Event> notes(section.begin() + 1, section.end() - 1);
        long long total = 0;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const Event& n = notes[i];
            ASSERT_EQ(n.kind, Event::Sound) << i;
            ASSERT_TRUE(n.passed.has_value()) << i;
            total += n.duration;
            EXPECT_EQ(n.tones.size(), 1u) << i;
            EXPECT_EQ(n.wave, 8) << i;
            EXPECT_EQ(n.passed->wave, i == 0 ? 8 : 10) << i;
            EXPECT_EQ(n.passed->duration, n.duration) << i;
        }
        EXPECT_EQ(total, c.ms);
    }
}

TEST_F(MelodyTest, Melody3PlaysItsPassageTwiceAndTheLinkOnce) {
    using Note = std::pair<double, double>;
    const std::vector<Note> passage = {
        {607, 130},  {510, 260}, {541, 130},  {607, 130},  {607, 130},  {607, 130},  {0, 130},    {809, 130},
        {809, 260},  {910, 130}, {1024, 130}, {1024, 130}, {1024, 130}, {0, 130},    {1082, 130}, {1082, 260},
        {1024, 130}, {910, 130}, {910, 130},  {910, 130},  {0, 130},    {1024, 130}, {1024, 260}, {910, 130},
    };
    const std::vector<Note> link = {{809, 130}, {764, 130}, {680, 130}, {607, 130}};
    const std::vector<Note> ending = {{809, 520}, {1024, 520}, {809, 520}};

    std::vector<Note> played = melodyNotes(playMelody(3));

    // The melody ends with passage, link, passage and the three closing notes.
    std::vector<Note> tail = passage;
    tail.insert(tail.end(), link.begin(), link.end());
    tail.insert(tail.end(), passage.begin(), passage.end());
    tail.insert(tail.end(), ending.begin(), ending.end());
    ASSERT_GE(played.size(), tail.size());
    EXPECT_EQ(std::vector<Note>(played.end() - static_cast<long>(tail.size()), played.end()), tail);
    // ... and the link appears nowhere else.
    int links = 0;
    for (std::size_t i = 0; i + link.size() <= played.size(); ++i)
        if (std::equal(link.begin(), link.end(), played.begin() + static_cast<long>(i))) ++links;
    EXPECT_EQ(links, 1);
}

TEST_F(MelodyTest, FirstNoteSelectsWave8AfterAnyOtherWave) {
    // After "'" the previous wave is 4: the pause keeps it, the melody's first note switches to 8.
    host.seed = findSeed(1, [](const std::vector<int>& c) { return c[0] == 5; });
    Transcript t = run({" ", "'", "l", "+"});
    std::vector<Event> section = after(t, "l");
    ASSERT_GE(section.size(), 3u);
    EXPECT_EQ(section[0].describe(), "SOUND 2 / 4 / 400");
    EXPECT_EQ(section[0].passed->wave, 10);
    EXPECT_EQ(section[1].wave, 8);
    EXPECT_EQ(section[2].wave, 8);
}

} // namespace
} // namespace game_tests
