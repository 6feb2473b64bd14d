// The program's own voice without a screen reader: the greeting, the menus and the dialogs as a blind user
// walks them by keys; silence beside a screen reader; unique access keys in every language; and dialogs
// that show every caption whole at twice the default font size.
#include "ui/self_voicing.h"

#include "app/data_files.h"
#include "app/guard.h"
#include "app/settings.h"
#include "localization/string_table.h"
#include "speech/speech.h"
#include "ui/about_box.h"
#include "ui/environment_dialog.h"
#include "ui/input_dialog.h"
#include "ui/main_window.h"
#include "ui/screen_review.h"
#include "ui/sounds_dialog.h"
#include "ui/voice_dialog.h"
#include "ui/wiring.h"
#include "localization/cp1250.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/modal_driver.h"

namespace {

// What the layer hands to the speech operations, "stop" for a stop and the text (UTF-8) for the rest.
struct Heard : speech::SpeechRecorder {
    std::vector<std::string> log;
    void onSpeak(const std::string& text, bool) override { log.push_back(loc::fromCp1250(text)); }
    void onSpeakChar(const std::string& text) override { log.push_back("char:" + loc::fromCp1250(text)); }
    void onStop() override { log.emplace_back("stop"); }
    // The texts without the stops.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const std::string& s : log)
            if (s != "stop") out.push_back(s);
        return out;
    }
};

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    settle();
}

// The main window of a fresh start in a folder of its own, with the settings file given.
class SelfVoicingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir ready(qEnvironmentVariable("VOKALA_READY_DIR"));
        for (const char* f : {"sounds.dat", "czech.vbt", "czech.vkt", "english.vkt", "slovak.vkt"})
            ASSERT_TRUE(QFile::copy(ready.filePath(f), dir.filePath(f))) << f;
        saved = QDir::currentPath();
        QDir::setCurrent(dir.path());
        settings::setinifilepath(dir.filePath("vokala.ini").toStdString());
        app::endProcess = [](int) {};
        app::errorBox = [](QWidget*, const QString&) {};
        speech::setRecorder(&heard);
    }
    void TearDown() override {
        speech::setRecorder(nullptr);
        QDir::setCurrent(saved);
        settings::setinifilepath({});
        loc::language = loc::kCzech;
    }
    // A settings file in the language given, the voice off (no engine is needed while the recorder listens)
    // and the screen reader decided by the file.
    void writeSettings(int language, const char* reader) {
        QFile f(dir.filePath("vokala.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QString("[environment]\nlanguage=%1\n[voice]\nvoiceallowed=0\nscreenreader=%2\n")
                    .arg(language)
                    .arg(reader)
                    .toUtf8());
    }
    std::unique_ptr<MainWindow> start(int language = loc::kEnglish, const char* reader = "off") {
        writeSettings(language, reader);
        auto form = std::make_unique<MainWindow>();
        app::createDialogs(*form);
        form->show();
        QApplication::setActiveWindow(form.get());
        settle();
        return form;
    }
    // Works a modal dialog that `open` shows: `walk` runs once it is active, then the dialog is rejected.
    static void inDialog(QDialog* dialog, const std::function<void()>& open, const std::function<void()>& walk) {
        testing_support::ModalDriver driver(dialog, [dialog, walk] {
            settle();
            walk();
            dialog->reject();
        });
        open();
    }

    QTemporaryDir dir;
    QString saved;
    Heard heard;
};

using Texts = std::vector<std::string>;

TEST_F(SelfVoicingTest, TheGreetingNamesTheProgramAndWhatStartRuns) {
    auto form = start();
    EXPECT_EQ(heard.texts(), Texts{"Vokala Basic Interpreter. Ctrl+S starts the game."});

    heard.log.clear();
    loc::language = loc::kCzech;
    form->programfile = "/home/blind/games/number_hunt.bas";
    EXPECT_EQ(greeting(form->startItem, form->programfile).toStdString(),
              "Překladač Vokala Basicu. Ctrl+S spustí program number_hunt.");
}

