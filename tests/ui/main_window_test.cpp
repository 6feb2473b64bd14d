// The main window: title, captions, the empty screen as assistive technology reads it, and the menu
// around a run, an error that escapes a run, and Exit.
#include "localization/string_table.h"
#include "speech/system_voice.h"
#include "speech/speech_state.h"
#include "app/ini_file.h"
#include "ui/main_window.h"
#include "ui/input_dialog.h"
#include "ui/screen_review.h"
#include "ui/voice_dialog.h"
#include "ui/wiring.h"
#include "localization/cp1250.h"
#include "app/data_files.h"
#include "app/guard.h"
#include "input/keyboard.h"
#include "app/settings.h"
#include "ui/wiring.h"
#include "runtime/commands.h"
#include "sound/wave_bank.h"
#include "common/event_log.h"
#include "speech/speech.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/locale_environment.h"

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir ready(qEnvironmentVariable("VOKALA_READY_DIR"));
        for (const char* f : {"sounds.dat", "czech.vbt", "czech.vkt", "english.vkt", "slovak.vkt"})
            ASSERT_TRUE(QFile::copy(ready.filePath(f), dir.filePath(f))) << f;
        saved = QDir::currentPath();
        QDir::setCurrent(dir.path());
        settings::setinifilepath(dir.filePath("vokala.ini").toStdString());
        app::endProcess = [this](int status) {
            ++ended;
            endStatus = status;
        };
        app::errorBox = [this](QWidget*, const QString& text) { messages << text; };
        loc::language = loc::kCzech;
    }
    void TearDown() override {
        QDir::setCurrent(saved);
        settings::setinifilepath({});
        loc::language = loc::kCzech;
    }
    // Quiet runs: no speech engine and no tones, so a run takes only its pauses.
    static void quiet(MainWindow& form) {
        speech::state().voiceAllowed = false;
        form.session().runtime().vokalasounds = false;
    }
    // Start, and the window's events until the run has ended.
    static void run(MainWindow& form) {
        QSignalSpy ended(&form, &MainWindow::runEnded);
        form.startItemClick();
        if (form.running()) {
            ASSERT_TRUE(ended.wait(60000)) << "the run did not end";
        }
    }
    // A key for the running program once it has taken the one before.
    static void keyWhenTaken(MainWindow& form, const std::string& key) {
        bool taken = false;
        {
            std::lock_guard lock(form.session().runtime().meeting->mutex);
            taken = form.session().runtime().keybuffer.empty();
        }
        if (taken) form.session().runtime().putkey(key);
    }
    // No settings file names a language: these tests expect the Czech texts of a Czech desktop.
    testing_support::LocaleEnvironment czechDesktop{"cs_CZ.UTF-8"};
    QTemporaryDir dir;
    QString saved;
    int ended = 0;
    int endStatus = -1;
    QStringList messages;
};

TEST(WindowTitle, FileNameUpToTheFirstDot) {
    loc::language = loc::kEnglish;
    EXPECT_EQ(windowtitle("/home/x.y/game.exe"), "game - Vokala Basic Interpreter");
    EXPECT_EQ(windowtitle("/usr/bin/vokala"), "vokala - Vokala Basic Interpreter");
    loc::language = loc::kCzech;
    EXPECT_EQ(windowtitle("/opt/vokala"), QString::fromUtf8("vokala - Překladač Vokala Basicu"));
}

