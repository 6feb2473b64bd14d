// Tests of the Braille table: the chord translation and the loaders of the table and key-name files.
#include "input/braille.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Each test gets its own empty directory, Braille table and key names, so nothing loaded by one
// test is seen by another.
class TableFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Binary mode keeps the line ends and the CP1250 bytes as given. The temporary stream closes
    // at the end of its statement, so the file is complete before a loader opens it. The returned
    // path is the one the messages are expected to quote.
    std::string write(const std::string& name, const std::string& content) {
        std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    QTemporaryDir dir;
    input::InputState keys;
    common::KeyNameTable keyNames{};
};

// ---------------------------------------------------------------- translation

TEST_F(TableFiles, TranslationRules) {
    // Dots 12 stand in three sections and dots 1 are both a prefix and a character, so the result
    // of a chord shows which section was searched and in what order.
    input::parsebrailletable("[prefixes]\n#cap=46\n#num=3456\n#both=1\n"
                             "[characters]\na=1\nb=12\n"
                             "[#cap]\nB=12\n"
                             "[#num]\n2=12\n",
                             "t.vbt", keys.braille);
    struct Step {
        const char* chord;
        const char* prefixBefore;
        const char* result;
        const char* prefixAfter;
    } const steps[] = {
        {"12", "", "b", ""},          {"46", "", "", "#cap"},      // a prefix chord types nothing
        {"12", "#cap", "B", ""},                                   // the capital sign applies to one character
        {"3456", "", "", "#num"},     {"12", "#num", "2", "#num"}, // other prefixes stay in force
        {"5", "#num", "", "#num"},                                 // no entry under the prefix: nothing, prefix kept
        {" ", "#num", " ", ""},                                    // space ends the prefix
        {"1", "", "", "#both"},                                    // prefixes are looked up before characters
        {"12", "#both", "", "#both"}, {"123456", "", "", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.chord);
        // The prefix is set anew for each step, so the steps do not depend on one another's order.
        keys.currentPrefix = s.prefixBefore;
        EXPECT_EQ(input::translatechord(keys, s.chord), s.result);
        EXPECT_EQ(keys.currentPrefix, s.prefixAfter);
    }
}

TEST_F(TableFiles, WithNoTableOnlySpaceTypes) {
    EXPECT_EQ(input::translatechord(keys, "1"), "");
    EXPECT_EQ(input::translatechord(keys, " "), " ");
}

// ---------------------------------------------------------------- Braille table file

TEST_F(TableFiles, BrailleTableSections) {
    std::string path = write("czech.vbt",
                             "a=99\r\n"                // before the first header: ignored
                             "[prefixes] \r\n#x=5\r\n" // "prefixes " is another section
                             "[prefixes]\r\n#cap=46\r\nnot a prefix\r\n\r\n#num=3456\r\n"
                             "[Characters]\r\nq=1\r\n" // names are case-sensitive
                             "[characters]\r\na=1\r\n12\r\n=2\r\nx=y=3\r\n\r\n"
                             "[other]\r\nz=1\r\n"
                             "[#cap]\r\nA=1\r\n"
                             "[\r\nw=6\r\n"  // a lone "[" names the empty section
                             "[#num]\n1=1"); // LF line ends and no final one
    EXPECT_TRUE(input::loadbrailletable(path, keys.braille).empty());

    // Neither #x, from the section with the trailing blank, nor the line without an equals sign
    // counts as a prefix.
    ASSERT_EQ(keys.braille.prefixCount, 2);
    EXPECT_EQ(keys.braille.prefixes[0].name, "#cap");
    EXPECT_EQ(keys.braille.prefixes[0].dots, "46");
    EXPECT_EQ(keys.braille.prefixes[1].name, "#num");
    EXPECT_EQ(keys.braille.prefixes[1].dots, "3456");

    // Entries are expected in file order, each with the prefix of its section. Among the
    // characters a line without an equals sign serves as both character and dots ("12"), an empty
    // character is kept, and only the first equals sign splits, so "x=y=3" gives the dots "y=3".
    struct Entry {
        const char* prefix;
        const char* character;
        const char* dots;
    } const expected[] = {
        {"", "a", "1"}, {"", "12", "12"}, {"", "", "2"}, {"", "x", "y=3"}, {"#cap", "A", "1"}, {"#num", "1", "1"},
    };
    ASSERT_EQ(keys.braille.charCount, std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys.braille.chars[i].prefix, expected[i].prefix);
        EXPECT_EQ(keys.braille.chars[i].character, expected[i].character);
        EXPECT_EQ(keys.braille.chars[i].dots, expected[i].dots);
    }
    // The entry made from the line without an equals sign works in translation too: the chord 12
    // types the text "12".
    EXPECT_EQ(input::translatechord(keys, "12"), "12");
}

