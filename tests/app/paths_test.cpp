// Where the files are: the portable ready folder against an installation with the user's XDG folders, the
// look-up of data files, and the main window, memory image and settings started from an installation.
#include "app/paths.h"

#include "ui/main_window.h"
#include "app/data_files.h"
#include "app/guard.h"
#include "app/settings.h"
#include "localization/string_table.h"
#include "runtime/commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/locale_environment.h"
#include "support/test_files.h"

using testing_support::readAll;
using testing_support::writeAll;

namespace {

// The path functions hand out std::string while the expectations are built as QString, so results
// pass through here before they are compared.
QString q(const std::string& path) { return QString::fromStdString(path); }

// A temporary tree: root/bin/vokala (the executable), root/share/vokala (the installed data), root/home,
// root/work (the working folder, made current). The layout in use is restored afterwards.
class PathsTest : public ::testing::Test {
protected:
    vkl::Runtime runtime;
    // The config and data folders that useInstalled names are not made here, so a file found in
    // them later shows that the saving code made its own folders.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* d : {"bin", "share/vokala", "home", "work", "links"}) ASSERT_TRUE(QDir(root.path()).mkpath(d));
        writeAll(at("bin/vokala"), "not really a program");
        // A bare file name is resolved against the process's working folder, so it has to be this
        // empty one and not wherever the test runner was started.
        ASSERT_TRUE(QDir::setCurrent(at("work")));
    }
    // Runs before the members are destroyed, so the process has left the temporary tree by the
    // time QTemporaryDir deletes it. The layout in use is shared by the whole process and is put
    // back for the tests that follow.
    void TearDown() override {
        QDir::setCurrent(oldcwd);
        paths::use(saved);
    }
    // rel must be relative: an absolute path would simply be hung below root.
    QString at(const QString& rel) const { return root.path() + "/" + rel; }
    // Empty config and data stand for unset XDG variables. The order is executable, home, config
    // folder, data folder.
    paths::Surroundings surroundings(const QString& config = {}, const QString& data = {}) const {
        return {at("bin/vokala").toStdString(), at("home").toStdString(), config.toStdString(), data.toStdString()};
    }
    // There must be no sounds.dat in bin when this is called, or the layout comes out portable.
    // The assertion then returns from this helper only: the layout is not switched, and the
    // calling test goes on with the old one.
    void useInstalled() {
        paths::Layout l = paths::layoutfor(surroundings(at("config"), at("data")));
        ASSERT_FALSE(l.portable);
        paths::use(l);
    }

    // Both old values are taken while the fixture is constructed, before SetUp changes the working
    // folder or a test changes the layout.
    const paths::Layout saved = paths::current();
    const QString oldcwd = QDir::currentPath();
    QTemporaryDir root;
};

} // namespace

