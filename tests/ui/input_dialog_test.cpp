// Tests of the input dialog: key echo, the edge clicks and beeps, Alt+Up, Braille typing, focus speech,
// exits.
#include "ui/input_dialog.h"

#include "localization/string_table.h"
#include "speech/speech.h"
#include "speech/speech_state.h"
#include "input/braille.h"
#include "localization/cp1250.h"
#include "support/fake_host.h"
#include "support/fake_reader.h"
#include "input/keyboard.h"
#include "runtime/commands.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using Lines = std::vector<std::string>;

// Speech, sounds and the dialog's hooks in one transcript, in the order they happened.
class Transcript : public speech::SpeechRecorder {
public:
    Lines lines;
    void onSpeak(const std::string& text, bool wait) override { lines.push_back((wait ? "speak " : "async ") + text); }
    void onSpeakChar(const std::string& text) override {
        if (!text.empty() && text != std::string(1, '\0')) lines.push_back("char " + text);
    }
    void onStop() override { lines.push_back("stop"); }
};

class InputDialogTest : public ::testing::Test {
protected:
    // The keyboard's state that the dialog types with, the application's keys tracked into it.
    input::InputState keys;
    input::KeyStateTracker tracker{*qobject_cast<QApplication*>(QCoreApplication::instance()), keys};
    void SetUp() override {
        host.recorder().onEvent = [this](const snd::WaveEvent& e) {
            if (e.kind == snd::WaveEvent::Play) heard.lines.push_back("play " + e.name);
        };
        speech::setRecorder(&heard);
        speech::state().voiceReady = true;
        speech::state().wordDelimiters = {'\r', ' ', ','};
        loc::language = loc::kEnglish;
        host.state.vokalasounds = true;
        delete form;
        form = new InputDialog(keys);
        form->sounds = &host.player();
        keys.runtime = &host.state;
        form->hooks = {[this] { heard.lines.push_back("review"); }, [this] { heard.lines.push_back("saveram"); },
                       [this] { heard.lines.push_back("end"); }};
    }
    void TearDown() override {
        speech::setRecorder(nullptr);
        speech::state().voiceReady = false;
        loc::language = loc::kCzech;
        delete form;
        form = nullptr;
    }

    // The dialog shown without its modal loop, the field holding `text` with the caret at `caret`.
    void open(const QString& text, int caret) {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        form->lineEdit->setText(text);
        form->lineEdit->setCursorPosition(caret);
        heard.lines.clear();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(form->lineEdit, key, mods); }
    Lines take() { return std::exchange(heard.lines, {}); }

    testing_support::FakeHost host;
    Transcript heard;
    InputDialog* form = nullptr;
};

struct KeyCase {
    const char* name;
    const char* text;
    int caret;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    Lines heard;
    const char* after;            // the field afterwards
    bool modifierUpFirst = false; // the modifier is let go before the key
};