// Alt+P opens the first menu; Down walks its items, Right the next menu, to the last item of Help.
TEST_F(SelfVoicingTest, EveryMenuAndItemIsSaidAsTheKeysReachIt) {
    auto form = start();
    heard.log.clear();
    press(Qt::Key_P, Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    for (int i = 0; i < 3; ++i) press(Qt::Key_Down); // Stop is unavailable while nothing runs
    press(Qt::Key_Right);
    for (int i = 0; i < 4; ++i) press(Qt::Key_Down);
    press(Qt::Key_Right);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    const Texts expected{
        "Program menu",
        "Start, Ctrl+S",
        "Direct mode, Ctrl+L",
        "Open, Ctrl+O",
        "Exit",
        "Settings menu",
        "Braille keyboard, Ctrl+B, not checked",
        "Sounds, Ctrl+D",
        // The voice is off: its dialog is unavailable, and the arrows pass over it.
        "Use the desktop voice, Ctrl+P, not checked",
        "Environment, Ctrl+E",
        "Braille keyboard, Ctrl+B, not checked",
        "Help menu",
        "About",
    };
    EXPECT_EQ(heard.texts(), expected);
    // The menu that opens silences what was being said; its first item follows its title unbroken.
    const auto title = std::find(heard.log.begin(), heard.log.end(), "Program menu");
    ASSERT_TRUE(title != heard.log.begin() && title + 1 != heard.log.end());
    EXPECT_EQ(*(title - 1), "stop");
    EXPECT_EQ(*(title + 1), "Start, Ctrl+S");
    EXPECT_EQ(heard.log.back(), "stop"); // Escape closes the menu and what it was saying
}

TEST_F(SelfVoicingTest, ACheckItemSaysItsNewStateWhenTheMenuOpensAgain) {
    auto form = start();
    form->brailleKeyboardItem->setChecked(true);
    heard.log.clear();
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(heard.texts(), (Texts{"Settings menu", "Braille keyboard, Ctrl+B, checked"}));
    press(Qt::Key_Escape);
}

// Every dialog: its title as it opens, then each control as Tab reaches it, with its kind and value.
TEST_F(SelfVoicingTest, EveryDialogSaysItsTitleAndEachControl) {
    auto form = start();
    struct Case {
        const char* name;
        QDialog* dialog;
        std::function<void()> open;
        int tabs;
        Texts expected;
    } cases[] = {
        {"sounds",
         form->dialogs.sounds,
         [&] { form->soundsItemClick(); },
         4,
         {"Sound Settings", "Use the voice, check box, not checked", "Vokala sounds, check box, checked",
          "Sound volume 100", "OK", "Cancel"}},
        {"environment",
         form->dialogs.environment,
         [&] { form->environmentItemClick(); },
         2,
         {"Environment Settings", "Language, English, radio button, selected", "OK", "Cancel"}},
        {"about",
         form->dialogs.about,
         [&] { form->aboutItemClick(); },
         0,
         {"About, Vokala Basic Interpreter, version 1.7", "OK"}},
    };
    for (const Case& c : cases) {
        heard.log.clear();
        inDialog(c.dialog, c.open, [&] {
            for (int i = 0; i < c.tabs; ++i) press(Qt::Key_Tab);
        });
        EXPECT_EQ(heard.texts(), c.expected) << c.name;
        // The title silences what came before; the first control follows the title unbroken.
        ASSERT_GE(heard.log.size(), 3u) << c.name;
        EXPECT_EQ(heard.log[0], "stop") << c.name;
        EXPECT_NE(heard.log[2], "stop") << c.name;
        settle();
    }
}

TEST_F(SelfVoicingTest, AControlSaysItsNewStateAsAKeyChangesIt) {
    auto form = start();
    heard.log.clear();
    inDialog(
        form->dialogs.sounds, [&] { form->soundsItemClick(); },
        [&] {
            press(Qt::Key_Space); // the voice check box
            press(Qt::Key_Tab);
            press(Qt::Key_Tab); // the volume
            press(Qt::Key_Left);
        });
    EXPECT_EQ(heard.texts(), (Texts{"Sound Settings", "Use the voice, check box, not checked", "checked",
                                    "Vokala sounds, check box, checked", "Sound volume 100", "99"}));
    heard.log.clear();
    inDialog(
        form->dialogs.environment, [&] { form->environmentItemClick(); }, [&] { press(Qt::Key_Down); });
    // The language follows the button at once: Slovak is said in Slovak.
    EXPECT_EQ(heard.texts(), (Texts{"Environment Settings", "Language, English, radio button, selected",
                                    "Slovenčina, prepínač, vybraté"}));
    loc::language = loc::kEnglish;
}

TEST_F(SelfVoicingTest, AMessageBoxSaysItsTextAndButtons) {
    auto form = start();
    heard.log.clear();
    QMessageBox box(QMessageBox::NoIcon, "Vokala", "The screen is full.", QMessageBox::Ok | QMessageBox::Cancel,
                    form.get());
    QTimer::singleShot(0, &box, [&] {
        settle();
        press(Qt::Key_Tab);
        box.reject();
    });
    box.exec();
    ASSERT_FALSE(heard.texts().empty());
    EXPECT_EQ(heard.texts().front(), "The screen is full. OK, Cancel");
    // The default button that takes the focus is not named twice; the next one is.
    EXPECT_EQ(heard.texts().size(), 2u);
}

// Beside a screen reader the program's own voice stays out of the way: no greeting, no menu, no dialog.
TEST_F(SelfVoicingTest, BesideAScreenReaderNothingIsSaid) {
    auto form = start(loc::kEnglish, "on");
    press(Qt::Key_P, Qt::AltModifier);
    press(Qt::Key_Down);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    inDialog(
        form->dialogs.sounds, [&] { form->soundsItemClick(); },
        [&] {
            press(Qt::Key_Tab);
            press(Qt::Key_Space);
        });
    inDialog(
        form->dialogs.environment, [&] { form->environmentItemClick(); }, [&] { press(Qt::Key_Tab); });
    EXPECT_EQ(heard.texts(), Texts{});
}

// The dialogs that speak for themselves are left to themselves: one text for each focus.
TEST_F(SelfVoicingTest, TheInputDialogIsNotSaidTwice) {
    auto form = start();
    heard.log.clear();
    InputDialog& input = form->inputDialog();
    QTimer::singleShot(0, &input, [&] {
        settle();
        press(Qt::Key_Tab);
        settle();
        input.reject();
    });
    input.readLine();
    EXPECT_EQ(heard.texts(), Texts{"OK"});
}

TEST_F(SelfVoicingTest, TheVoiceDialogIsNotSaidTwice) {
    auto form = start();
    heard.log.clear();
    VoiceDialog& voice = form->voiceDialog();
    inDialog(
        &voice, [&] { voice.exec(); },
        [&] {
            press(Qt::Key_Tab);
            press(Qt::Key_Tab);
        });
    // No voices without an engine, and the bars wait for a voice: Tab goes from the list to the buttons.
    EXPECT_EQ(heard.texts(), (Texts{"Voice Settings", "Voices", "Choose voice", "Close"}));
}

// The access keys of a menu bar, a menu or a dialog: the letters after "&", lower case.
std::vector<QChar> keysOf(const QStringList& captions) {
    std::vector<QChar> keys;
    for (const QString& caption : captions) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
        if (!mnemonic.isEmpty()) keys.push_back(QChar(mnemonic[0].key()).toLower());
    }
    return keys;
}

