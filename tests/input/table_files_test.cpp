// The shipped Braille table and key-name files, read from the ready folder through the real loaders.
#include "speech/speech_state.h"
#include "input/braille.h"
#include "localization/cp1250.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// Without the variable it falls back to the current folder. A missing file is left for the loader
// to report.
std::string readyPath(const std::string& file) {
    const char* dir = std::getenv("VOKALA_READY_DIR");
    return std::string(dir ? dir : ".") + "/" + file;
}

class BrailleTableFile : public ::testing::Test {
protected:
    input::InputState keys;
    void SetUp() override {
        // Stops here with a clear cause; otherwise readyPath would quietly look in the current
        // folder. After a fatal failure in SetUp, gtest skips the test body.
        ASSERT_NE(std::getenv("VOKALA_READY_DIR"), nullptr);
        std::vector<std::string> warnings;
        ASSERT_NO_THROW(warnings = input::loadbrailletable(readyPath("czech.vbt"), keys.braille));
        // gtest evaluates the streamed part only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }

    // Types the chords one after the other and joins what they type.
    std::string type(const std::vector<std::string>& chords) {
        std::string typed;
        for (const std::string& c : chords) typed += input::translatechord(keys, c);
        return typed;
    }
};

TEST_F(BrailleTableFile, TypesTheGameKeysOnTheChordsItsRulesAnnounce) {
    // The sound keys on dots 1-3; the tone game's octave keys are the same chords with dot 5; dot 4
    // ends the game and dots 4 and 5 repeat the rules.
    struct Case {
        const char* chord;
        const char* key;
    } cases[] = {
        {"1", "a"},   {"2", ","},    {"3", "'"},  {"12", "b"}, {"13", "k"},  {"23", ";"},
        {"123", "l"}, {"15", "e"},   {"25", ":"}, {"35", "*"}, {"125", "h"}, {"135", "o"},
        {"235", "!"}, {"1235", "r"}, {"4", "+"},  {"45", "/"}, {" ", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chord);
        // Keeps the cases independent: a prefix left by a failing one would change what the next
        // chord types.
        keys.currentPrefix.clear();
        EXPECT_EQ(input::translatechord(keys, c.chord), c.key);
        // A chord that also set a prefix would change the meaning of the player's next key.
        EXPECT_EQ(keys.currentPrefix, "");
    }
}

// Each case types a row of chords and checks both the text and the prefix left over. For "10,5":
// 3456 sets #num and types nothing, then 1, 245, 2 and 15 give "1", "0", "," and "5" with #num
// still in force.
TEST_F(BrailleTableFile, PrefixesShiftTheNextChords) {
    struct Case {
        const char* what;
        std::vector<std::string> chords;
        std::string typed; // UTF-8
        std::string prefixAfter;
    } cases[] = {
        {"capital sign then a", {"6", "1"}, "A", ""},
        {"capital applies to one letter only", {"6", "1", "1"}, "Aa", ""},
        {"capital accented letter", {"6", "2346"}, "Ž", ""},
        {"plain accented letters", {"2456", "23456", "46"}, "řůĺ", ""},
        {"number sign then a", {"3456", "1"}, "1", "#num"},
        {"number mode lasts for a whole number", {"3456", "1", "245", "2", "15"}, "10,5", "#num"},
        {"space ends number mode", {"3456", "12", " ", "12"}, "2 b", ""},
        {"chord without a number-mode meaning types nothing", {"3456", "1346"}, "", "#num"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keys.currentPrefix.clear();
        // translatechord returns Windows-1250 bytes, so the expected text is converted before
        // comparing.
        EXPECT_EQ(type(c.chords), loc::toCp1250(c.typed));
        EXPECT_EQ(keys.currentPrefix, c.prefixAfter);
    }
}

TEST_F(BrailleTableFile, EveryEntryIsTypableOnItsOwnChord) {
    // A chord listed twice in one section, or equal to a prefix chord, would hide an entry.
    ASSERT_GT(keys.braille.charCount, 0);
    for (std::size_t i = 0; i < keys.braille.charCount; ++i) {
        const input::BrailleChar& e = keys.braille.chars[i];
        SCOPED_TRACE(loc::fromCp1250(e.prefix + " " + e.character + "=" + e.dots));
        EXPECT_FALSE(e.character.empty());
        // Set anew for each entry, because translating a chord may end the prefix.
        keys.currentPrefix = e.prefix;
        // If two entries of one section shared a chord, the look-up could return one character for
        // both, and the entry left out would fail here.
        EXPECT_EQ(input::translatechord(keys, e.dots), e.character);
        if (!e.prefix.empty()) {
            // Entries of a prefixed section can be reached only after the prefix's own chord, so a
            // section whose name is missing from the prefixes would be dead.
            bool prefixHasChord = false;
            for (std::size_t p = 0; p < keys.braille.prefixCount; ++p)
                prefixHasChord |= keys.braille.prefixes[p].name == e.prefix;
            EXPECT_TRUE(prefixHasChord) << "section without a prefix chord";
        }
    }
}

// A key-name file with the names expected for three common characters. The names are in UTF-8
// here, while the loaded ones are in Windows-1250.
struct KeyNameFile {
    const char* file;
    const char* space; // UTF-8
    const char* comma;
    const char* period;
};

// gtest finds this by argument type and uses it to show the parameter; without it the struct would
// be printed as raw bytes.
void PrintTo(const KeyNameFile& f, std::ostream* os) { *os << f.file; }

class KeyNames : public ::testing::TestWithParam<KeyNameFile> {
protected:
    void SetUp() override {
        // The names are global and outlive a test, so those of the previously loaded language are
        // wiped first and cannot fill gaps in this file.
        speech::state().keyNames.fill({});
        std::vector<std::string> warnings;
        ASSERT_NO_THROW(warnings = input::loadkeynames(readyPath(GetParam().file), speech::state().keyNames));
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }

    // The entries speakchar would find for a code: the first is what it says.
    static std::vector<std::string> namesOf(unsigned char code) {
        std::vector<std::string> names;
        for (const speech::EchoKey& k : speech::state().keyNames)
            if (k.code == code && !k.name.empty()) names.push_back(k.name);
        return names;
    }
};

// Besides Backspace, Tab, Enter and Escape this walks 32 to 255 without 127 and the five positions
// Windows-1250 leaves unassigned: 4 + 224 - 6 = 222 codes.
TEST_P(KeyNames, NamesEveryCharacterThatCanBeSpokenOnce) {
    std::set<int> codes = {8, 9, 13, 27};
    for (int c = 32; c <= 255; ++c)
        if (c != 127 && c != 0x81 && c != 0x83 && c != 0x88 && c != 0x90 && c != 0x98) codes.insert(c);
    for (int c : codes) {
        SCOPED_TRACE(c);
        // None would leave the character unnamed, and with two the second would not be heard.
        EXPECT_EQ(namesOf(static_cast<unsigned char>(c)).size(), 1u);
    }
}

TEST_P(KeyNames, SaysTheCommonKeysAsANativeSpeakerDoes) {
    const KeyNameFile& f = GetParam();
    struct Case {
        char ch;
        const char* name;
    } cases[] = {{' ', f.space}, {',', f.comma}, {'.', f.period}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ch);
        std::vector<std::string> names = namesOf(static_cast<unsigned char>(c.ch));
        // Fatal, because front() on the next line needs at least one name.
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(loc::fromCp1250(names.front()), c.name);
    }
}

TEST_P(KeyNames, NamesACapitalLikeItsSmallLetter) {
    // The capital tone of speakchar marks the difference; the name stays the letter's.
    const char* pairs[][2] = {{"A", "a"}, {"Q", "q"}, {"Z", "z"}, {"Č", "č"}, {"Ž", "ž"}, {"Ů", "ů"}, {"Ľ", "ľ"}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p[0]);
        // Conversion turns an accented letter's two UTF-8 bytes into one, so [0] is the whole
        // character. The cast keeps codes above 127 positive for the comparison.
        std::vector<std::string> capital = namesOf(static_cast<unsigned char>(loc::toCp1250(p[0])[0]));
        std::vector<std::string> small = namesOf(static_cast<unsigned char>(loc::toCp1250(p[1])[0]));
        ASSERT_EQ(capital.size(), 1u);
        ASSERT_EQ(small.size(), 1u);
        EXPECT_EQ(capital.front(), small.front());
    }
}

// Runs the KeyNames tests once for each of the three files.
INSTANTIATE_TEST_SUITE_P(DataFiles, KeyNames,
                         ::testing::Values(KeyNameFile{"czech.vkt", "mezera", "čárka", "tečka"},
                                           KeyNameFile{"english.vkt", "space", "comma", "period"},
                                           KeyNameFile{"slovak.vkt", "medzera", "čiarka", "bodka"}),
                         [](const auto& testInfo) {
                             // Test names may hold only letters, digits and underscores, so the
                             // extension goes: "czech.vkt" becomes "czech".
                             std::string n = testInfo.param.file;
                             return n.substr(0, n.find('.'));
                         });

} // namespace