TEST_F(InputDialogTest, SingleKeys) {
    const KeyCase cases[] = {
        {"Backspace at the start",
         "ab",
         0,
         Qt::Key_Backspace,
         Qt::NoModifier,
         {"stop", "play click2", "play beep"},
         "ab"},
        {"Backspace names what it deletes",
         "ab",
         2,
         Qt::Key_Backspace,
         Qt::NoModifier,
         {"stop", "play click2", "char b"},
         "a"},
        {"Delete at the end", "ab", 2, Qt::Key_Delete, Qt::NoModifier, {"stop", "play click2", "play beep"}, "ab"},
        {"Delete names what it deletes",
         "ab",
         0,
         Qt::Key_Delete,
         Qt::NoModifier,
         {"stop", "play click2", "char a"},
         "b"},
        {"Backspace in an empty field",
         "",
         0,
         Qt::Key_Backspace,
         Qt::NoModifier,
         {"stop", "play click2", "play beep"},
         ""},
        {"a typed key is echoed", "ab", 1, Qt::Key_X, Qt::NoModifier, {"stop", "char x"}, "axb"},
        {"End clicks and beeps", "ab", 0, Qt::Key_End, Qt::NoModifier, {"stop", "play click2", "play beep"}, "ab"},
        {"End at the end too", "ab", 2, Qt::Key_End, Qt::NoModifier, {"stop", "play click2", "play beep"}, "ab"},
        {"Home names the first character", "ab", 2, Qt::Key_Home, Qt::NoModifier, {"stop", "char a"}, "ab"},
        {"Home in an empty field", "", 0, Qt::Key_Home, Qt::NoModifier, {"stop"}, ""},
        {"Alt+Up on an empty field", "", 0, Qt::Key_Up, Qt::AltModifier, {"stop", "speak empty line"}, ""},
        {"Alt+Up says the line", "one two", 3, Qt::Key_Up, Qt::AltModifier, {"stop", "speak one two"}, "one two"},
        {"Up opens the review", "ab", 1, Qt::Key_Up, Qt::NoModifier, {"stop", "review"}, "ab"},
        {"Down opens the review", "ab", 1, Qt::Key_Down, Qt::NoModifier, {"stop", "review"}, "ab"},
        {"Ctrl+Right reads the next word",
         "one two",
         0,
         Qt::Key_Right,
         Qt::ControlModifier,
         {"stop", "speak two"},
         "one two"},
        {"a word ends at a comma",
         "x one,two",
         0,
         Qt::Key_Right,
         Qt::ControlModifier,
         {"stop", "speak one"},
         "x one,two"},
        {"Ctrl+Left reads the word it reaches",
         "one two",
         7,
         Qt::Key_Left,
         Qt::ControlModifier,
         {"stop", "speak two"},
         "one two"},
        {"Alt+F4 saves and ends", "ab", 1, Qt::Key_F4, Qt::AltModifier, {"stop", "saveram", "end"}, "ab"},
        {"Ctrl let go before Right still reads the word",
         "one two",
         0,
         Qt::Key_Right,
         Qt::ControlModifier,
         {"stop", "speak two"},
         "one two",
         true},
        {"Ctrl let go before Left still reads the word",
         "one two",
         7,
         Qt::Key_Left,
         Qt::ControlModifier,
         {"stop", "speak two"},
         "one two",
         true},
    };
    for (const KeyCase& c : cases) {
        form->atedge = false;
        open(QString::fromUtf8(c.text), c.caret);
        if (c.modifierUpFirst) {
            // Events of their own: QTest would press and release the modifier around each key itself.
            for (auto [type, key, mods] :
                 {std::tuple{QEvent::KeyPress, Qt::Key_Control, c.mods}, std::tuple{QEvent::KeyPress, c.key, c.mods},
                  std::tuple{QEvent::KeyRelease, Qt::Key_Control, Qt::KeyboardModifiers()},
                  std::tuple{QEvent::KeyRelease, c.key, Qt::KeyboardModifiers()}}) {
                QKeyEvent e(type, key, mods);
                QApplication::sendEvent(form->lineEdit, &e);
            }
        } else {
            press(c.key, c.mods);
        }
        Lines expected = c.heard;
        // The modifier key goes down first, and every key-down stops the speech.
        if (c.mods != Qt::NoModifier) expected.insert(expected.begin(), "stop");
        EXPECT_EQ(take(), expected) << c.name;
        EXPECT_EQ(form->lineEdit->text(), QString::fromUtf8(c.after)) << c.name;
    }
}

TEST_F(InputDialogTest, LeftReachesTheStartSilentlyThenBeeps) {
    open("ab", 2);
    press(Qt::Key_Left);
    EXPECT_EQ(take(), (Lines{"stop", "char b"}));
    press(Qt::Key_Left);
    EXPECT_EQ(take(), (Lines{"stop", "char a"}));
    press(Qt::Key_Left);
    EXPECT_EQ(take(), (Lines{"stop", "char a", "play beep"}));
    press(Qt::Key_Right);
    EXPECT_EQ(take(), (Lines{"stop", "char b"})) << "a move away from the start clears the edge";
    press(Qt::Key_Right);
    EXPECT_EQ(take(), (Lines{"stop", "play click2"})) << "the first move against the end only clicks";
    press(Qt::Key_Right);
    EXPECT_EQ(take(), (Lines{"stop", "play click2", "play beep"}));
    press(Qt::Key_Right);
    EXPECT_EQ(take(), (Lines{"stop", "play click2", "play beep"}));
}

