// The settings operations: the first start, reading and writing each entry, and the voice settings.
#include "app/settings_window.h"

#include "app/ini_file.h"
#include "app/guard.h"
#include "localization/string_table.h"
#include "speech/scripted_engine.h"
#include "speech/speech_state.h"
#include "ui/voice_dialog.h"
#include "input/braille.h"
#include "runtime/commands.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "support/locale_environment.h"
#include "support/test_files.h"

using testing_support::readAll;
using testing_support::writeAll;

namespace {

// Puts back what a new process would start with. The speech state is shared by the whole process,
// so without this a test would see the permission left by the one before it.
void resetStartupState(vkl::Runtime& runtime, input::InputState& keys) {
    runtime = vkl::Runtime{};
    speech::state().voiceAllowed = false;
    keys.brailleKeys = false;
}

// Builds a new list of voices at each call, since the speech module takes ownership of what its
// factory returns. "Jakub" becomes a voice with the id "id-Jakub" and that name.
std::unique_ptr<speech::TtsEnum> voices(std::vector<std::string> names) {
    std::vector<speech::TtsModeInfo> modes;
    for (auto& n : names) modes.push_back({"id-" + n, n, ""});
    return std::make_unique<speech::ScriptedEnum>(std::move(modes));
}

// Points the settings module at an ini file in a temporary folder and keeps the memory, the
// keyboard state and the two menu items that a window would own.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings::setinifilepath(path);
        resetStartupState(runtime, keys);
        // The message checked further down is the English one, so the language is fixed here.
        loc::language = loc::kEnglish;
        // An action that is not checkable always reports itself as unchecked, which would hide the
        // result of load.
        desktopVoiceItem.setCheckable(true);
        brailleKeyboardItem.setCheckable(true);
    }
    // Both calls undo state shared by the whole process: the path goes back to its default, and
    // the speech module is left with a factory that offers no voices.
    void TearDown() override {
        settings::setinifilepath({});
        speech::speechinit([] { return std::unique_ptr<speech::TtsEnum>(); });
    }
    QTemporaryDir dir;
    std::string path = dir.filePath("vokala.ini").toStdString();
    QAction desktopVoiceItem, brailleKeyboardItem;
    // As the window reads them at its start.
    void load() {
        // Two steps: loadstored fills the runtime, the keyboard state and the speech state from
        // the file, and showstored then sets the check marks from what it returned.
        settings::showstored(settings::loadstored(runtime, keys, speech::olderInterfaceAvailable), &desktopVoiceItem,
                             &brailleKeyboardItem);
    }
    vkl::Runtime runtime;
    input::InputState keys;
};

} // namespace

TEST(SettingsFile, LiesBesideTheExecutableWhateverTheWorkingFolder) {
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    // The ending is added to the full name of the executable, which has none of its own to be
    // replaced.
    const QString expected = QFileInfo(exe).absolutePath() + "/" + QFileInfo(exe).fileName() + ".ini"; // no extension
    const QString old = QDir::currentPath();
    QTemporaryDir elsewhere;
    QDir::setCurrent(elsewhere.path());
    EXPECT_EQ(settings::inifilepath(), expected.toStdString());
    // Goes back before the temporary folder is deleted, so the process is not left in a folder
    // that no longer exists.
    QDir::setCurrent(old);
    settings::setinifilepath("/x/y.ini");
    EXPECT_EQ(settings::inifilepath(), "/x/y.ini");
    // An empty path brings the default back, which is what the fixtures rely on when they clean
    // up.
    settings::setinifilepath({});
    EXPECT_EQ(settings::inifilepath(), expected.toStdString());
}

TEST_F(SettingsTest, FirstStartWritesOnlyWhetherTheVoiceIsAllowed) {
    struct Case {
        bool withVoices;
        QByteArray file;
    } cases[] = {{true, "[voice]\nvoiceallowed=1\n"}, {false, "[voice]\nvoiceallowed=0\n"}};
    for (const auto& c : cases) {
        QFile::remove(QString::fromStdString(path));
        resetStartupState(runtime, keys);
        // Starts from the opposite of the expected value, so that only the load can make the check
        // below succeed.
        speech::state().voiceAllowed = !c.withVoices;
        // Whether any voices are offered decides the first value: with Jakub present the voice is
        // allowed, and without a list it is not.
        speech::speechinit([&] { return c.withVoices ? voices({"Jakub"}) : std::unique_ptr<speech::TtsEnum>(); });
        desktopVoiceItem.setChecked(false);
        load();
        EXPECT_EQ(speech::state().voiceAllowed, c.withVoices);
        // The first start stores this one entry and nothing else, although load also sets the
        // sounds, the volume and the Braille keys.
        EXPECT_EQ(readAll(path), c.file);
        // everything else keeps its start-up value
        EXPECT_TRUE(runtime.vokalasounds);
        EXPECT_EQ(runtime.sndvolume, 0);
        EXPECT_FALSE(keys.brailleKeys);
        EXPECT_FALSE(desktopVoiceItem.isChecked());
    }
}