TEST_F(MainWindowTest, StartsWithCzechCaptionsAndTwentyFourEmptyLines) {
    MainWindow form;
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_TRUE(form.windowTitle().endsWith(QString::fromUtf8(" - Překladač Vokala Basicu")));
    struct Case {
        QString actual;
        const char* expected;
    } cases[] = {
        {form.programMenu->title(), "&Program"},
        {form.startItem->text(), "&Spustit"},
        {form.exitItem->text(), "Kon&ec"},
        {form.settingsMenu->title(), "Na&stavení"},
        {form.brailleKeyboardItem->text(), "&Braillská klávesnice"},
        {form.soundsItem->text(), "&Zvuky..."},
        {form.voiceDialogItem->text(), "&Hlas..."},
        {form.desktopVoiceItem->text(), "Používat &systémový hlas"},
        {form.environmentItem->text(), "Prostř&edí..."},
        {form.helpMenu->title(), "Nápo&věda"},
        {form.aboutItem->text(), "O progr&amu"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
    EXPECT_EQ(form.startItem->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(form.brailleKeyboardItem->shortcut(), QKeySequence("Ctrl+B"));
    EXPECT_TRUE(form.desktopVoiceItem->isVisible());
    EXPECT_TRUE(form.screenView->isReadOnly());

    // The screen as a screen reader reads it: the memo's text through the accessibility interface.
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(form.screenView);
    ASSERT_NE(a11y, nullptr);
    ASSERT_NE(a11y->textInterface(), nullptr);
    QString text = a11y->textInterface()->text(0, a11y->textInterface()->characterCount());
    QStringList lines = text.split('\n');
    EXPECT_EQ(lines.size(), 24);
    for (const QString& l : lines) EXPECT_TRUE(l.isEmpty());
}

TEST_F(MainWindowTest, TheMenuDuringAndAfterARun) {
    MainWindow form;
    quiet(form);
    struct Seen {
        bool start, sounds, environment, voice, sapi5, help, exit, braille;
    };
    std::vector<Seen> during;
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!form.running()) return;
        during.push_back({form.startItem->isEnabled(), form.soundsItem->isEnabled(), form.environmentItem->isEnabled(),
                          form.voiceDialogItem->isEnabled(), form.desktopVoiceItem->isEnabled(),
                          form.helpMenu->menuAction()->isEnabled(), form.exitItem->isEnabled(),
                          form.brailleKeyboardItem->isEnabled()});
        keyWhenTaken(form, "+"); // after the space has been taken
    });
    probe.start();
    form.session().runtime().keybuffer = " "; // skips the rules at the first question
    run(form);
    probe.stop();

    ASSERT_FALSE(during.empty());
    for (const Seen& s : during) {
        // The settings dialogs and About open during a run (which waits meanwhile); the voice is not allowed here.
        EXPECT_FALSE(s.start || s.voice || s.sapi5);
        EXPECT_TRUE(s.sounds && s.environment && s.help && s.exit && s.braille);
    }
    EXPECT_TRUE(form.startItem->isEnabled() && form.soundsItem->isEnabled() &&
                form.helpMenu->menuAction()->isEnabled());
    EXPECT_TRUE(form.session().input().programStarted);
    QString screen = form.screenView->toPlainText();
    EXPECT_TRUE(screen.contains(QString::fromUtf8(";základný program; hraj!")));
    EXPECT_TRUE(screen.contains("tak, ahoj!"));
    EXPECT_TRUE(screen.contains("hotovo"));

    // A second run continues below "hotovo" from column 0.
    int row = form.session().runtime().screen.row();
    form.session().runtime().keybuffer = " ";
    probe.start();
    run(form);
    probe.stop();
    EXPECT_EQ(
        QString::fromStdString(form.session().runtime().screen.lines()[static_cast<std::size_t>(std::min(row, 23))])
            .left(11),
        ",hra zvuky.");
}

// A user's program instead of the game: read at every Start; errors printed and spoken, then "hotovo".
class UserProgram : public MainWindowTest {
protected:
    void write(const char* source) {
        QFile f(dir.filePath("program.bas"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(source);
    }
    // The screen's non-empty lines, without their padding.
    static QStringList screen(MainWindow& form) {
        QStringList out;
        for (QString l : form.screenView->toPlainText().split('\n'))
            if (!(l = l.trimmed()).isEmpty()) out << l;
        return out;
    }
};

TEST_F(UserProgram, StartRunsTheFileAsItIsAtEachStart) {
    MainWindow form;
    quiet(form);
    form.programfile = dir.filePath("program.bas");
    write("10 PRINT \"one\"\n");
    run(form);
    write("10 PRINT \"two\";\n20 PRINT \"!\"\n");
    run(form);
    EXPECT_EQ(screen(form), (QStringList{"one", "hotovo", "two!", "hotovo"}));
    EXPECT_TRUE(form.startItem->isEnabled());
}

TEST_F(UserProgram, MistakesAreSaidAsItStartsAndTheFirstReachedStopsIt) {
    MainWindow form;
    quiet(form);
    form.programfile = dir.filePath("program.bas");
    write("10 PRINT \"first\"\n20 IF x PRINT\n30 GOTO\n");
    run(form);
    EXPECT_EQ(screen(form),
              (QStringList{QString::fromUtf8("2 chyby; řádek 20: očekávám THEN; řádek 30: chybí číslo řádku"), "first",
                           QString::fromUtf8("Chyba syntaxe na řádku 20"), "hotovo"}));
}

TEST_F(UserProgram, ARunTimeErrorEndsTheRunAndTheMenuComesBack) {
    MainWindow form;
    quiet(form);
    form.session().runtime().vokalasounds = true;
    form.programfile = dir.filePath("program.bas");
    write("10 PRINT \"a\"\n20 CLICK 77\n30 PRINT \"b\"\n");
    run(form);
    EXPECT_EQ(screen(form), (QStringList{"a", QString::fromUtf8("řádek 20: chybí zvuk click77"), "hotovo"}));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(form.startItem->isEnabled() && form.soundsItem->isEnabled());
}

// The lines of a log between two of its marks (exclusive).
QStringList between(const QString& path, const QByteArray& from, const QByteArray& to) {
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly)) return {"no log"};
    QStringList out;
    int state = 0;
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (line.contains("\tmark\t" + from)) state = 1;
        else if (line.contains("\tmark\t" + to)) state = 2;
        else if (state == 1) out << QString::fromUtf8(line);
    }
    return state == 2 ? out : QStringList{"marks missing"};
}