TEST_F(InputDialogTest, LeftInAnEmptyFieldBeepsEveryTime) {
    open("", 0);
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Left);
        EXPECT_EQ(take(), (Lines{"stop", "play beep"})) << "press " << i + 1;
    }
}

class BrailleInput : public InputDialogTest {
protected:
    void SetUp() override {
        InputDialogTest::SetUp();
        input::parsebrailletable("[prefixes]\n#cap=46\n[characters]\na=1\nb=12\n[#cap]\nA=1\n", "test.vbt",
                                 keys.braille);
        keys.brailleKeys = true;
        form->savedprefix.clear();
    }
};

TEST_F(BrailleInput, PrefixThenCharacterInsertsWhatThePreviewSaid) {
    open("xy", 1);
    QTest::keyPress(form->lineEdit, Qt::Key_J);
    QTest::keyPress(form->lineEdit, Qt::Key_L);
    QTest::keyRelease(form->lineEdit, Qt::Key_J);
    QTest::keyRelease(form->lineEdit, Qt::Key_L);
    EXPECT_EQ(take(), (Lines{"stop", "stop"})) << "a prefix chord types and says nothing";
    EXPECT_EQ(form->lineEdit->text(), "xy");
    EXPECT_EQ(form->savedprefix, "#cap");

    QTest::keyPress(form->lineEdit, Qt::Key_F);
    EXPECT_EQ(take(), (Lines{"stop", "char A"}));
    EXPECT_EQ(form->lineEdit->text(), "xy") << "the dot key's own letter is not typed";
    QTest::keyRelease(form->lineEdit, Qt::Key_F);
    EXPECT_EQ(form->lineEdit->text(), "xAy");
    EXPECT_EQ(form->lineEdit->cursorPosition(), 2);
    EXPECT_EQ(form->savedprefix, "") << "the capital sign lasts one character";

    QTest::keyPress(form->lineEdit, Qt::Key_F);
    QTest::keyPress(form->lineEdit, Qt::Key_D);
    QTest::keyRelease(form->lineEdit, Qt::Key_D);
    QTest::keyRelease(form->lineEdit, Qt::Key_F);
    EXPECT_EQ(take(), (Lines{"stop", "char a", "stop", "char b"})) << "the preview follows the chord as it grows";
    EXPECT_EQ(form->lineEdit->text(), "xAby");
}

TEST_F(BrailleInput, AtTheEndTheTextIsAppendedAndALetterKeyTypesNothing) {
    open("x", 1);
    QTest::keyClick(form->lineEdit, Qt::Key_F);
    EXPECT_EQ(form->lineEdit->text(), "xa");
    EXPECT_EQ(form->lineEdit->cursorPosition(), 2);
    take();
    QTest::keyClick(form->lineEdit, Qt::Key_Q);
    EXPECT_EQ(take(), (Lines{"stop"})) << "no echo of the typed letter in Braille mode";
    EXPECT_EQ(form->lineEdit->text(), "xa");
    QTest::keyClick(form->lineEdit, Qt::Key_Backspace);
    EXPECT_EQ(form->lineEdit->text(), "x") << "control characters still reach the field";
}

TEST_F(InputDialogTest, FocusSpeaksTheButtonsAndTheFieldAfterTheFirstEntry) {
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->lineEdit->setText("ab");
    EXPECT_EQ(take(), Lines{}) << "the first entry after opening is silent";
    QTest::keyClick(form->lineEdit, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->enterButton);
    EXPECT_EQ(take(), (Lines{"stop", "speak OK"})) << "Tab is no key of the field";
    QTest::keyClick(form->enterButton, Qt::Key_Tab);
    EXPECT_EQ(take(), (Lines{"stop", "speak Exit program"}));
    QTest::keyClick(form->exitProgramButton, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(form->enterButton, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), form->lineEdit);
    EXPECT_EQ(take(), (Lines{"stop", "speak OK", "stop", "speak ab"}));
    form->lineEdit->clear();
    form->enterButtonEnter();
    take();
    form->lineEditEnter();
    EXPECT_EQ(take(), (Lines{"stop", "speak empty line"}));
}

