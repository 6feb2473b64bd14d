// The string table: every entry of each language, the look-ups' edge cases, the code-page conversion, and
// the language a locale asks for.
#include "localization/string_table.h"
#include "localization/cp1250.h"
#include "localization/locale_language.h"

#include <gtest/gtest.h>

using loc::StringTable;

// The look-up takes a language base and a text number. Numbers 0 to 46 make the 47 texts, and a
// failure prints base + n, so text 5 of the 2000 language shows as 2005.
TEST(StringTable, EveryLanguageHasAllFortySevenTexts) {
    for (int base : {loc::kCzech, loc::kEnglish, loc::kSlovak})
        for (int n = 0; n <= 46; ++n) EXPECT_FALSE(StringTable::GetString(base, n).empty()) << base + n;
}

TEST(StringTable, SpotChecksAreWindows1250) {
    struct Case {
        int base, n;
        const char* utf8;
    } cases[] = {
        {1000, 44, "Prosím přepiš"},
        {3000, 14, "&Rýchlosť"},
        {1000, 1, "Překladač Vokala Basicu"},
        {2000, 43, "Can't find the voice specified in the ini file:"},
        {2000, 6, "Your changes will be applied after you restart the program."},
        {1000, 25, "hotovo"},
        {3000, 32, "stĺpec"},
    };
    // Expected texts are written in UTF-8 and converted, since the table itself holds
    // Windows-1250.
    for (const auto& c : cases) EXPECT_EQ(StringTable::GetString(c.base, c.n), loc::toCp1250(c.utf8));
    // Checked against raw bytes as well, so that a mistake in toCp1250 cannot hide one in the
    // table. The literal is split because the "c" after \xFD would otherwise be read as another
    // hex digit.
    EXPECT_EQ(StringTable::GetString(3000, 14), "&R\xFD"
                                                "chlos\x9D");
}

TEST(StringTable, MissingEntriesAreEmpty) {
    EXPECT_EQ(StringTable::GetString(2000, 999), ""); // past the table
    // No language has this base, so even a valid text number finds nothing.
    EXPECT_EQ(StringTable::GetString(4000, 1), "");
    // A negative number must not reach into the entries of the language before.
    EXPECT_EQ(StringTable::GetString(2000, -1), "");
}

TEST(StringTable, TheInterpretersMessagesExistInEveryLanguage) {
    for (int base : {1000, 2000, 3000})
        for (int n = 47; n <= 92; ++n) EXPECT_NE(StringTable::GetString(base, n), "") << base + n;
    // %1 and %2 are the places for the line number and the message, so a translation has to keep
    // both.
    EXPECT_EQ(StringTable::GetString(2000, 47), "line %1: %2");
}

// The menu item that switches to Speech Dispatcher once named a speech interface this platform lacks.
TEST(StringTable, NoTextNamesAnotherPlatformsSpeechInterface) {
    for (int base : {loc::kCzech, loc::kEnglish, loc::kSlovak})
        for (int n = 0; n <= 73; ++n)
            EXPECT_EQ(StringTable::GetString(base, n).find("SAPI"), std::string::npos) << base + n;
    EXPECT_EQ(StringTable::GetString(2000, 27), "Use the &desktop voice");
}

TEST(StringTable, GetLanguagesClearsAndListsThreeInOrder) {
    // Starts with an old entry, to prove that the call replaces the contents and does not append
    // to them.
    std::vector<std::pair<std::string, int>> list{{"stale", 7}};
    StringTable::GetLanguages(list);
    // Fatal, as the following lines index three elements.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], std::make_pair(loc::toCp1250("Čeština"), 1000));
    EXPECT_EQ(list[1], std::make_pair(std::string("English"), 2000));
    EXPECT_EQ(list[2], std::make_pair(loc::toCp1250("Slovenčina"), 3000));
}

TEST(StringTable, CurrentLanguageLookUp) {
    // The language is a global that other tests share, so it is put back at the end. The checks
    // between are non-fatal, which makes sure the last line is reached.
    int saved = loc::language;
    loc::language = 2000;
    EXPECT_EQ(loc::GetString(25), "ready");
    // An unknown current language gives an empty text and does not fall back to another one.
    loc::language = 4000;
    EXPECT_EQ(loc::GetString(25), "");
    loc::language = saved;
}