QStringList captionsOf(QWidget* dialog) {
    QStringList out;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) out << b->text();
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->buddy()) out << l->text();
    for (QGroupBox* g : dialog->findChildren<QGroupBox*>()) out << g->title();
    return out;
}

TEST_F(SelfVoicingTest, AccessKeysAreUniqueInEveryMenuAndDialogInEveryLanguage) {
    for (int language : {loc::kCzech, loc::kEnglish, loc::kSlovak}) {
        auto form = start(language);
        std::map<std::string, QStringList> places;
        for (QAction* menu : form->menuBar()->actions()) {
            places["menu bar"] << menu->text();
            for (QAction* item : menu->menu()->actions()) places[menu->text().toStdString()] << item->text();
        }
        for (QDialog* d :
             std::initializer_list<QDialog*>{form->dialogs.sounds, form->dialogs.environment, form->dialogs.about,
                                             &form->voiceDialog(), &form->inputDialog(), &form->screenReview()})
            places[d->metaObject()->className()] = captionsOf(d);
        for (const auto& [place, captions] : places) {
            std::vector<QChar> keys = keysOf(captions);
            std::map<QChar, int> count;
            for (QChar k : keys) ++count[k];
            for (const auto& [key, n] : count)
                EXPECT_EQ(n, 1) << "language " << language << ", " << place << ": '" << QString(key).toStdString()
                                << "' in " << captions.join(" | ").toStdString();
        }
        form->hide();
    }
}