TEST_F(InputDialogTest, ExitButtonSavesTheMemoryImageThenEnds) {
    open("ab", 0);
    form->exitProgramButton->click();
    EXPECT_EQ(take(), (Lines{"saveram", "end"}));
}

TEST_F(InputDialogTest, InputLineReturnsTheTextOnOkOnly) {
    QTimer::singleShot(0, [this] {
        QTest::keyClicks(form->lineEdit, "ab");
        form->enterButton->click();
    });
    EXPECT_EQ(form->readLine(), "ab");
    EXPECT_FALSE(form->speakonenter) << "every close forgets the focus history";

    keys.currentPrefix = "#cap";
    QTimer::singleShot(0, [this] {
        EXPECT_EQ(form->lineEdit->text(), "") << "each opening starts with an empty field";
        QTest::keyClicks(form->lineEdit, "cd");
        form->reject();
    });
    EXPECT_EQ(form->readLine(), "");
    EXPECT_EQ(keys.currentPrefix, "");
}

TEST_F(InputDialogTest, EscapeIsAKeyLikeOthersAndKeepsTheLine) {
    bool openAfterEscape = false;
    QTimer::singleShot(0, [&] {
        QTest::keyClicks(form->lineEdit, "ab");
        QTest::keyClick(form->lineEdit, Qt::Key_Escape);
        openAfterEscape = form->isVisible();
        form->enterButton->click();
    });
    EXPECT_EQ(form->readLine(), "ab");
    EXPECT_TRUE(openAfterEscape);
}

TEST_F(InputDialogTest, AMissingClickWaveEndsTheKeyWithItsMessageAndTheFieldUntouched) {
    std::vector<std::string> errors;
    form->onError = [&](const std::exception& e) { errors.push_back(e.what()); };
    host.recorder().load({});
    open("ab", 2);
    press(Qt::Key_Backspace);
    EXPECT_EQ(errors, (std::vector<std::string>{"Wave 'click2' not found"}));
    EXPECT_EQ(form->lineEdit->text(), "ab");
}

TEST_F(InputDialogTest, CaptionsFollowTheLanguageAtCreation) {
    EXPECT_EQ(form->windowTitle(), "Enter Data");
    EXPECT_EQ(form->enterButton->text(), "&OK");
    EXPECT_EQ(form->exitProgramButton->text(), "E&xit program");
    EXPECT_TRUE(form->enterButton->isDefault());
}