TEST_F(PathsTest, TheWaveBankBesideTheExecutableDecidesTheLayout) {
    // "~" stands for root/home; an empty expectation means that field is not used by the layout.
    struct Case {
        const char* what;
        const char* besideExecutable; // a file, a folder ("dir"), or nothing beside bin/vokala named sounds.dat
        // A relative value counts as unset: "conf" and "data" lead to the same folders below home
        // as two empty values.
        QString config, data;
        bool portable;
        const char *ini, *userdata;
    } cases[] = {
        {"ready folder", "file", {}, {}, true, "bin/vokala.ini", ""},
        {"ready folder ignores XDG", "file", "/elsewhere/c", "/elsewhere/d", true, "bin/vokala.ini", ""},
        {"installed, XDG unset", nullptr, {}, {}, false, "home/.config/vokala/vokala.ini", "home/.local/share/vokala"},
        {"installed, XDG set", nullptr, "/x/conf", "/x/data/", false, "/x/conf/vokala/vokala.ini", "/x/data/vokala"},
        {"installed, XDG relative is ignored", nullptr, "conf", "data", false, "home/.config/vokala/vokala.ini",
         "home/.local/share/vokala"},
        {"a folder named sounds.dat is no bank",
         "dir",
         {},
         {},
         false,
         "home/.config/vokala/vokala.ini",
         "home/.local/share/vokala"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous row may have left a file or a folder of this name, so both ways of removing
        // it are tried; the one that does not fit just fails.
        QFile::remove(at("bin/sounds.dat"));
        QDir(at("bin")).rmdir("sounds.dat");
        // Wrapping the pointer in QByteArray compares the text, where == on two char pointers
        // would compare addresses. The null of the installed rows is sorted out first.
        if (c.besideExecutable && QByteArray(c.besideExecutable) == "file") writeAll(at("bin/sounds.dat"), "bank");
        if (c.besideExecutable && QByteArray(c.besideExecutable) == "dir") QDir(at("bin")).mkdir("sounds.dat");
        const paths::Layout l = paths::layoutfor(surroundings(c.config, c.data));
        // Relative expectations are placed below root, while absolute and empty ones stay as
        // written: "bin/vokala.ini" becomes root/bin/vokala.ini, but "/x/conf/vokala/vokala.ini"
        // is left alone.
        auto expected = [this](const char* p) { return QString(p).startsWith('/') || !*p ? QString(p) : at(p); };
        EXPECT_EQ(l.portable, c.portable);
        EXPECT_EQ(q(l.inifile), expected(c.ini));
        // The data folder "/x/data/" is given with a trailing slash and must still join to
        // "/x/data/vokala" with a single one.
        EXPECT_EQ(q(l.userdata), expected(c.userdata));
        // An installation's data folder is found from the executable: share/vokala next to the bin
        // folder that holds it.
        EXPECT_EQ(q(l.shared), c.portable ? at("bin") : at("share/vokala"));
    }
}

TEST_F(PathsTest, ASymbolicLinkToTheExecutableLeadsToItsRealFolder) {
    ASSERT_TRUE(QFile::link(at("bin/vokala"), at("links/vokala")));
    paths::Surroundings s = surroundings();
    s.executable = at("links/vokala").toStdString();
    EXPECT_EQ(q(paths::layoutfor(s).shared), at("share/vokala"));
    // The bank is put beside the real executable and not beside the link, so a portable layout
    // with its ini file in bin shows that the link was followed before the folder was searched.
    writeAll(at("bin/sounds.dat"), "bank");
    const paths::Layout l = paths::layoutfor(s);
    EXPECT_TRUE(l.portable);
    EXPECT_EQ(q(l.inifile), at("bin/vokala.ini"));
}

TEST_F(PathsTest, DataFilesComeFromTheWorkingFolderFirstThenTheProgramsOwnFolder) {
    // "share" is the installed data folder, or the ready folder (bin) for the portable program.
    struct Case {
        const char* what;
        bool installed, inWork, inShare;
        const char* found; // "work", "share" or "" (not found)
    } cases[] = {
        {"ready folder, present", false, true, false, "work"},
        {"ready folder, beside the executable only", false, false, true, "share"},
        {"ready folder, nowhere", false, false, false, ""},
        {"installed, in both", true, true, true, "work"},
        {"installed, installed only", true, false, true, "share"},
        {"installed, nowhere", true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString share = c.installed ? at("share/vokala/czech.vbt") : at("bin/czech.vbt");
        // All three possible places are cleared, because the rows switch between the two layouts
        // and a file from an earlier row would be found by mistake.
        for (const QString& f : {at("work/czech.vbt"), at("share/vokala/czech.vbt"), at("bin/czech.vbt")})
            QFile::remove(f);
        if (c.inWork) writeAll(at("work/czech.vbt"), "t");
        if (c.inShare) writeAll(share, "t");
        if (c.installed) {
            useInstalled();
        } else {
            // The bank is needed only while the layout is worked out. It is removed at once
            // because a later installed row calls useInstalled, which refuses a portable layout.
            writeAll(at("bin/sounds.dat"), "bank");
            paths::use(paths::layoutfor(surroundings()));
            QFile::remove(at("bin/sounds.dat"));
        }
        const paths::Lookup r = paths::finddata("czech.vbt");
        // A file in the working folder is returned under its bare name, whereas one in the
        // program's own folder is returned with its full path.
        const QString found = QByteArray(c.found) == "work"    ? QString("czech.vbt")
                              : QByteArray(c.found) == "share" ? share
                                                               : QString();
        EXPECT_EQ(q(r.path), found);
        // The list of places holds full paths even when the result is a bare name, and it ends at
        // the first hit: with the file in both places only work/czech.vbt is listed.
        QStringList looked{at("work/czech.vbt")};
        if (!c.inWork) looked << share;
        QStringList lookedHere;
        for (const std::string& place : r.looked) lookedHere << q(place);
        EXPECT_EQ(lookedHere, looked);
        if (!r.path.empty()) continue;
        // The ready folder's message names the file only, as it always has; an installation's names every place.
        EXPECT_EQ(q(paths::notfound(r, "czech.vbt")),
                  c.installed ? "czech.vbt: " + at("work/czech.vbt") + ", " + share : QString("czech.vbt"));
    }
}

TEST_F(PathsTest, TheMemoryImageStaysInTheWorkingFolderOnlyWhenItIsThereOrTheFolderIsPortable) {
    writeAll(at("bin/sounds.dat"), "bank");
    paths::use(paths::layoutfor(surroundings()));
    EXPECT_EQ(paths::userfile("ram.dat"), "ram.dat");
    // Has to go before useInstalled, which expects a layout that is not portable.
    QFile::remove(at("bin/sounds.dat"));
    useInstalled();
    // Neither the file nor its folder exists yet, so the path is handed out without either being
    // there.
    EXPECT_EQ(q(paths::userfile("ram.dat")), at("data/vokala/ram.dat"));
    // The layout is not set again before the next call, so the working folder is checked at each
    // call and not once when the layout is chosen.
    writeAll(at("work/ram.dat"), "image");
    EXPECT_EQ(paths::userfile("ram.dat"), "ram.dat");
}

TEST_F(PathsTest, InstalledTheImageAndTheSettingsGoToTheUsersFoldersWhichAreMadeWhenMissing) {
    useInstalled();
    runtime.ram.fill(0);
    // No image exists anywhere yet, and loading gives the same result as the successful load
    // further down: a missing image is no error.
    EXPECT_EQ(datafiles::loadram(runtime), "");
    runtime.ram[7] = 42;
    EXPECT_EQ(datafiles::saveram(runtime), "");
    EXPECT_EQ(QFileInfo(at("data/vokala/ram.dat")).size(), 65536);
    EXPECT_FALSE(QFileInfo::exists(at("work/ram.dat")));

    // An image in the working folder is the one read and written back.
    QByteArray image(100, 'x');
    // This image is shorter than the memory: its 100 bytes are accepted, byte 7 becomes 'x', and
    // the save afterwards writes the full 65536 bytes back to the same file.
    writeAll(at("work/ram.dat"), image);
    EXPECT_EQ(datafiles::loadram(runtime), "");
    EXPECT_EQ(runtime.ram[7], 'x');
    EXPECT_EQ(datafiles::saveram(runtime), "");
    EXPECT_EQ(QFileInfo(at("work/ram.dat")).size(), 65536);
    // The 42 saved earlier is still in the user's copy, so the image in the working folder was
    // used instead of it and not as well as it.
    EXPECT_EQ(readAll(at("data/vokala/ram.dat")).at(7), 42);

    loc::language = loc::kEnglish;
    settings::savelanguage();
    // Changed after saving, so that the English checked below can only have come from the file.
    loc::language = loc::kCzech;
    EXPECT_EQ(readAll(at("config/vokala/vokala.ini")), "[environment]\nlanguage=2000\n");
    settings::loadlanguage();
    EXPECT_EQ(loc::language, loc::kEnglish);
    loc::language = loc::kCzech;
}

namespace {

// The main window of an installation started from an empty working folder.
class InstalledWindow : public PathsTest {
protected:
    void SetUp() override {
        PathsTest::SetUp();
        // Unlike the real ending, this returns to its caller, so start-up code after the call
        // still runs and may add further messages.
        app::endProcess = [this](int) { ++ended; };
        app::errorBox = [this](QWidget*, const QString& text) { messages << text; };
        loc::language = loc::kCzech;
        // Comes before any window is made, because the window looks for its data during
        // construction.
        useInstalled();
    }
    // Copies the real data files from the folder named in the environment. Nothing is put in bin,
    // so the layout stays that of an installation. QFile::copy does not overwrite, so one call per
    // test is the limit.
    void installData() {
        QDir ready(qEnvironmentVariable("VOKALA_READY_DIR"));
        for (const char* f : {"sounds.dat", "czech.vbt", "czech.vkt", "english.vkt", "slovak.vkt"})
            ASSERT_TRUE(QFile::copy(ready.filePath(f), at("share/vokala/") + f)) << f;
    }
    // No settings file names a language: the messages below are those of a Czech desktop.
    testing_support::LocaleEnvironment czechDesktop{"cs_CZ.UTF-8"};
    int ended = 0;
    QStringList messages;
};

} // namespace

TEST_F(InstalledWindow, StartsFromTheInstalledDataAndKeepsItsFilesInTheUsersFolders) {
    installData();
    {
        // The inner scope destroys the window before the files are checked, so whatever is written
        // on exit or on destruction is on disk by then.
        MainWindow form;
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        EXPECT_EQ(ended, 0);
        form.show();
        form.exitItemClick();
    }
    EXPECT_TRUE(QFileInfo::exists(at("config/vokala/vokala.ini")));
    EXPECT_EQ(QFileInfo(at("data/vokala/ram.dat")).size(), 65536);
    // Neither the settings nor the memory image may end up in the folder the program was started
    // from.
    EXPECT_TRUE(QDir(at("work")).isEmpty());
}

TEST_F(InstalledWindow, AMissingWaveBankNamesEveryPlaceLookedAt) {
    MainWindow form;
    // A missing wave bank asks for the program to end, in contrast to a missing table, which is
    // only reported.
    EXPECT_EQ(ended, 1);
    ASSERT_FALSE(messages.isEmpty());
    // The first message; the tests' ending lets start-up go on to the tables, which are missing too.
    EXPECT_EQ(messages.first().toStdString(),
              ("Nelze nalézt soubor sounds.dat: " + at("work/sounds.dat") + ", " + at("share/vokala/sounds.dat"))
                  .toStdString());
}

TEST_F(InstalledWindow, AMissingTableNamesEveryPlaceAndStartUpGoesOn) {
    installData();
    ASSERT_TRUE(QFile::remove(at("share/vokala/czech.vbt")));
    MainWindow form;
    EXPECT_EQ(ended, 0);
    // first() needs a list that is not empty, so the count is asserted before the text is read.
    // One missing table gives exactly one message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(
        messages.first().toStdString(),
        ("Nelze nalézt soubor czech.vbt: " + at("work/czech.vbt") + ", " + at("share/vokala/czech.vbt")).toStdString());
}