TEST_F(SelfVoicingTest, CheckItemsAreCheckableToAssistiveTechnology) {
    auto form = start();
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(form->settingsMenu);
    ASSERT_NE(menu, nullptr);
    std::map<QString, bool> checkable;
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface* item = menu->child(i);
        checkable[item->text(QAccessible::Name)] = item->state().checkable;
    }
    EXPECT_TRUE(checkable[QString("Braille keyboard")]);
    EXPECT_TRUE(checkable[QString("Use the desktop voice")]);
    EXPECT_FALSE(checkable[QString("Environment...")]);
}

// Partially sighted users enlarge the desktop's fonts: each dialog grows so that every caption is whole.
TEST_F(SelfVoicingTest, EveryDialogShowsEveryCaptionWholeAtTwiceTheFontSize) {
    const QFont normal = QApplication::font();
    for (double scale : {1.0, 2.0}) {
        QFont font = normal;
        font.setPointSizeF(normal.pointSizeF() * scale);
        QApplication::setFont(font);
        for (int language : {loc::kCzech, loc::kEnglish, loc::kSlovak}) {
            auto form = start(language);
            for (QDialog* d :
                 std::initializer_list<QDialog*>{form->dialogs.sounds, form->dialogs.environment, form->dialogs.about,
                                                 &form->voiceDialog(), &form->inputDialog(), &form->screenReview()}) {
                d->show();
                settle();
                std::vector<QWidget*> captioned;
                for (QLabel* l : d->findChildren<QLabel*>())
                    if (!l->text().isEmpty()) captioned.push_back(l);
                for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) captioned.push_back(b);
                for (QGroupBox* g : d->findChildren<QGroupBox*>()) captioned.push_back(g);
                for (QWidget* w : captioned) {
                    const QSize hint = w->sizeHint();
                    const int height = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : hint.height();
                    const QString what = QString("%1 x%2, %3 '%4'")
                                             .arg(d->metaObject()->className())
                                             .arg(scale)
                                             .arg(w->metaObject()->className())
                                             .arg(w->property("text").toString());
                    if (!w->hasHeightForWidth()) {
                        EXPECT_GE(w->width(), hint.width()) << what.toStdString() << " language " << language;
                    }
                    EXPECT_GE(w->height(), height) << what.toStdString() << " language " << language;
                    const QRect inDialog(w->mapTo(d, QPoint(0, 0)), w->size());
                    EXPECT_TRUE(d->rect().contains(inDialog)) << what.toStdString() << " lies outside the dialog";
                }
                d->hide();
            }
            form->hide();
        }
    }
    QApplication::setFont(normal);
}

} // namespace