// The review is a look at a still screen: a sweep that prints and sounds waits at its next statement while the
// review is open, silently, and goes on when it closes.
TEST_F(UserProgram, TheReviewHoldsTheRunUntilItCloses) {
    const QString soundlog = dir.filePath("sound.log");
    qputenv("VOKALA_SOUND_LOG", soundlog.toLocal8Bit());
    QString early, late;
    {
        MainWindow form;
        quiet(form);
        form.session().runtime().vokalasounds = true;
        form.programfile = dir.filePath("program.bas");
        write("10 FOR F = 200 TO 30000 STEP 10\n20 PRINT F\n30 SOUND 1, 30, F\n40 NEXT F\n");
        QTimer::singleShot(300, &form, [&] {
            obs::soundLog("mark", "opening");
            // A print posted just before the review opened may still be shown; after that, nothing changes.
            QTimer::singleShot(300, &form, [&] {
                early = form.screenView->toPlainText();
                obs::soundLog("mark", "still");
            });
            QTimer::singleShot(1000, &form, [&] {
                late = form.screenView->toPlainText();
                obs::soundLog("mark", "closing");
                form.screenReview().reject();
            });
            form.showreview();
            QTimer::singleShot(400, &form, [&form] {
                obs::soundLog("mark", "stopping");
                form.stopItemClick();
            });
        });
        run(form);
    }
    qunsetenv("VOKALA_SOUND_LOG");
    EXPECT_EQ(early, late) << "the screen changed under the review";
    const QStringList held = between(soundlog, "still", "closing");
    EXPECT_TRUE(held.filter(QRegularExpression("\t(sound|play)\t(tones|snd11)")).isEmpty())
        << held.join("\n").toStdString();
    EXPECT_FALSE(between(soundlog, "closing", "stopping").filter("\tsound\t").isEmpty()) << "the run went on";
}

// The program's speech waits while the voice dialog speaks its controls, and goes on when it closes.
TEST_F(UserProgram, TheProgramsSpeechWaitsWhileTheVoiceDialogIsOpen) {
    struct Heard : speech::SpeechRecorder {
        QStringList lines;
        void onSpeak(const std::string& text, bool) override { lines << QString::fromStdString(loc::fromCp1250(text)); }
        void onSpeakChar(const std::string& text) override { lines << QString::fromStdString(text); }
        void onStop() override {}
    } heard;
    MainWindow form;
    quiet(form);
    speech::state().voiceAllowed = true;
    form.programfile = dir.filePath("program.bas");
    write("10 I = I + 1\n20 PRINT \"count\"; I\n30 GOTO 10\n");
    speech::setRecorder(&heard);
    int opened = -1, closing = -1;
    QTimer::singleShot(300, &form, [&] {
        EXPECT_TRUE(form.voiceDialogItem->isEnabled());
        QTimer::singleShot(300, &form, [&] {
            opened = static_cast<int>(heard.lines.size()); // the dialog's title and focused control said by now
            QTimer::singleShot(400, &form, [&] {
                closing = static_cast<int>(heard.lines.size());
                form.voiceDialog().reject();
            });
        });
        form.voiceDialogItemClick();
        QTimer::singleShot(300, &form, [&form] { form.stopItemClick(); });
    });
    run(form);
    speech::setRecorder(nullptr);
    ASSERT_GE(opened, 0);
    ASSERT_GE(closing, opened);
    EXPECT_TRUE(heard.lines.mid(opened, closing - opened).filter("count").isEmpty())
        << heard.lines.mid(opened, closing - opened).join("|").toStdString();
    EXPECT_FALSE(heard.lines.mid(closing).filter("count").isEmpty()) << "the run went on";
}