// The new section fills the table from its first place: #c replaces #a, and the count drops from 2
// to 1.
TEST_F(TableFiles, ALaterPrefixesSectionStartsThePrefixTableAnew) {
    input::parsebrailletable("[prefixes]\n#a=1\n#b=2\n[prefixes]\n#c=3\n", "t.vbt", keys.braille);
    ASSERT_EQ(keys.braille.prefixCount, 1);
    EXPECT_EQ(keys.braille.prefixes[0].name, "#c");
}

// The tables hold 10 prefixes and 255 characters. A full table is not an error: the loader keeps
// the first entries and returns one warning per table, with the line of the first dropped entry
// and the number of dropped lines.
TEST_F(TableFiles, TooManyEntriesAreDroppedWithAWarning) {
    std::string text = "[prefixes]\n";
    for (int i = 0; i < 12; ++i) text += "#p" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    text += "[characters]\n";
    for (int i = 0; i < 300; ++i) text += "c" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    std::string path = write("big.vbt", text);

    auto warnings = input::loadbrailletable(path, keys.braille);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find(path + ": line 12:"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("2 lines"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find(": line 270:"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[1].find("45 lines"), std::string::npos) << warnings[1];
    EXPECT_EQ(keys.braille.prefixCount, 10);
    EXPECT_EQ(keys.braille.prefixes[9].name, "#p9");
    EXPECT_EQ(keys.braille.charCount, 255);
    EXPECT_EQ(keys.braille.chars[254].character, "c254");
    // The array does have a place 255, but the loader must leave it unused.
    EXPECT_TRUE(keys.braille.chars[255].character.empty());
    EXPECT_EQ(input::translatechord(keys, "254"), "c254");
    EXPECT_EQ(input::translatechord(keys, "255"), "");
}

TEST_F(TableFiles, MissingBrailleTableNamesTheFile) {
    std::string path = dir.filePath("nothing.vbt").toStdString();
    try {
        input::loadbrailletable(path, keys.braille);
        FAIL() << "no error";
    } catch (const input::TableError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

// ---------------------------------------------------------------- key-name file

TEST_F(TableFiles, KeyNames) {
    // A code is kept modulo 256: 300 becomes 44 and -1 becomes 255. An empty name is allowed, and
    // a name may itself contain an equals sign.
    std::string path = write("czech.vkt", "97=\xe1\xe8ko\r\n\r\n300=comma\r\n-1=minus one\n32=\n61=equals=sign\n");
    EXPECT_TRUE(input::loadkeynames(path, keyNames).empty());
    struct Entry {
        int code;
        const char* name;
    } const expected[] = {{97, "\xe1\xe8ko"}, {44, "comma"},       {255, "minus one"},
                          {32, ""},           {61, "equals=sign"}, {0, ""}};
    // The names lie in file order, not at the index of their code. The blank line takes no place,
    // so the sixth entry is still in its initial state.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keyNames[i].code, expected[i].code);
        EXPECT_EQ(keyNames[i].name, expected[i].name);
    }
}

// The place wraps after 256 entries, and so does the code: 256 is stored as 0, the same as the
// first entry's, so only the name shows that the first entry was replaced.
TEST_F(TableFiles, The257thKeyNameOverwritesTheFirst) {
    std::string text;
    for (int i = 0; i < 257; ++i) text += std::to_string(i) + "=n" + std::to_string(i) + "\n";
    input::parsekeynames(text, "t.vkt", keyNames);
    EXPECT_EQ(keyNames[0].name, "n256");
    EXPECT_EQ(keyNames[0].code, 0);
    EXPECT_EQ(keyNames[1].name, "n1");
    EXPECT_EQ(keyNames[255].name, "n255");
}

// Here a bad line stops the loading with an error, whereas the Braille table loader accepts or
// skips lines without an equals sign. The code must be a whole number with nothing after it, not
// even a blank, and must fit its type.
TEST_F(TableFiles, MalformedKeyNameLinesNameFileAndLine) {
    struct Case {
        const char* badLine;
    } const cases[] = {{"no equals sign"}, {"x=ex"}, {"=empty code"}, {"12 =trailing blank"}, {"99999999999=huge"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badLine);
        // Without this, the "A" checked below could be left over from the case before.
        keyNames.fill({});
        std::string path = write("bad.vkt", std::string("65=A\n\n") + c.badLine + "\n66=B\n");
        try {
            input::loadkeynames(path, keyNames);
            FAIL() << "no error";
        } catch (const input::TableError& e) {
            EXPECT_NE(std::string(e.what()).find(path + ": line 3:"), std::string::npos) << e.what();
        }
        // What was read before the bad line stays.
        EXPECT_EQ(keyNames[0].name, "A");
        // The line after the bad one was not read, so "B" is absent.
        EXPECT_EQ(keyNames[1].name, "");
    }
    // A file that cannot be opened gives the same error type as a malformed one, so a caller needs
    // one handler for both.
    EXPECT_THROW(input::loadkeynames(dir.filePath("absent.vkt").toStdString(), keyNames), input::TableError);
}

} // namespace