// A single "&" is dropped, a doubled one becomes one "&", and one at the very end stays. In
// "a&&&b" the first two give "&" and the third marks the "b", so the result is "a&b".
TEST(SpokenCaption, AcceleratorMarksAreLeftOut) {
    struct Case {
        const char* caption;
        const char* spoken;
    } cases[] = {
        {"&Voices", "Voices"},
        {"Vo&lume", "Volume"},
        {"Zvolit hl&as", "Zvolit hlas"},
        {"U&končit program", "Ukončit program"},
        {"Salt && pepper", "Salt & pepper"},
        {"a&&&b", "a&b"},
        {"trailing&", "trailing&"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Tried in both encodings: "&" is one ASCII byte in each and cannot occur inside a
        // multi-byte UTF-8 character, so one byte-wise rule serves both.
        EXPECT_EQ(loc::spokencaption(c.caption), c.spoken) << c.caption;
        EXPECT_EQ(loc::spokencaption(loc::toCp1250(c.caption)), loc::toCp1250(c.spoken))
            << "Windows-1250 " << c.caption;
    }
}

TEST(CodePage, RoundTripOfEveryByte) {
    std::string all;
    // Starts at 1, leaving out the zero byte. The positions that Windows-1250 leaves unassigned
    // are included and must survive the trip too.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(loc::toCp1250(loc::fromCp1250(all)), all);
}

TEST(CodePage, UnknownCharactersBecomeQuestionMarks) {
    // One question mark per character, not per byte: the middle character takes three bytes in
    // UTF-8.
    EXPECT_EQ(loc::toCp1250("a\u4e2dz"), "a?z");
    EXPECT_EQ(loc::toCp1250("\xC3"), "?"); // truncated sequence
}

// The order is LC_ALL, LC_MESSAGES, LANG, and the first one set and not empty decides even when it
// names no supported language: LC_ALL "C" gives English although LANG asks for Czech. The language
// code must match as a whole, up to "_", "." or "@".
TEST(LocaleLanguage, FirstSetVariableDecides) {
    struct Case {
        const char *lcAll, *lcMessages, *lang;
        int language;
    } cases[] = {
        {nullptr, nullptr, "cs_CZ.UTF-8", loc::kCzech},
        {nullptr, nullptr, "sk_SK.UTF-8", loc::kSlovak},
        {nullptr, nullptr, "en_US.UTF-8", loc::kEnglish},
        {nullptr, nullptr, "de_DE.UTF-8", loc::kEnglish},
        {nullptr, nullptr, "cs", loc::kCzech},
        {nullptr, nullptr, "sk_SK@euro", loc::kSlovak},
        {nullptr, nullptr, "csb_PL.UTF-8", loc::kEnglish}, // Kashubian: a code that only starts with "cs"
        {nullptr, nullptr, "C.UTF-8", loc::kEnglish},
        {nullptr, nullptr, "POSIX", loc::kEnglish},
        {nullptr, nullptr, nullptr, loc::kEnglish},
        {"C", nullptr, "cs_CZ.UTF-8", loc::kEnglish},
        {"sk_SK.UTF-8", "cs_CZ.UTF-8", "en_US.UTF-8", loc::kSlovak},
        {nullptr, "sk_SK.UTF-8", "cs_CZ.UTF-8", loc::kSlovak},
        {"", "", "cs_CZ.UTF-8", loc::kCzech}, // empty counts as unset
        {"", "en_GB.UTF-8", "sk_SK.UTF-8", loc::kEnglish},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loc::languageForLocale(c.lcAll, c.lcMessages, c.lang), c.language)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
}

// Direct mode's texts stand from 200 on, apart from the table's own end.
TEST(StringTable, DirectModesTextsExistInEveryLanguage) {
    for (int base : {loc::kCzech, loc::kEnglish, loc::kSlovak}) {
        for (int n = 200; n <= 206; ++n) EXPECT_NE(StringTable::GetString(base, n), "") << base + n;
        // The first number past the group must be empty, which also catches a text added without
        // extending this test.
        EXPECT_EQ(StringTable::GetString(base, 207), "");
        EXPECT_EQ(StringTable::GetString(base, 200), "Ok");
    }
    EXPECT_EQ(StringTable::GetString(1000, 201), loc::toCp1250("Přerušeno"));
    EXPECT_EQ(StringTable::GetString(2000, 202), "can't continue");
}

// One test of UTF-8 serves every reader of program files (a run, LOAD, --check): what it refuses is read as
// Windows-1250 everywhere.
TEST(Utf8, OnlyWellFormedTextIsUtf8) {
    // The rejected rows include bytes that fit the bit pattern but break a rule: C0 AF would
    // decode to "/", which needs one byte; ED A0 80 to the surrogate U+D800; F4 90 80 80 to
    // 0x110000, one past the last code point.
    struct Case {
        const char* bytes;
        bool utf8;
    } cases[] = {
        {"PRINT \"hello\"", true},
        {"PRINT \"\xC5\xBElut\xC3\xBD\"", true},   // žlutý
        {"\xF0\x9F\x8E\xB5", true},                // a character past the basic plane
        {"PRINT \"\x9E\x6C\x75\x74\xFD\"", false}, // the same word in Windows-1250
        {"\xED\xA0\x80", false},                   // a surrogate
        {"\xC0\xAF", false},                       // an overlong form
        {"\xE0\x80\xAF", false},                   // an overlong form of three bytes
        {"\xF4\x90\x80\x80", false},               // past U+10FFFF
        {"\xC5", false},                           // cut short
    };
    for (const Case& c : cases) EXPECT_EQ(loc::isUtf8(c.bytes), c.utf8) << c.bytes;
}