// An open menu holds the run, as a dialog does; it lets go once no menu is open any more.
TEST_F(MainWindowTest, AnOpenMenuHoldsTheRun) {
    MainWindow form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.settingsMenu->popup(form.mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE(form.session().runtime().runheld());
    form.settingsMenu->hide();
    QTest::qWait(50);
    EXPECT_FALSE(form.session().runtime().runheld());
}

// The window's own signals never change what the program's next SOUND takes as its last wave and length.
TEST_F(MainWindowTest, TheWindowsTonesLeaveTheProgramsSoundAlone) {
    MainWindow form;
    form.session().runtime().vokalasounds = true;
    form.session().runtime().lastwave = 7;
    form.session().runtime().lastduration = 123;
    form.brailleKeyboardItem->trigger();
    form.brailleKeyboardItem->trigger();
    EXPECT_EQ(form.session().runtime().lastwave, 7);
    EXPECT_EQ(form.session().runtime().lastduration, 123);
    EXPECT_TRUE(form.session().runtime().waitedTones.empty());
}

TEST_F(UserProgram, AMissingFileIsNamed) {
    MainWindow form;
    quiet(form);
    form.programfile = dir.filePath("nothere.bas");
    run(form);
    EXPECT_EQ(screen(form).value(0), QString::fromUtf8("Nelze nalézt soubor ") + dir.filePath("nothere.bas"));
}

// Stop ends a run in a tight loop at its next statement and inside each kind of wait, with the line it was
// in; the menu comes back and Start runs again.
TEST_F(UserProgram, StopEndsTheRunInALoopAndInsideAWait) {
    struct Case {
        const char* name;
        const char* source;
        const char* line;
    } cases[] = {
        {"a tight loop", "10 GOTO 10\n", "10"},
        {"a key loop", "10 A$ = INKEY$\n20 GOTO 10\n", ""}, // either of its lines
        {"pauses", "10 PRINT \"...\"\n20 GOTO 10\n", ""},
        {"a long tone", "10 SOUND 1, 600000, 440\n", "10"},
        {"an input", "10 INPUT A$\n20 PRINT \"never\"\n", "10"},
    };
    for (const Case& c : cases) {
        MainWindow form;
        quiet(form);
        form.session().runtime().vokalasounds = true;
        form.programfile = dir.filePath("program.bas");
        write(c.source);
        QTimer::singleShot(300, &form, [&form] {
            EXPECT_TRUE(form.running());
            EXPECT_TRUE(form.stopItem->isEnabled());
            form.stopItemClick();
        });
        run(form);
        const QStringList lines = screen(form);
        ASSERT_GE(lines.size(), 2) << c.name;
        EXPECT_TRUE(lines[lines.size() - 2].contains(QString::fromUtf8("Přerušeno na řádku ") + c.line))
            << c.name << ": " << lines.join("|").toStdString();
        EXPECT_EQ(lines.last(), "hotovo") << c.name;
        EXPECT_FALSE(lines.join("|").contains("never")) << c.name;
        EXPECT_TRUE(form.startItem->isEnabled() && !form.stopItem->isEnabled()) << c.name;
    }
}

// Exit during a run that never waits ends the run, saves the memory image and closes the window the
// ordinary way, without ending the process from inside.
TEST_F(UserProgram, ExitEndsARunThatNeverWaits) {
    MainWindow form;
    quiet(form);
    form.show();
    form.programfile = dir.filePath("program.bas");
    QFile::remove("ram.dat");
    write("10 GOTO 10\n");
    QTimer::singleShot(200, &form, [&form] { form.exitItemClick(); });
    run(form);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(QFileInfo("ram.dat").size(), 65536);
    EXPECT_FALSE(screen(form).contains("hotovo")) << "nothing more is said once the window closes";
}

TEST_F(MainWindowTest, AnErrorThatEscapesARunIsShownAndOnlyExitGoesOn) {
    MainWindow form;
    quiet(form);
    form.session().runtime().vokalasounds = true;
    form.session().wavelist()->load({}); // every wave is missing: the opening chord fails
    run(form);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Wave 'snd11' not found");
    EXPECT_FALSE(form.startItem->isEnabled());
    EXPECT_FALSE(form.soundsItem->isEnabled());
    EXPECT_FALSE(form.stopItem->isEnabled());
    EXPECT_TRUE(form.exitItem->isEnabled());
    form.exitItemClick();
    EXPECT_EQ(QFileInfo("ram.dat").size(), 65536);
}

TEST_F(MainWindowTest, ExitWhenIdleSavesTheMemoryImageAndCloses) {
    QFile ram("ram.dat");
    ASSERT_TRUE(ram.open(QIODevice::WriteOnly));
    ram.write(QByteArray(100, 7));
    ram.close();
    MainWindow form;
    EXPECT_EQ(form.session().runtime().ram[99], 7);
    EXPECT_EQ(form.session().runtime().ram[100], 0);
    form.show();
    form.exitItemClick();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(QFileInfo("ram.dat").size(), 65536);
}

TEST_F(MainWindowTest, MissingWaveBankEndsStartUpWithTheMessage) {
    QFile::remove("sounds.dat");
    MainWindow form;
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(endStatus, 1) << "a window that could not start is a failure";
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), QString::fromUtf8("Nelze nalézt soubor sounds.dat"));
}