TEST_F(SettingsTest, LoadReadsEveryEntryWithItsDefault) {
    struct Case {
        const char* name;
        QByteArray file;
        bool voiceallowed, vokalasounds;
        int sndvolume;
        bool braillekeys, sapi5;
    } cases[] = {
        {"an empty file gives the defaults", "", true, true, 0, false, false},
        {"every entry, sections in other cases",
         "[Voice]\nvoiceallowed=0\nsapi5=1\n[SOUNDS]\nVokalaSounds=0\nsndvolume=-150\n"
         "[Keyboard]\nbraillekeys=1\n",
         false, false, -150, true, true},
        {"sapi5 in the section that the first run named voice", "[voice]\nvoiceallowed=1\nsapi5=1\n", true, true, 0,
         false, true},
        {"values that are no numbers read as defaults",
         "[voice]\nvoiceallowed=yes\n[sounds]\nvokalasounds=\nsndvolume=loud\n"
         "[keyboard]\nbraillekeys=on\n",
         true, true, 0, false, false},
        {"any non-zero number is true", "[keyboard]\nbraillekeys=-3\n", true, true, 0, true, false},
    };
    for (const auto& c : cases) {
        writeAll(path, c.file);
        resetStartupState(runtime, keys);
        // The voice permission and both check marks start out wrong, so an entry that load left
        // alone would show up as a failure.
        speech::state().voiceAllowed = !c.voiceallowed;
        desktopVoiceItem.setChecked(!c.sapi5);
        brailleKeyboardItem.setChecked(!c.braillekeys);
        load();
        EXPECT_EQ(speech::state().voiceAllowed, c.voiceallowed) << c.name;
        EXPECT_EQ(runtime.vokalasounds, c.vokalasounds) << c.name;
        EXPECT_EQ(runtime.sndvolume, c.sndvolume) << c.name;
        EXPECT_EQ(keys.brailleKeys, c.braillekeys) << c.name;
        EXPECT_EQ(desktopVoiceItem.isChecked(), c.sapi5) << c.name;
        EXPECT_EQ(brailleKeyboardItem.isChecked(), c.braillekeys) << c.name;
        // An empty file is still a file: it gives the defaults, with the voice allowed, and is not
        // filled in as a missing one would be.
        EXPECT_EQ(readAll(path), c.file) << c.name << ": reading writes nothing";
    }
}

// Saving over a file with other section names and an extra entry must merge into it: the header
// "[Voice]" keeps its case and person=Jakub stays where it was.
TEST_F(SettingsTest, SavesGoIntoTheSectionsTheFileAlreadyHas) {
    writeAll(path, "[Voice]\nvoiceallowed=1\nsapi5=1\nperson=Jakub\n");
    speech::state().voiceAllowed = false;
    runtime.vokalasounds = false;
    runtime.sndvolume = -200;
    keys.brailleKeys = true;
    settings::savesettings(runtime, keys);
    // This setting has a save of its own. It replaces the old line in place but writes the key in
    // capitals, so sapi5=1 turns into SAPI5=0.
    settings::savesapi5(false);
    EXPECT_EQ(readAll(path),
              "[Voice]\nvoiceallowed=0\nSAPI5=0\nperson=Jakub\n\n[sounds]\nvokalasounds=0\nsndvolume=-200\n\n"
              "[keyboard]\nbraillekeys=1\n");
    // Reads the merged file back, which shows that the key in capitals is found again.
    load();
    EXPECT_FALSE(desktopVoiceItem.isChecked());
    EXPECT_EQ(runtime.sndvolume, -200);
}

TEST_F(SettingsTest, LanguageRoundTrips) {
    // An English desktop, so that Slovak can only come from the file.
    testing_support::LocaleEnvironment locale("en_US.UTF-8");
    loc::language = loc::kSlovak;
    settings::savelanguage();
    EXPECT_EQ(readAll(path), "[environment]\nlanguage=3000\n");
    // Zero is none of the stored codes 1000, 2000 and 3000, so a load that did nothing would be
    // noticed.
    loc::language = 0;
    settings::loadlanguage();
    EXPECT_EQ(loc::language, loc::kSlovak);
}