// Beside a screen reader: typed and deleted characters, the caret's character and word, and the controls'
// names as the focus reaches them are the reader's; clicks, beeps, Alt+Up's whole line and the Braille
// preview stay the program's.
TEST_F(InputDialogTest, ScreenReaderTakesOverEchoCaretAndFocus) {
    using speech::Said;
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        Lines alone;  // what the program says without a reader
        Said kind;    // the kind of the reader's speech that takes its words over
        Lines beside; // what the program says beside such a reader
    };
    const Step steps[] = {
        {Qt::Key_X, Qt::NoModifier, {"stop", "char x"}, Said::TypedKey, {"stop"}},
        {Qt::Key_Backspace, Qt::NoModifier, {"stop", "play click2", "char x"}, Said::TypedKey, {"stop", "play click2"}},
        {Qt::Key_Left, Qt::NoModifier, {"stop", "char b"}, Said::Caret, {"stop"}},
        {Qt::Key_Left, Qt::ControlModifier, {"stop", "stop", "speak ab"}, Said::Caret, {"stop", "stop"}},
        {Qt::Key_Left, Qt::NoModifier, {"stop", "char a", "play beep"}, Said::Caret, {"stop", "play beep"}},
        {Qt::Key_End,
         Qt::NoModifier,
         {"stop", "play click2", "play beep"},
         Said::Caret,
         {"stop", "play click2", "play beep"}},
        {Qt::Key_Right,
         Qt::NoModifier,
         {"stop", "play click2", "play beep"},
         Said::Caret,
         {"stop", "play click2", "play beep"}},
        {Qt::Key_Up, Qt::AltModifier, {"stop", "stop", "speak ab"}, Said::Focus, {"stop", "stop", "speak ab"}},
        {Qt::Key_Tab, Qt::NoModifier, {"stop", "speak OK"}, Said::Focus, {"stop"}},
        {Qt::Key_Tab, Qt::ShiftModifier, {"stop", "speak ab"}, Said::Focus, {"stop"}},
    };
    for (std::optional<Said> kind : {std::optional<Said>(), std::optional(Said::TypedKey), std::optional(Said::Caret),
                                     std::optional(Said::Focus)}) {
        testing_support::FakeReader reader;
        if (kind) reader.says = {*kind};
        testing_support::ReaderScope scope(reader);
        form->atedge = false;
        form->show();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        form->lineEdit->setFocus();
        open("ab", 2);
        for (const Step& st : steps) {
            QTest::keyClick(QApplication::focusWidget(), st.key, st.mods);
            const Lines& want = kind == st.kind ? st.beside : st.alone;
            EXPECT_EQ(take(), want) << "key " << st.key << (kind ? " beside a reader" : "");
        }
        form->hide();
    }
}

TEST_F(BrailleInput, ThePreviewStaysBesideAScreenReader) {
    testing_support::FakeReader reader;
    reader.says = {speech::Said::TypedKey, speech::Said::Caret, speech::Said::Focus};
    testing_support::ReaderScope scope(reader);
    open("x", 1);
    QTest::keyPress(form->lineEdit, Qt::Key_F);
    EXPECT_EQ(take(), (Lines{"stop", "char a"})) << "only the program knows what the chord will type";
    QTest::keyRelease(form->lineEdit, Qt::Key_F);
    EXPECT_EQ(form->lineEdit->text(), "xa");
}

TEST_F(InputDialogTest, FocusSpeechFollowsTheFocusChangeWhenThePlatformReportsIt) {
    testing_support::FakeReader reader;
    reader.reportsFocus = true;
    testing_support::ReaderScope scope(reader);
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->lineEdit->setText("ab");
    take();
    QTest::keyClick(form->lineEdit, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->enterButton);
    EXPECT_EQ(take(), Lines{"stop"}) << "the old speech stops at the key";
    QApplication::processEvents();
    EXPECT_EQ(take(), Lines{"speak OK"});
}

TEST_F(InputDialogTest, TheFieldIsNamedAfterTheDialog) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(form->lineEdit);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), "Enter Data");
}

} // namespace

// A typed character's echo waits for its speech and lets events through meanwhile. A key that arrives
// during that wait cuts the speech and is typed after the character, not in front of it.
TEST_F(InputDialogTest, AKeyTypedWhileTheEchoSpeaksFollowsTheCharacter) {
    struct Nested : Transcript {
        QLineEdit* field = nullptr;
        std::string next = "el";
        void onSpeakChar(const std::string& text) override {
            Transcript::onSpeakChar(text);
            if (next.empty()) return;
            // The next key arrives while this character is being said.
            const char c = next[0];
            next.erase(0, 1);
            QTest::keyClick(field, c);
        }
    } nested;
    nested.field = form->lineEdit;
    speech::setRecorder(&nested);
    open("", 0);
    QTest::keyClick(form->lineEdit, 'h');
    QCoreApplication::processEvents();
    speech::setRecorder(&heard);
    EXPECT_EQ(form->lineEdit->text(), "hel");
    // Each key cuts the echo before it; the echoes come in the order the keys were typed.
    Lines chars;
    for (const std::string& l : nested.lines)
        if (l.rfind("char ", 0) == 0) chars.push_back(l);
    EXPECT_EQ(chars, (Lines{"char h", "char e", "char l"}));
}