TEST_F(MainWindowTest, BrokenWaveBankNamesTheFile) {
    QFile f("sounds.dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a bank at all");
    f.close();
    MainWindow form;
    EXPECT_EQ(ended, 1);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith("sounds.dat")) << messages.last().toStdString();
}

TEST_F(MainWindowTest, TheSystemVoiceItemSwitchesTheVoiceAndSaysSoWithTwoTones) {
    const QString soundlog = dir.filePath("sound.log");
    qputenv("VOKALA_SOUND_LOG", soundlog.toLocal8Bit());
    speech::setSystemVoiceFactory([](std::string&) { return std::make_unique<speech::RecordingSystemVoice>(); });
    {
        MainWindow form;
        speech::state().voiceAllowed = true;
        form.session().runtime().vokalasounds = true;
        form.voiceDialogItem->setEnabled(true);

        form.desktopVoiceItem->trigger(); // on
        EXPECT_TRUE(form.desktopVoiceItem->isChecked());
        EXPECT_TRUE(speech::state().systemVoiceInUse && speech::state().voiceReady);
        EXPECT_FALSE(form.voiceDialogItem->isEnabled());
        EXPECT_TRUE(settings::IniFile(settings::inifilepath()).readBool("Voice", "sapi5", false));

        form.desktopVoiceItem->trigger(); // off
        EXPECT_FALSE(speech::state().systemVoiceInUse || speech::state().voiceReady);
        EXPECT_TRUE(form.voiceDialogItem->isEnabled());
        EXPECT_FALSE(settings::IniFile(settings::inifilepath()).readBool("Voice", "sapi5", true));
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    }
    qunsetenv("VOKALA_SOUND_LOG");
    speech::setSystemVoiceFactory(speech::connectSpeechDispatcher);

    QFile log(soundlog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList rates;
    for (const QByteArray& line : log.readAll().split('\n'))
        if (line.contains("\tplay\tsnd13 ")) rates << QString(line).section("rate=", 1).section(' ', 0, 0);
    EXPECT_EQ(rates, (QStringList{"25600", "38400", "38400", "25600"})); // 400, 600, then 600, 400 Hz
    QFile ini(dir.filePath("vokala.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("SAPI5=0"));
}

// Every control that takes the focus, in the main window and in each dialog, is named in the language of
// the interface when a screen reader asks through the accessibility interface.
TEST_F(MainWindowTest, EveryControlThatTakesTheFocusHasAName) {
    loc::language = loc::kEnglish;
    settings::IniFile(dir.filePath("vokala.ini").toStdString()).writeInteger("environment", "language", loc::kEnglish);
    MainWindow form;
    app::createDialogs(form);
    std::vector<QWidget*> windows{&form};
    for (QDialog* d : form.findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) windows.push_back(d);
    EXPECT_EQ(windows.size(), 7u);
    for (QWidget* window : windows) {
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(window)->text(QAccessible::Name).isEmpty());
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->focusPolicy() == Qt::NoFocus || w->window() != window || qobject_cast<QMenu*>(w)) continue;
            if (w->focusProxy() || QString(w->metaObject()->className()) == "QWidget") continue;
            if (w->inherits("QScrollBar") || w->inherits("QMenuBar")) continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr);
            EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
                << window->windowTitle().toStdString() << ": " << w->metaObject()->className();
        }
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.screenView)->text(QAccessible::Name), "Screen");
    for (QDialog* d : form.findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (d->windowTitle() == "About") {
            EXPECT_EQ(QAccessible::queryAccessibleInterface(d)->text(QAccessible::Description),
                      "Vokala Basic Interpreter, version 1.7");
        }
    }
}

// A first start speaks the desktop's language; once the settings file names a language, that one.
TEST_F(MainWindowTest, TheFirstStartTakesTheLanguageOfTheLocale) {
    struct Case {
        const char* lang;
        int saved; // the language in the settings file; 0: no file
        const char* title;
    } cases[] = {
        {"en_US.UTF-8", 0, "Vokala Basic Interpreter"},
        {"sk_SK.UTF-8", 0, "Prekladač Vokala Basicu"},
        {"cs_CZ.UTF-8", 0, "Překladač Vokala Basicu"},
        {"de_DE.UTF-8", 0, "Vokala Basic Interpreter"},
        {"en_US.UTF-8", loc::kSlovak, "Prekladač Vokala Basicu"},
    };
    for (const Case& c : cases) {
        QFile::remove(dir.filePath("vokala.ini"));
        if (c.saved)
            settings::IniFile(dir.filePath("vokala.ini").toStdString())
                .writeInteger("environment", "language", c.saved);
        testing_support::LocaleEnvironment desktop(c.lang);
        MainWindow form;
        EXPECT_TRUE(form.windowTitle().endsWith(QString::fromUtf8(c.title)))
            << c.lang << ": " << form.windowTitle().toStdString();
    }
}