// Until the file names a language (no file, no entry, no number there) the desktop's locale decides; a
// language in the file wins over it.
TEST_F(SettingsTest, WithoutALanguageInTheFileTheLocaleDecides) {
    struct Case {
        const char* name;
        const char* file; // nullptr: no file
        const char* lang;
        int language;
    } cases[] = {
        {"no file, English desktop", nullptr, "en_US.UTF-8", loc::kEnglish},
        {"no file, Slovak desktop", nullptr, "sk_SK.UTF-8", loc::kSlovak},
        {"no file, Czech desktop", nullptr, "cs_CZ.UTF-8", loc::kCzech},
        {"no file, German desktop", nullptr, "de_DE.UTF-8", loc::kEnglish},
        {"no language entry", "[voice]\nvoiceallowed=1\n", "sk_SK.UTF-8", loc::kSlovak},
        {"a language that is no number", "[Environment]\nLanguage=English\n", "cs_CZ.UTF-8", loc::kCzech},
        {"the file's Czech over an English desktop", "[environment]\nlanguage=1000\n", "en_US.UTF-8", loc::kCzech},
        {"the file's English over a Slovak desktop", "[environment]\nlanguage=2000\n", "sk_SK.UTF-8", loc::kEnglish},
    };
    for (const Case& c : cases) {
        QFile::remove(QString::fromStdString(path));
        if (c.file) writeAll(path, c.file);
        // Made anew in each round, so every row is read under its own desktop locale.
        testing_support::LocaleEnvironment locale(c.lang);
        loc::language = 0;
        settings::loadlanguage();
        // A desktop that is neither Czech nor Slovak, such as the German one, gets English. A
        // value that is no number, such as "English", is treated like a missing entry.
        EXPECT_EQ(loc::language, c.language) << c.name;
    }
}

TEST_F(SettingsTest, AFailedSaveReportsTheFileAndKeepsTheOldOne) {
    // The settings file's folder is a file: nothing can be created beside it.
    writeAll(dir.filePath("blocker"), "x");
    // The path runs through a plain file as if it were a folder, so the save must fail whatever
    // rights the test runs with.
    settings::setinifilepath(dir.filePath("blocker/vokala.ini").toStdString());
    try {
        settings::savesettings(runtime, keys);
        FAIL() << "no error";
    } catch (const settings::IniError& e) {
        EXPECT_NE(std::string(e.what()).find("blocker/vokala.ini"), std::string::npos) << e.what();
    }
    // The file standing in the way must come through the failed save untouched.
    EXPECT_EQ(readAll(dir.filePath("blocker")), "x");
}

// The voice settings act on a voice dialog over a scripted voice engine.
class VoiceSettingsTest : public SettingsTest {
protected:
    // The order matters: the base class first forbids the voice, then the scripted voices are set
    // and the voice is allowed, and only then is the dialog made, because its list is already
    // filled right after construction.
    void SetUp() override {
        SettingsTest::SetUp();
        speech::speechinit([] { return voices({"Eva", "Jakub", "Zuzana"}); });
        speech::state().voiceAllowed = true;
        form = std::make_unique<VoiceDialog>();
        ASSERT_EQ(form->voiceList->count(), 3);
        ASSERT_EQ(form->voiceList->currentRow(), 1); // Jakub by default
        previousEnd = app::endProcess;
        // Counts the requests to end the program and returns, so a test can check that a missing
        // voice does not end it.
        app::endProcess = [this](int code) {
            ++exits;
            exitCode = code;
        };
    }
    void TearDown() override {
        // The dialog goes first, while the engine it was built on is still in place.
        form.reset();
        speech::speechinit([] { return std::unique_ptr<speech::TtsEnum>(); });
        speech::state().voiceReady = false;
        app::endProcess = previousEnd;
        SettingsTest::TearDown();
    }
    // Closes the message box that the operation shows and keeps its text.
    void closeMessageBoxes() {
        // The operation blocks inside the message box, so the box has to be closed from its own
        // event loop. Until one is open there is no active modal widget of this type, and the
        // handler does nothing.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                messages.push_back(box->text().toStdString());
                box->accept();
            }
        });
        // With an interval of 0 the timer fires whenever the event loop has nothing else to do,
        // and it goes on until the fixture is destroyed. It must be started before the operation
        // that opens the box.
        timer.start(0);
    }
    std::unique_ptr<VoiceDialog> form;
    std::function<void(int)> previousEnd;
    int exits = 0;
    int exitCode = -1;
    QTimer timer;
    std::vector<std::string> messages;
};

