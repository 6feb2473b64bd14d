// Tests of the virtual screen: opening and closing signals, the review keys, the edge clicks, F2 and words.
#include "ui/screen_review.h"

#include "braille/line_output.h"
#include "localization/string_table.h"
#include "speech/speech.h"
#include "speech/speech_state.h"
#include "localization/cp1250.h"
#include "support/fake_host.h"
#include "support/fake_reader.h"
#include "runtime/commands.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

namespace {

// One transcript of everything heard, speech and sounds interleaved in the order they happened.
class Transcript : public speech::SpeechRecorder {
public:
    std::vector<std::string> lines;
    // The prefix keeps the wait flag, so an expected "speak" entry also pins that the caller asked
    // to wait, and "async" that it did not.
    void onSpeak(const std::string& text, bool wait) override { lines.push_back((wait ? "speak " : "async ") + text); }
    void onSpeakChar(const std::string& text) override {
        // The empty text and the zero character are silent whatever the engine.
        if (!text.empty() && text != std::string(1, '\0')) lines.push_back("char " + text);
    }
    void onStop() override { lines.push_back("stop"); }
};

// Screen rows and spoken texts are compared as single-byte strings, so a Czech literal from this
// UTF-8 source has to be converted before it is written or expected.
std::string cp(const char* utf8) { return loc::toCp1250(utf8); }

// Each test gets a new dialog wired to the fake host and drives it in one of two ways: through
// open(), whose modal loop needs its keys pressed from a timer, or through openWithoutLoop(),
// after which keys are pressed directly.
class VirtualScreen : public ::testing::Test {
protected:
    ScreenReview* review = nullptr;
    // The language must be set before the dialog is created, because the captions are taken at
    // creation. Speech state and language are globals, so they are set here for each test and put
    // back in TearDown.
    void SetUp() override {
        host.recorder().onEvent = [this](const snd::WaveEvent& e) {
            heard.lines.push_back((e.kind == snd::WaveEvent::Play ? "play " : "halt ") + e.name);
        };
        speech::setRecorder(&heard);
        speech::state().voiceReady = true;
        // A spoken word ends at one of these. The carriage return stands for the line break, so a
        // word at the end of a row does not run into the next one.
        speech::state().wordDelimiters = {'\r', ' ', ','};
        loc::language = loc::kEnglish;
        host.state.vokalasounds = true;
        // A nonzero value here makes open() return at once, so the tests that open the dialog need
        // it cleared.
        host.state.ram[50730] = 0;
        host.state.keybuffer.clear();
        host.state.screen.clear();
        delete review;
        review = new ScreenReview;
        review->sounds = &host.player();
        review->runtime = &host.state;
    }
    void TearDown() override {
        // The recorder is a member of the fixture and dies with it, so the global pointer to it
        // must be cleared first.
        speech::setRecorder(nullptr);
        speech::state().voiceReady = false;
        loc::language = loc::kCzech;
        delete review;
        review = nullptr;
    }

    // Rows count from 0 to 23. The text goes to the screen as it is, so accented letters must pass
    // through cp() first.
    void writeLine(int row, const std::string& text) {
        host.state.screen.moveto(row, 0);
        host.state.screen.write(text, false);
    }
    // The dialog shown without its modal loop, holding the screen as open() gives it.
    void openWithoutLoop() {
        // The added break ends the last screen row as well, which gives the editor an empty line
        // after it, number 24 counted from zero.
        review->settext(host.state.screen.text() + "\n");
        review->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(review));
        // Whatever showing the dialog produced is dropped, so expectations start at the first key.
        heard.lines.clear();
    }
    // Sends a press and a release, both of which the review handles. With a modifier QTest first
    // presses the modifier key itself, which is why a Ctrl combination leaves two "stop" entries.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(review->reviewText, key, mods);
    }
    // Empties the transcript as it returns it, so each expectation covers just what was heard
    // since the previous call.
    std::vector<std::string> take() { return std::exchange(heard.lines, {}); }

    testing_support::FakeHost host;
    Transcript heard;
};

// Both sounds start before either is halted. Opening and closing play this same sequence.
const std::vector<std::string> kSignal = {"play snd15", "play snd25", "halt snd15", "halt snd25"};

