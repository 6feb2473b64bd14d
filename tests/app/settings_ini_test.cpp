// The ini module: case-insensitive look-up, number rules, how writes change the file, and failed writes.
#include "app/ini_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using settings::IniError;
using settings::IniFile;

#include "support/test_files.h"

using testing_support::readAll;
using testing_support::writeAll;

namespace {

// Makes every write past `bytes` fail as on a full disk (EFBIG), while it lives.
class FileSizeLimit {
public:
    // Going past the limit raises SIGXFSZ, which ends a process by default; ignoring it makes the
    // write fail with EFBIG instead. The limit covers every file the process writes, so the object
    // should live only around the call under test.
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit l = old_;
        // Only the soft limit is lowered. The hard limit stays, which lets the destructor raise
        // the soft one again without special rights.
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from dir, so it has to be declared after it: members are initialised in the order of
    // their declaration.
    std::string path = dir.filePath("vokala.ini").toStdString();
};

} // namespace

// One file mixes both kinds of line ending, spaces around the equals sign, and two voice sections
// that differ only in case, so a single parse has to cope with all of it.
TEST_F(IniFileTest, ReadsFollowTheNumberAndCaseRules) {
    writeAll(path, "; a comment=5\r\n"
                   "[Voice]\r\n"
                   "VoiceAllowed = 0\r\n"
                   "person =  eSpeak Czech \r\n"
                   "pitch=abc\r\n"
                   "speed=\r\n"
                   "volume=99999999999\r\n"
                   "sapi5=2\r\n"
                   "[sounds]\n"
                   "sndvolume=-150\n"
                   "vokalasounds=x\n"
                   "[voice]\n"
                   "voiceallowed=7\n");
    IniFile ini(path);
    struct Case {
        // The defaults differ from the stored numbers, so a result tells where it came from:
        // "pitch=abc" gives 0 with default 0 and 42 with default 42, while the stored sndvolume
        // gives -150 and not 0.
        const char *section, *key;
        int def, expected;
    } ints[] = {
        {"voice", "voiceallowed", 1, 0}, // "Voice" and "voice" are one section; the first one counts
        {"VOICE", "VOICEALLOWED", 1, 0},   {"Voice", "pitch", 0, 0},   // no number: the default
        {"Voice", "pitch", 42, 42},        {"Voice", "speed", 17, 17}, // empty value
        {"Voice", "volume", 255, 255},                                 // beyond 32 bits
        {"Voice", "missing", 255, 255},    {"sounds", "sndvolume", 0, -150},
        {"keyboard", "braillekeys", 3, 3}, // missing section
        {"sounds", "sapi5", 9, 9},         // a key of another section is not seen
        {"", "a comment", 4, 4},           // a comment is no key
    };
    for (const auto& c : ints)
        EXPECT_EQ(ini.readInteger(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;

    struct BoolCase {
        const char *section, *key;
        bool def, expected;
    } bools[] = {
        {"voice", "sapi5", false, true}, // any non-zero number
        {"Voice", "voiceallowed", true, false},
        {"sounds", "vokalasounds", true, true}, // no number: the default
        {"sounds", "vokalasounds", false, false},
    };
    // The value x is read with both defaults and follows each of them, so text that is no number
    // counts neither as true nor as false.
    for (const auto& c : bools)
        EXPECT_EQ(ini.readBool(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;

    // Spaces at both ends of the value are dropped, and the one inside the name stays.
    EXPECT_EQ(ini.readString("voice", "PERSON", ""), "eSpeak Czech");
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndAFolderIsNoFile) {
    EXPECT_FALSE(IniFile(path).exists());
    EXPECT_EQ(IniFile(path).readInteger("environment", "language", 1000), 1000);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    IniFile folder(dir.filePath("folder.ini").toStdString());
    // Something does exist at this path, but a folder counts as no file, and reading from it gives
    // the default without an error.
    EXPECT_FALSE(folder.exists());
    EXPECT_EQ(folder.readString("Voice", "person", "none"), "none");
}

// Each row makes one write and compares the whole file byte for byte, so comments, blank lines and
// other sections must survive unchanged.
TEST_F(IniFileTest, WritesChangeOnlyTheirLine) {
    struct Case {
        const char* name;
        QByteArray before;
        const char *section, *key, *value;
        QByteArray after;
    } cases[] = {
        {"first write creates the file with the writer's case", "<missing>", "voice", "voiceallowed", "1",
         "[voice]\nvoiceallowed=1\n"},
        {"an existing key keeps its section and takes the writer's case",
         "[voice]\nvoiceallowed=0\n\n[Voice]\nsapi5=1\n", "VOICE", "SAPI5", "0",
         "[voice]\nvoiceallowed=0\nSAPI5=0\n\n[Voice]\nsapi5=1\n"},
        {"a new key goes to the end of its section, before the blank line",
         "; mine\n[voice]\nvoiceallowed=1\n\n[sounds]\nsndvolume=0\n", "Voice", "person", "Jakub",
         "; mine\n[voice]\nvoiceallowed=1\nperson=Jakub\n\n[sounds]\nsndvolume=0\n"},
        {"a new section is appended after a blank line", "[voice]\nvoiceallowed=1", "sounds", "sndvolume", "-200",
         "[voice]\nvoiceallowed=1\n\n[sounds]\nsndvolume=-200\n"},
        {"line breaks in a value cannot split it", "", "Voice", "person", "a\nb", "[Voice]\nperson=a b\n"},
        {"UTF-8 values", "", "Voice", "person", "Hlas č", "[Voice]\nperson=Hlas \xC4\x8D\n"},
    };
    for (const auto& c : cases) {
        QFile::remove(QString::fromStdString(path));
        // The marker tells an absent file from an empty one: a row with empty text starts from a
        // file of no bytes.
        if (c.before != "<missing>") writeAll(path, c.before);
        IniFile ini(path);
        // With two voice sections the write goes to the first one. SAPI5=0 is added there,
        // although only the second has such a key, and the second keeps its sapi5=1.
        ini.writeString(c.section, c.key, c.value);
        EXPECT_EQ(readAll(path), c.after) << c.name;
        // The same object must see its own write at once. A line break comes back as the space it
        // was stored as, so "a\nb" reads "a b".
        EXPECT_EQ(ini.readString(c.section, c.key, "?"), QString::fromUtf8(c.value).replace('\n', ' ').toStdString())
            << c.name;
    }
}

TEST_F(IniFileTest, BooleansAndIntegersAreWrittenAsDecimal) {
    IniFile ini(path);
    ini.writeBool("sounds", "vokalasounds", false);
    ini.writeBool("keyboard", "braillekeys", true);
    ini.writeInteger("sounds", "sndvolume", -10000);
    // Sections stand in the order of their first write, with a blank line before the second, and a
    // later key joins the section that is already there.
    EXPECT_EQ(readAll(path), "[sounds]\nvokalasounds=0\nsndvolume=-10000\n\n[keyboard]\nbraillekeys=1\n");
}

TEST_F(IniFileTest, WriteIntoAMissingFolderFailsWithTheFileNamed) {
    IniFile ini(dir.filePath("no-such-folder/vokala.ini").toStdString());
    try {
        // The folder is not made by the ini module; the write throws, and the text must name the
        // path so that the user can see which file is meant.
        ini.writeInteger("environment", "language", 2000);
        FAIL() << "no error";
    } catch (const IniError& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-folder/vokala.ini"), std::string::npos) << e.what();
    }
    writeAll(dir.filePath("plainfile"), "x");
    // Here the parent of the path is a plain file, so no folder could be made either, and the
    // error has the same type.
    EXPECT_THROW(IniFile(dir.filePath("plainfile/vokala.ini").toStdString()).writeBool("voice", "voiceallowed", true),
                 IniError);
}

TEST_F(IniFileTest, AFullDiskLeavesTheOldFileWhole) {
    const QByteArray old = "[Voice]\nperson=Jakub\n";
    writeAll(path, old);
    {
        // The old file has 21 bytes and fits below the limit of 64; the new one, with a value of
        // 200 characters, does not. The inner scope lifts the limit before the results are
        // checked.
        FileSizeLimit limit(64);
        EXPECT_THROW(IniFile(path).writeString("Voice", "person", std::string(200, 'x')), IniError);
    }
    // The failed write must not have shortened or overwritten the old file, so the saved settings
    // survive a full disk.
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"vokala.ini"}); // no temporary file left
}