TEST_F(VoiceSettingsTest, LoadSelectsTheSavedVoiceWhateverItsCaseAndSetsThePositions) {
    writeAll(path, "[voice]\nvoiceallowed=1\nperson=zUZANA\npitch=60\nspeed=200\nvolume=128\n");
    // The name zUZANA matches Zuzana without regard to case and selects row 2. The three positions
    // are applied together with the voice.
    settings::loadvoicesettings(*form);
    EXPECT_EQ(form->voiceList->currentRow(), 2);
    // The mode is empty until a voice has been chosen, so this is asserted before its name is
    // read.
    ASSERT_TRUE(speech::state().mode);
    EXPECT_EQ(speech::state().mode->modeName, "Zuzana");
    EXPECT_TRUE(speech::state().voiceReady);
    EXPECT_EQ(form->pitchSlider->value(), 60);
    EXPECT_EQ(form->speedSlider->value(), 200);
    EXPECT_EQ(form->volumeSlider->value(), 128);
    EXPECT_EQ(exits, 0);
}

TEST_F(VoiceSettingsTest, NoSavedVoiceOrNoVoiceAllowedChangesNothing) {
    struct Case {
        const char* name;
        QByteArray file;
        bool allowed;
    } cases[] = {
        {"empty person", "[Voice]\nperson=\npitch=10\n", true},
        {"no file", "<none>", true},
        {"voice not allowed, even with an unknown voice", "[Voice]\nperson=Nobody\npitch=10\n", false},
    };
    for (const auto& c : cases) {
        QFile::remove(QString::fromStdString(path));
        // The marker stands for no file at all, which must behave like a file with an empty
        // person.
        if (c.file != "<none>") writeAll(path, c.file);
        speech::state().voiceAllowed = c.allowed;
        // Kept before the load, so the check shows that pitch=10 from the file is not applied when
        // no voice is taken from it.
        const int pitch = form->pitchSlider->value();
        // No message box is expected, not even for the unknown voice Nobody, since the voice is
        // not allowed. Nothing would close one here, so the test would hang.
        settings::loadvoicesettings(*form);
        EXPECT_EQ(form->voiceList->currentRow(), 1) << c.name;
        EXPECT_EQ(form->pitchSlider->value(), pitch) << c.name;
        EXPECT_FALSE(speech::state().voiceReady) << c.name;
        EXPECT_EQ(exits, 0) << c.name;
    }
}

TEST_F(VoiceSettingsTest, AVoiceThatIsNotInstalledIsToldAndTheListsChoiceServes) {
    writeAll(path, "[Voice]\nperson=Ondřej\npitch=10\n");
    // Has to run before the load, which does not return until its message has been closed.
    closeMessageBoxes();
    settings::loadvoicesettings(*form);
    EXPECT_EQ(messages, std::vector<std::string>{"Can't find the voice specified in the ini file: Ondřej"});
    EXPECT_EQ(exits, 0);
    // The dialog keeps the voice it had, Jakub in row 1, and the program goes on without having
    // made a voice ready.
    EXPECT_EQ(form->voiceList->currentRow(), 1);
    EXPECT_FALSE(speech::state().voiceReady);
}

TEST_F(VoiceSettingsTest, SaveWritesTheSelectedVoiceAndThePositionsForTheNextLoad) {
    form->voiceList->setCurrentRow(0);
    // Setting the row from code does not send the list's click signal, so the handler is called by
    // hand before the voice is taken over.
    form->voiceListClick();
    form->selectvoice();
    form->pitchSlider->setValue(70);
    form->speedSlider->setValue(300);
    form->volumeSlider->setValue(200);
    settings::savevoicesettings(*form);
    // There was no file before, so this is all that one save writes: a single section with the
    // voice's name and the three positions.
    EXPECT_EQ(readAll(path), "[Voice]\nperson=Eva\npitch=70\nspeed=300\nvolume=200\n");

    // The dialog is moved away from the saved values, so that the load has to bring back Eva in
    // row 0 and the pitch of 70.
    form->voiceList->setCurrentRow(2);
    form->pitchSlider->setValue(1);
    settings::loadvoicesettings(*form);
    EXPECT_EQ(form->voiceList->currentRow(), 0);
    EXPECT_EQ(form->pitchSlider->value(), 70);
    EXPECT_EQ(form->volumeSlider->value(), 200);

    // No selected voice: none is saved, so the next load keeps the engine instead of ending the program.
    form->voiceList->setCurrentRow(-1);
    settings::savevoicesettings(*form);
    settings::loadvoicesettings(*form);
    EXPECT_EQ(exits, 0);
    // The name is stored as an empty entry, the case in which a load leaves the dialog alone. Only
    // the start of the file is compared, because the positions follow it.
    EXPECT_TRUE(readAll(path).startsWith("[Voice]\nperson=\n"));
}