// Alt and a letter reach each item of the Settings menu in every language: no two share their letter, and
// none names another platform's speech interface.
TEST_F(MainWindowTest, SettingsMenuAcceleratorsAreUniqueInEveryLanguage) {
    for (int language : {loc::kCzech, loc::kEnglish, loc::kSlovak}) {
        settings::IniFile(dir.filePath("vokala.ini").toStdString()).writeInteger("environment", "language", language);
        MainWindow form;
        QStringList letters;
        for (QAction* a : form.settingsMenu->actions()) {
            const QString text = a->text();
            EXPECT_FALSE(text.contains("SAPI", Qt::CaseInsensitive)) << text.toStdString();
            const qsizetype mark = text.indexOf('&');
            ASSERT_GE(mark, 0) << text.toStdString();
            letters << text.mid(mark + 1, 1).toLower();
        }
        EXPECT_EQ(letters.size(), 5);
        letters.removeDuplicates();
        EXPECT_EQ(letters.size(), 5) << language;
    }
}

TEST_F(MainWindowTest, CheckableMenuItemsExposeTheirCheckedState) {
    MainWindow form;
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(form.settingsMenu);
    ASSERT_NE(menu, nullptr);
    for (QAction* item : {form.brailleKeyboardItem, form.desktopVoiceItem}) {
        for (bool checked : {true, false}) {
            item->setChecked(checked);
            QAccessibleInterface* a = nullptr;
            for (int i = 0; i < menu->childCount(); ++i)
                if (menu->child(i)->text(QAccessible::Name) == item->text().remove('&')) a = menu->child(i);
            ASSERT_NE(a, nullptr) << item->objectName().toStdString();
            EXPECT_TRUE(a->state().checkable) << item->objectName().toStdString();
            EXPECT_EQ(static_cast<bool>(a->state().checked), checked) << item->objectName().toStdString();
        }
    }
}

TEST_F(MainWindowTest, AnUnreadableSettingsFileIsReportedOnceAndStartUpGoesOnWithTheDefaults) {
    // A socket under the file's name: it exists, but nobody can open it, root included.
    const QString ini = dir.filePath("vokala.ini");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(ini);
    ASSERT_LT(static_cast<std::size_t>(name.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    testing_support::LocaleEnvironment slovak("sk_SK.UTF-8"); // what the file cannot say, the locale says
    {
        MainWindow form;
        app::createDialogs(form); // the environment dialog reads the language again
        ASSERT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
        EXPECT_TRUE(messages[0].contains(ini)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromLocal8Bit(std::strerror(ENXIO)))) << messages[0].toStdString();
        EXPECT_EQ(loc::language, loc::kSlovak);
        EXPECT_TRUE(speech::state().voiceAllowed && form.session().runtime().vokalasounds);
        EXPECT_EQ(form.session().runtime().sndvolume, 0);
        EXPECT_FALSE(form.desktopVoiceItem->isChecked() || form.brailleKeyboardItem->isChecked());
        EXPECT_EQ(ended, 0);
        EXPECT_TRUE(form.startItem->isEnabled());
    }
    ::close(fd);
}

TEST_F(MainWindowTest, AfterARunTheVoiceItemFollowsThePermissionAndTheInterface) {
    speech::setSystemVoiceFactory([](std::string&) {
        auto v = std::make_unique<speech::RecordingSystemVoice>();
        v->onSpeak = [raw = v.get()](const speech::RecordingSystemVoice::Call&) { raw->fireEnd(); };
        return v;
    });
    struct Case {
        const char* name;
        bool voiceallowed;
        bool systemvoice;
        bool voiceitem; // enabled after the run
    } cases[] = {
        {"the voice allowed", true, false, true},
        {"the voice not allowed", false, false, false},
        {"the system voice in use", true, true, false},
    };
    for (const Case& c : cases) {
        MainWindow form;
        quiet(form);
        speech::state().voiceAllowed = c.voiceallowed;
        form.desktopVoiceItem->setChecked(c.systemvoice);
        EXPECT_EQ(speech::setSystemVoiceInUse(c.systemvoice), "");
        speech::state().voiceReady = true; // as after an earlier selection: the run selects no voice of its own
        form.voiceDialogItem->setEnabled(c.voiceitem);
        QTimer key;
        QObject::connect(&key, &QTimer::timeout, [&form] {
            keyWhenTaken(form, "+"); // after the space has been taken: the game ends
        });
        key.start(20);
        form.session().runtime().keybuffer = " "; // skips the rules
        run(form);
        EXPECT_EQ(form.voiceDialogItem->isEnabled(), c.voiceitem) << c.name;
        EXPECT_TRUE(form.startItem->isEnabled()) << c.name;
    }
    speech::setSystemVoiceInUse(false);
    speech::setSystemVoiceFactory(speech::connectSpeechDispatcher);
}

TEST_F(MainWindowTest, ALostSystemVoiceFallsBackToTheChosenVoiceWithOneMessage) {
    bool reachable = true;
    speech::setSystemVoiceFactory([&reachable](std::string& error) -> std::unique_ptr<speech::SystemVoice> {
        if (!reachable) {
            error = "no daemon";
            return nullptr;
        }
        auto v = std::make_unique<speech::RecordingSystemVoice>();
        v->onSpeak = [](const speech::RecordingSystemVoice::Call& call) {
            if (call.purge) throw std::runtime_error("Speech Dispatcher could not stop the speech");
        };
        return v;
    });
    {
        MainWindow form;
        speech::state().voiceAllowed = true;
        app::createDialogs(form);         // the voice dialog holds the voice list that the chosen voice comes from
        form.desktopVoiceItem->trigger(); // the system voice on
        ASSERT_TRUE(speech::state().systemVoiceInUse);
        reachable = false; // the daemon goes away
        messages.clear();
        for (const char* key : {"a", "b"}) {
            input::mainWindowKeyDown(form.session().input(), 0x41, {});
            input::mainWindowKeyPress(form.session().input(), key[0]);
            input::mainWindowKeyUp(form.session().input(), 0x41, {});
            EXPECT_EQ(form.session().runtime().keybuffer, key) << "every key reaches the key buffer";
        }
        ASSERT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
        EXPECT_TRUE(messages[0].contains("no daemon")) << messages[0].toStdString();
        EXPECT_FALSE(speech::state().systemVoiceInUse);
        EXPECT_FALSE(form.desktopVoiceItem->isChecked());
        EXPECT_TRUE(form.voiceDialogItem->isEnabled());
        EXPECT_EQ(speech::state().voiceReady, speech::olderInterfaceAvailable()) << "the chosen voice is ready";
        EXPECT_TRUE(settings::IniFile(settings::inifilepath()).readBool("Voice", "sapi5", false))
            << "the next start tries the system voice again";
    }
    speech::setSystemVoiceFactory(speech::connectSpeechDispatcher);
}

} // namespace