std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(VirtualScreen, OpensWithSignalAndScreenAsyncAndClosesWithSignalAndEndOfScreen) {
    host.state.keybuffer = "\x81";
    bool visibleInside = false;
    // open() blocks in its modal loop, so the timer is armed beforehand and fires inside it.
    // Without the Escape pressed there, open() would not return.
    QTimer::singleShot(0, [&] {
        visibleInside = review->isVisible();
        EXPECT_EQ(review->reviewText->textCursor().position(), 0);
        press(Qt::Key_Escape);
    });
    review->open();
    EXPECT_TRUE(visibleInside);
    EXPECT_FALSE(review->isVisible());
    EXPECT_EQ(host.state.keybuffer, "") << "the arrow that opened the review must not reach the program";
    // The "stop" in the middle comes from pressing Escape. The opening text is spoken without
    // waiting, the closing one with waiting and after the second signal.
    EXPECT_EQ(take(), concat({kSignal, {"async Screen", "stop"}, kSignal, {"speak end of screen"}}));
    // Two signals of four events each; the first two are the starts of snd15 and snd25, at 19200
    // and 28800.
    ASSERT_EQ(host.recorder().events.size(), 8u);
    EXPECT_EQ(host.recorder().events[0].frequency, 300 * 64);
    EXPECT_EQ(host.recorder().events[1].frequency, 450 * 64);
}

TEST_F(VirtualScreen, HoldsTheTwentyFourLinesEachEndedByALineBreak) {
    writeLine(0, "Hello");
    writeLine(23, "Bottom");
    QString shown;
    QTimer::singleShot(0, [&] {
        shown = review->reviewText->toPlainText();
        review->closeButton->click();
    });
    review->open();
    EXPECT_EQ(shown.count(QLatin1Char('\n')), 24);
    EXPECT_TRUE(shown.startsWith("Hello "));
    // Rows are padded to 80 columns: 6 letters of "Bottom" and 74 spaces, then the final break.
    EXPECT_TRUE(shown.endsWith("Bottom" + QString(74, ' ') + "\n"));
    EXPECT_EQ(take().back(), "speak end of screen") << "the close button closes like Escape";
}

TEST_F(VirtualScreen, MemoryFlagKeepsTheReviewClosedAndTheKeyForTheProgram) {
    host.state.ram[50730] = 1;
    host.state.keybuffer = "\x81";
    // No timer is needed to close the dialog, since open() must return without entering its loop;
    // if it ignored the flag, the test would hang here.
    review->open();
    EXPECT_EQ(host.state.keybuffer, "\x81");
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(host.recorder().events.empty());
}

TEST_F(VirtualScreen, UpOnTheFirstLineIsSilentOnceThenClicksAndRepeatsTheLine) {
    writeLine(0, "Hello");
    openWithoutLoop();
    // Taken from the screen, so the expectation does not depend on how a short row is padded.
    const std::string line0 = host.state.screen.lines()[0];
    // The caret cannot move, but the row is read each time. The first press only marks the edge;
    // the second and third find it marked and click before reading.
    for (int i = 0; i < 3; ++i) press(Qt::Key_Up);
    EXPECT_EQ(take(), (std::vector<std::string>{"stop", "speak " + line0, "stop", "play click16", "speak " + line0,
                                                "stop", "play click16", "speak " + line0}));
}

TEST_F(VirtualScreen, DownPastTheLastLineSaysEmptyLineThenClicks) {
    writeLine(0, "Hello");
    openWithoutLoop();
    for (int i = 0; i < 23; ++i) {
        press(Qt::Key_Down);
        EXPECT_EQ(take(), (std::vector<std::string>{"stop", "speak empty line"})) << "line " << i + 1;
    }
    // The 24th press lands on the empty line after the last break. Arriving there already marks
    // the edge, so the next Down clicks at once.
    press(Qt::Key_Down);
    EXPECT_EQ(review->caretline(), 24);
    EXPECT_EQ(take(), (std::vector<std::string>{"stop", "speak empty line"}));
    press(Qt::Key_Down);
    EXPECT_EQ(take(), (std::vector<std::string>{"stop", "play click16", "speak empty line"}));
    press(Qt::Key_Up);
    EXPECT_EQ(take(), (std::vector<std::string>{"stop", "speak empty line"})) << "leaving the end clears the edge";
}