// After every print the caret stands at the end of the text just printed, where a screen reader's Braille
// line and "current line" find it; a print that does not scroll reaches the reader as one change of the
// lines it wrote, not of the whole screen. (The platform's accessibility reports the document's changes and
// the caret's moves, which the offscreen platform does not deliver: they are watched at their source.)
TEST_F(MainWindowTest, TheCaretFollowsEveryPrintAndAPrintChangesOnlyItsOwnLines) {
    MainWindow form;
    quiet(form);
    QTextDocument* document = form.screenView->document();
    QStringList changes; // the text that each change put in
    QObject::connect(document, &QTextDocument::contentsChange,
                     [&](int position, int, int added) { changes << document->toPlainText().mid(position, added); });
    std::vector<int> carets;
    QObject::connect(form.screenView, &QPlainTextEdit::cursorPositionChanged,
                     [&] { carets.push_back(form.screenView->textCursor().position()); });
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(form.screenView)->textInterface();
    struct Case {
        std::string text;
        std::uint8_t mode;
        int row, column;     // where the text ends
        const char* changed; // the text that the change put in, without padding
    } cases[] = {
        {"one", 0, 0, 3, "one"},                    // the cursor goes on to the next line, the caret stays
        {"two", 1, 1, 3, "two"},                    // the cursor stays after the text
        {"three", 2, 1, 8, "three"},                // the next zone: column 8 is one already
        {"", 0, 1, 8, nullptr},                     // an empty print changes nothing, and ends the line
        {std::string(100, 'x'), 0, 3, 20, nullptr}, // a long text goes on in the next line
        {"end", 1, 4, 3, "end"},
        {std::string(75, 'y'), 2, 4, 78, nullptr}, // no zone after column 73: a new line, the caret stays
    };
    form.session().runtime().screen.clear();
    form.session().runtime().screen.moveto(0, 0);
    form.showscreen();
    for (const Case& c : cases) {
        changes.clear();
        carets.clear();
        form.session().runtime().printtext(c.text, c.mode);
        const int caret = document->findBlockByNumber(c.row).position() + c.column;
        EXPECT_EQ(form.screenView->textCursor().position(), caret) << c.text;
        EXPECT_EQ(text->cursorPosition(), caret) << c.text;
        // At most one caret move (none when the caret stands there already), straight to the end of the text.
        EXPECT_LE(carets.size(), 1u) << c.text;
        if (!carets.empty()) {
            EXPECT_EQ(carets.back(), caret) << c.text;
        }
        if (c.changed) {
            ASSERT_EQ(changes.size(), 1) << c.text;
            EXPECT_EQ(changes[0].trimmed(), QString::fromUtf8(c.changed)) << c.text;
            EXPECT_LE(changes[0].size(), 80) << c.text;
        }
    }
    // At the bottom the screen scrolls: the printed line moves up with it.
    for (int i = 0; i < 30; ++i) form.session().runtime().printtext("line " + std::to_string(i), 0);
    EXPECT_EQ(form.screenView->textCursor().blockNumber(), 22);
    EXPECT_EQ(form.screenView->textCursor().block().text().trimmed(), "line 29");
    EXPECT_EQ(form.screenView->textCursor().positionInBlock(), 7);
    EXPECT_EQ(form.screenView->toPlainText(), QString::fromStdString(form.session().runtime().screen.text()));
}