TEST_F(VirtualScreen, F2SaysLineAndColumnInCzech) {
    loc::language = loc::kCzech;
    writeLine(0, "abc");
    writeLine(2, "xyz");
    openWithoutLoop();
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    // Drops the line readings of the two moves, leaving only F2's answer to compare.
    take();
    press(Qt::Key_F2);
    EXPECT_EQ(take(), (std::vector<std::string>{"stop", "speak " + cp("řádek 3, sloupec 1")}));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    take();
    press(Qt::Key_F2);
    EXPECT_EQ(take(), (std::vector<std::string>{"stop", "speak " + cp("řádek 3, sloupec 3")}));
}

TEST_F(VirtualScreen, CharactersAndWordsAtTheCaret) {
    writeLine(0, "one two,three");
    openWithoutLoop();
    press(Qt::Key_Right);
    // The character read is the one the caret stands on after the move: position 1 of "one" is
    // "n".
    EXPECT_EQ(take(), (std::vector<std::string>{"stop", "char n"}));
    press(Qt::Key_End);
    EXPECT_EQ(take(), (std::vector<std::string>{"stop", "char \r"})) << "the line break is named as a carriage return";
    press(Qt::Key_Home);
    EXPECT_EQ(take(), (std::vector<std::string>{"stop", "char o"})) << "Home is at an end, the first time silent";
    press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(review->reviewText->textCursor().position(), 4);
    EXPECT_EQ(take(), (std::vector<std::string>{"stop", "stop", "speak two"}))
        << "Ctrl, then Right; the word ends at the comma";
    press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(take(), (std::vector<std::string>{"stop", "stop", "speak one"}));
}

TEST_F(VirtualScreen, CtrlLetGoBeforeTheArrowStillReadsTheWord) {
    writeLine(0, "one two,three");
    openWithoutLoop();
    for (Qt::Key arrow : {Qt::Key_Right, Qt::Key_Left}) {
        SCOPED_TRACE(arrow == Qt::Key_Right ? "Right" : "Left");
        // The events are built by hand because keyClick releases the arrow before Ctrl. Here the
        // arrow's release carries no modifier, so the review cannot rely on that event alone to
        // know that a word should be read.
        for (auto [type, key, mods] : {std::tuple{QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier},
                                       std::tuple{QEvent::KeyPress, arrow, Qt::ControlModifier},
                                       std::tuple{QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier},
                                       std::tuple{QEvent::KeyRelease, arrow, Qt::NoModifier}}) {
            QKeyEvent e(type, key, mods);
            QApplication::sendEvent(review->reviewText, &e);
        }
        // The two presses give the two stops and the word follows on release. The second pass
        // starts where the first ended, so Left returns from "two" to "one".
        EXPECT_EQ(take(),
                  (std::vector<std::string>{"stop", "stop", arrow == Qt::Key_Right ? "speak two" : "speak one"}));
    }
}

TEST_F(VirtualScreen, EnterLeavesTheReviewOpen) {
    writeLine(0, "Hello");
    openWithoutLoop();
    press(Qt::Key_Return);
    // Qt gives the keypad key its own code, Key_Enter, so both keys have to be tried.
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(review->isVisible());
    press(Qt::Key_Escape);
    EXPECT_FALSE(review->isVisible());
}

TEST_F(VirtualScreen, WordReadingStopsAtTheLineEndAndSaysNothingFromADelimiter) {
    writeLine(0, "one");
    openWithoutLoop();
    // The screen line is "one" and 77 spaces; a reading from a space says nothing.
    review->reviewText->moveCursor(QTextCursor::EndOfLine);
    // From column 80 the caret jumps back over the padding to the start of "one"; the reading then
    // stops at the first space.
    press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(take(), (std::vector<std::string>{"stop", "stop", "speak one"}));
    QTextCursor c = review->reviewText->textCursor();
    c.setPosition(3);
    review->reviewText->setTextCursor(c);
    // The handler is called with a release alone, so the caret stays where it was put. The Ctrl
    // modifier asks for a word, and the space at position 3 is a delimiter, so there is nothing to
    // say.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::ControlModifier);
    review->reviewTextKeyUp(&release); // caret on the space after "one"
    EXPECT_TRUE(take().empty());
}