namespace {

// Direct mode in the window: each line typed into the input dialog, which Escape on an empty line closes.
class DirectModeTest : public MainWindowTest {
protected:
    // Answers the line editor with each line in turn as it opens; nothing closes it with Escape.
    void type(MainWindow& form, std::vector<std::optional<QString>> lines) {
        feeder.setInterval(10);
        QObject::connect(&feeder, &QTimer::timeout, &form, [&form, this, lines] {
            InputDialog& dialog = form.inputDialog();
            if (!dialog.isVisible() || next >= lines.size()) return;
            offered << dialog.lineEdit->text();
            const std::optional<QString> line = lines[next++];
            if (!line) {
                QTest::keyClick(dialog.lineEdit, Qt::Key_Escape);
                return;
            }
            dialog.lineEdit->setText(*line);
            dialog.accept();
        });
        feeder.start();
    }
    static void directMode(MainWindow& form) {
        QSignalSpy ended(&form, &MainWindow::runEnded);
        form.directItemClick();
        ASSERT_TRUE(ended.wait(60000)) << "direct mode did not end";
    }
    QTimer feeder;
    std::size_t next = 0;
    QStringList offered; // what the field held as each line was typed
};

TEST_F(DirectModeTest, LinesGoInRunListSaveAndEscapeLeaves) {
    MainWindow form;
    quiet(form);
    type(form, {"20 PRINT \"two\"", "10 PRINT \"one\";", "LIST", "RUN", "PRINT 2+2", "AUTO 30", "30 END", "",
                "SAVE \"typed\"", std::nullopt});
    directMode(form);
    QStringList lines;
    for (QString l : form.screenView->toPlainText().split('\n'))
        if (!(l = l.trimmed()).isEmpty()) lines << l;
    EXPECT_EQ(lines,
              (QStringList{"Ok", "20 PRINT \"two\"", "10 PRINT \"one\";", "LIST", "10 PRINT \"one\";",
                           "20 PRINT \"two\"", "Ok", "RUN", "onetwo", "Ok", "PRINT 2+2", "4", "Ok", "AUTO 30", "30 END",

                           "Ok", "SAVE \"typed\"", "Ok", "hotovo"}))
        << lines.join("|").toStdString();
    EXPECT_EQ(offered.value(6), "30 ") << "AUTO offers the next number in the field";
    EXPECT_EQ(offered.value(7), "40 ");
    QFile file("typed.bas");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "10 PRINT \"one\";\n20 PRINT \"two\"\n30 END\n");
    EXPECT_EQ(form.windowTitle(), "typed.bas - Vokala Basic");
    EXPECT_TRUE(form.startItem->isEnabled());
    EXPECT_FALSE(form.directSession()->unsaved());
}

TEST_F(DirectModeTest, StopBreaksARunAndClosingAsksBeforeUnsavedLinesAreLost) {
    MainWindow form;
    quiet(form);
    form.show();
    type(form, {"10 GOTO 10", "RUN", std::nullopt});
    QTimer::singleShot(400, &form, [&form] { form.stopItemClick(); });
    directMode(form);
    EXPECT_TRUE(form.screenView->toPlainText().contains(QString::fromUtf8("Přerušeno na řádku 10")));
    ASSERT_TRUE(form.directSession()->unsaved());

    // The question comes as the window closes: Cancel keeps it open, No closes it without saving.
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    int asked = 0;
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                ++asked;
                box->button(answer)->click();
            }
    });
    answerer.start();
    form.close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form.isVisible());
    answer = QMessageBox::No;
    form.close();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