TEST_F(VirtualScreen, RightAtTheVeryEndIsSilentOnceThenClicksAndNamesNothing) {
    writeLine(0, "Hello");
    openWithoutLoop();
    // Moving the caret in code marks no edge, so the first Right is still without a click.
    review->reviewText->moveCursor(QTextCursor::End);
    for (int i = 0; i < 3; ++i) press(Qt::Key_Right);
    EXPECT_EQ(take(), (std::vector<std::string>{"stop", "stop", "play click16", "stop", "play click16"}));
    press(Qt::Key_End, Qt::ControlModifier);
    // The stops belong to Ctrl and End. The edge is still marked from the presses before, hence
    // the click at once.
    EXPECT_EQ(take(), (std::vector<std::string>{"stop", "stop", "play click16"})) << "Ctrl+End speaks nothing";
}

TEST_F(VirtualScreen, WithoutAReadyVoiceKeysAreSilentAndEscapeStillCloses) {
    speech::state().voiceReady = false;
    writeLine(0, "Hello");
    openWithoutLoop();
    // With a ready voice the repeated Up would click and every key would give a "stop"; here even
    // those are absent.
    for (Qt::Key k : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Right, Qt::Key_F2}) press(k);
    EXPECT_TRUE(take().empty());
    press(Qt::Key_Escape);
    EXPECT_FALSE(review->isVisible());
}

TEST_F(VirtualScreen, AMissingClickWaveEndsTheHandlerWithItsMessage) {
    std::vector<std::string> errors;
    review->onError = [&](const std::exception& e) { errors.push_back(e.what()); };
    // With no waves loaded, the first Up still reads, as it needs no click. The second fails on
    // click16, and the exception reaches onError instead of leaving through Qt's event handling.
    host.recorder().load({});
    openWithoutLoop();
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(errors, (std::vector<std::string>{"Wave 'click16' not found"}));
    EXPECT_EQ(take(), (std::vector<std::string>{"stop", "speak empty line", "stop"}))
        << "the line is not read after the error";
}

TEST_F(VirtualScreen, CaptionsFollowTheLanguageAtCreation) {
    EXPECT_EQ(review->windowTitle(), "Screen");
    EXPECT_EQ(review->closeButton->text(), "Cl&ose");
    EXPECT_FALSE(review->closeButton->isDefault()) << "Enter is a reviewing key, not the close button";
    // The button cannot take the focus, so keys keep going to the text.
    EXPECT_EQ(review->closeButton->focusPolicy(), Qt::NoFocus);
    // Without wrapping, one screen row stays one editor line, so Up and Down move by whole rows
    // and the caret line matches the row.
    EXPECT_EQ(review->reviewText->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(review->reviewText->isReadOnly());
}

// Beside a screen reader: the caret's line, character and word, and the review's name as it opens and
// closes, are the reader's; the tones, the edge clicks and F2's position stay the program's.
TEST_F(VirtualScreen, ScreenReaderTakesOverTheCaretAndTheWindowNames) {
    using speech::Said;
    writeLine(0, "Hello");
    writeLine(1, "ab cd");
    const std::string line0 = host.state.screen.lines()[0];
    const std::string line1 = host.state.screen.lines()[1];
    // Each case runs the same keys: Up, Up, Down, Right, Ctrl+Right, F2, Escape. On "ab cd" they
    // lead to "b", then to "cd" at position 3, which F2 calls column 4. With the caret left to the
    // reader, the stops, the click and F2's answer remain.
    struct Case {
        std::set<Said> says;
        std::vector<std::string> heard; // between the opening and the closing signal
        // Either both texts or none; an empty list means the reader announces the window.
        std::vector<std::string> ends;  // the opening and closing texts
    } cases[] = {
        {{},
         {"stop", "speak " + line0, "stop", "play click16", "speak " + line0, "stop", "speak " + line1, "stop",
          "char b", "stop", "stop", "speak cd", "stop", "speak line 2, column 4", "stop"},
         {"async Screen", "speak end of screen"}},
        {{Said::Caret},
         {"stop", "stop", "play click16", "stop", "stop", "stop", "stop", "stop", "speak line 2, column 4", "stop"},
         {"async Screen", "speak end of screen"}},
        {{Said::WindowName},
         {"stop", "speak " + line0, "stop", "play click16", "speak " + line0, "stop", "speak " + line1, "stop",
          "char b", "stop", "stop", "speak cd", "stop", "speak line 2, column 4", "stop"},
         {}},
        {{Said::Focus, Said::TypedKey, Said::SliderValue},
         {"stop", "speak " + line0, "stop", "play click16", "speak " + line0, "stop", "speak " + line1, "stop",
          "char b", "stop", "stop", "speak cd", "stop", "speak line 2, column 4", "stop"},
         {"async Screen", "speak end of screen"}},
    };
    for (const Case& c : cases) {
        testing_support::FakeReader reader;
        reader.says = c.says;
        // Declared after the reader, so it ends before the reader it refers to is destroyed, on
        // each pass.
        testing_support::ReaderScope scope(reader);
        // One dialog serves all the cases. A mark left over from the previous pass would make the
        // first Up click.
        review->atEdge = false;
        QTimer::singleShot(0, [&] {
            for (Qt::Key k : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Right}) press(k);
            press(Qt::Key_Right, Qt::ControlModifier);
            press(Qt::Key_F2);
            press(Qt::Key_Escape);
        });
        review->open();
        std::vector<std::string> expected = kSignal;
        if (!c.ends.empty()) expected.push_back(c.ends[0]);
        expected.insert(expected.end(), c.heard.begin(), c.heard.end());
        expected.insert(expected.end(), kSignal.begin(), kSignal.end());
        if (!c.ends.empty()) expected.push_back(c.ends[1]);
        EXPECT_EQ(take(), expected) << c.says.size() << " kinds";
    }
}

TEST_F(VirtualScreen, TheReviewTextIsNamedScreen) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(review->reviewText);
    ASSERT_NE(a, nullptr);
    // The name offered through the accessibility interface is the same word the program speaks on
    // opening.
    EXPECT_EQ(a->text(QAccessible::Name), "Screen");
}

} // namespace

// A Braille display that keeps what it was asked to show.
struct ShownLines : braille::LineOutput {
    // One entry for each call, repeats included, so an extra or a lost update changes the list.
    std::vector<std::pair<std::u32string, int>> shown;
    void show(const std::u32string& line, int cursor) override { shown.emplace_back(line, cursor); }
};

TEST_F(VirtualScreen, TheBrailleDisplayFollowsEveryCaretMoveAndLetsGoWhenTheReviewCloses) {
    writeLine(0, cp("dobrý deň"));
    writeLine(1, "second line");
    ShownLines display;
    std::vector<std::pair<std::u32string, int>> inside;
    QTimer::singleShot(0, [&] {
        press(Qt::Key_Down);
        press(Qt::Key_Right);
        press(Qt::Key_End);
        press(Qt::Key_Up);
        press(Qt::Key_Home);
        press(Qt::Key_Right, Qt::ControlModifier);
        // Copied before Escape, so nothing that closing might show gets into the comparison.
        inside = display.shown;
        press(Qt::Key_Escape);
    });
    review->open(&display);
    // The row is written in single bytes but shown as UTF-32, so the cursor counts characters: 9
    // of text and 71 spaces make 80.
    const std::u32string first = U"dobrý deň" + std::u32string(71, U' ');
    const std::u32string second = U"second line" + std::u32string(69, U' ');
    // The opening shows the first line with the cursor on its first character; each move follows.
    const std::vector<std::pair<std::u32string, int>> expected = {
        {first, 0}, {second, 0}, {second, 1}, {second, 80}, {first, 80}, {first, 0}, {first, 6},
    };
    // End puts the cursor at 80, on the break behind the padding, and Up keeps that column.
    // Ctrl+Right from the start lands on 6, the first letter of the second word.
    EXPECT_EQ(inside, expected);
    // Counted after closing, so only what the later settext() causes could change it.
    const std::size_t seen = display.shown.size();
    review->settext("other");
    EXPECT_EQ(display.shown.size(), seen) << "a closed review no longer drives the display";
}
