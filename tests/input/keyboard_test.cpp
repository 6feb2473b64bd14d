// Tests of the main window's keyboard: key codes, arrow chords, Braille chords, the key filter and tracker.
#include "speech/speech.h"
#include "input/braille.h"
#include "localization/cp1250.h"
#include "support/fake_host.h"
#include "input/keyboard.h"
#include "runtime/commands.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using input::Modifiers;

// Discards what would be spoken and counts the stops. The count lets a test tell one handled
// key-down from two, because the same key event can pass the filter on the memo and again on the
// window.
struct CountingSpeech : speech::SpeechRecorder {
    int stops = 0;
    void onSpeak(const std::string&, bool) override {}
    void onSpeakChar(const std::string&) override {}
    void onStop() override { ++stops; }
};

// Makes a one-byte string from a code. The cast keeps codes above 0x7F as single bytes, so b(0x84)
// compares equal to a buffer holding that one arrow code.
std::string b(int code) { return std::string(1, static_cast<char>(code)); }

// The QApplication has to exist before a fixture is built, because the tracker member takes this
// reference in its initializer.
QApplication& application() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// A main window with its read-only screen memo, the filter installed on both, and its keyboard's state with the
// keys of the application tracked into it.
class KeyboardTest : public ::testing::Test {
protected:
    // Declared before the keys, so it is destroyed after them and keys.runtime, which points at
    // its state, does not outlive its target.
    testing_support::FakeHost host;
    input::InputState keys;
    // Follows the keys it writes to, so on destruction it goes first and stops tracking while the
    // state still exists.
    input::KeyStateTracker tracker{application(), keys};
    void SetUp() override {
        // Connects the handlers to the program's state; the codes and characters they produce are
        // read back from host.state.keybuffer.
        keys.runtime = &host.state;
        // Order of the hooks: the first opens the virtual screen, the second answers Alt+F4, the
        // third runs when the Braille setting is switched. Here they just count their calls.
        input::setKeyHooks(keys, {[this] { ++screens; }, [this] { ++exits; }, [this] { ++saves; }});
        speech::setRecorder(&speechRec);

        // The layout and the memo are both given the window as parent, so Qt deletes them with it
        // and the raw memo pointer needs no delete.
        auto* layout = new QVBoxLayout(&window);
        memo = new QPlainTextEdit(&window);
        memo->setReadOnly(true);
        layout->addWidget(memo);
        // A key the memo ignores is passed on by Qt to its parent, so with the filter on both
        // widgets one key can arrive twice. It has to be handled once;
        // EachKeyIsHandledOnceAndStopsSpeech checks that.
        window.installEventFilter(&filter);
        memo->installEventFilter(&filter);
        // Collects the messages of exceptions caught inside the filter, so that tests can see both
        // that one was reported and that it went no further.
        filter.onError = [this](const std::exception& e) { errors.push_back(e.what()); };
    }
    // The recorder is registered globally but lives in the fixture, so the registration must end
    // before the fixture is destroyed.
    void TearDown() override { speech::setRecorder(nullptr); }

    // Sends the event straight to the memo and returns once it is handled, with no need for focus
    // or a visible window. For modifiers in m, QTest first sends presses of the modifier keys
    // themselves, and those reach the handlers too.
    void press(Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::sendKeyEvent(QTest::Press, memo, key, text, m);
    }
    // Mirror of press: QTest releases the key first and then the modifiers named in m, so one call
    // leaves none of them held.
    void release(Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::sendKeyEvent(QTest::Release, memo, key, text, m);
    }
    // One repeat step of a key that is already down. QTest's helpers cannot mark an event as a
    // repeat, so the events are built by hand with the last argument true.
    void autoRepeat(Qt::Key key, const QString& text) {
        // X11 reports each repeat of a held key as a release and a press, both marked.
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text, true);
        QApplication::sendEvent(memo, &up);
        // Checked between the two events, since a tracker that took the marked release for a real
        // one would show the key up just here, and the press that follows would hide it.
        EXPECT_TRUE(input::isKeyDown(keys, input::virtualKey(key)));
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text, true);
        QApplication::sendEvent(memo, &down);
    }

    QWidget window;
    QPlainTextEdit* memo = nullptr;
    // Declared after the window, so it is destroyed while the window and memo still exist, and Qt
    // drops it from their filter lists.
    input::MainWindowKeyFilter filter{keys};
    CountingSpeech speechRec;
    int screens = 0, exits = 0, saves = 0;
    std::vector<std::string> errors;
};

// ---------------------------------------------------------------- control keys through Qt events

struct KeyCase {
    const char* name;
    Qt::Key key;
    const char* text;
    Qt::KeyboardModifiers mods;
    std::string afterPress;   // keybuffer held "z" before the press
    std::string afterRelease; // after the key and its modifiers are released
};

// Each row follows the buffer through a press and a release. A press stores a control code at
// once, while a typed character waits for the release, which replaces what the buffer held. So "a"
// goes "z", "z", "a", and F6 goes "z", 0x08, empty, as it types no character. Rows with a modifier
// lose the "z" early because the modifier's own press empties the buffer.
TEST_F(KeyboardTest, ControlKeysAndTypedCharacters) {
    const KeyCase cases[] = {
        {"Backspace", Qt::Key_Backspace, "\b", Qt::NoModifier, b(0x08), b(0x08)},
        {"Shift+Backspace", Qt::Key_Backspace, "\b", Qt::ShiftModifier, b(0x19), b(0x19)},
        {"Ctrl+Backspace", Qt::Key_Backspace, "\b", Qt::ControlModifier, b(0x08), b(0x08)},
        {"F6", Qt::Key_F6, "", Qt::NoModifier, b(0x08), ""},
        {"Shift+F6", Qt::Key_F6, "", Qt::ShiftModifier, b(0x19), ""},
        {"Enter", Qt::Key_Return, "\r", Qt::NoModifier, b(0x0D), b(0x0D)},
        {"Ctrl+Enter", Qt::Key_Return, "\r", Qt::ControlModifier, b(0x0D), b(0x0D)},
        {"F8", Qt::Key_F8, "", Qt::NoModifier, b(0x0D), ""},
        {"F7", Qt::Key_F7, "", Qt::NoModifier, b(0x07), ""},
        {"Alt+F7", Qt::Key_F7, "", Qt::AltModifier, b(0x07), ""},
        {"Esc", Qt::Key_Escape, "\x1b", Qt::NoModifier, b(0x1B), b(0x1B)},
        {"a", Qt::Key_A, "a", Qt::NoModifier, "z", "a"},
        {"Shift+a", Qt::Key_A, "A", Qt::ShiftModifier, "", "A"},
        {"Ctrl+a", Qt::Key_A, "\x01", Qt::ControlModifier, "", b(0x01)},
        {"Alt+a types nothing", Qt::Key_A, "a", Qt::AltModifier, "", ""},
        {"c with caron", static_cast<Qt::Key>(0x10C), "\xc4\x8d", Qt::NoModifier, "z", b(0xE8)},
        {"F4", Qt::Key_F4, "", Qt::NoModifier, "z", ""},
        {"Ctrl+F4", Qt::Key_F4, "", Qt::ControlModifier, "", ""},
        {"Delete types nothing", Qt::Key_Delete, "\x7f", Qt::NoModifier, "z", ""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A known old value shows the difference between a press that leaves the buffer alone and
        // one that empties it.
        host.state.keybuffer = "z";
        press(c.key, QString::fromUtf8(c.text), c.mods);
        EXPECT_EQ(host.state.keybuffer, c.afterPress);
        release(c.key, QString::fromUtf8(c.text), c.mods);
        EXPECT_EQ(host.state.keybuffer, c.afterRelease);
        // No key may stay held after its release, or it would leak into the next row.
        EXPECT_FALSE(input::isKeyDown(keys, input::virtualKey(c.key)));
    }
    // F4 alone and Ctrl+F4 are in the table, so this also proves that neither of them exits.
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(screens, 0);
    EXPECT_TRUE(errors.empty());
}

// The counterpart of the F4 and Ctrl+F4 rows above: with Alt held, one press calls the exit hook
// once, without waiting for the release.
TEST_F(KeyboardTest, AltF4SavesAndExits) {
    press(Qt::Key_F4, {}, Qt::AltModifier);
    EXPECT_EQ(exits, 1);
}

// The buffer has room for one result at a time. With a down, then b down, the release of a
// delivers the character typed last, "b", and the release of b finds nothing left to deliver and
// empties the buffer.
TEST_F(KeyboardTest, OverlappingLettersDeliverAtTheirReleases) {
    press(Qt::Key_A, "a");
    press(Qt::Key_B, "b");
    EXPECT_EQ(host.state.keybuffer, "");
    release(Qt::Key_A, "a");
    EXPECT_EQ(host.state.keybuffer, "b");
    release(Qt::Key_B, "b");
    EXPECT_EQ(host.state.keybuffer, "");
}

// The character is fixed at the press and must survive a release that Qt reports under another key
// and text. For plus: Shift down, "+" down, Shift up, then the key comes up as "=", and the buffer
// must get "+".
TEST_F(KeyboardTest, ModifierReleasedBeforeTheKeyStillDeliversItsCharacter) {
    struct Case {
        const char* name;
        Qt::Key modifier;
        Qt::KeyboardModifiers mods;
        Qt::Key pressed;
        const char* typed;
        Qt::Key released; // the key as Qt names it once the modifier is up
        const char* releasedText;
        std::string delivered;
    } cases[] = {
        {"Shift+a", Qt::Key_Shift, Qt::ShiftModifier, Qt::Key_A, "A", Qt::Key_A, "a", "A"},
        {"Shift+= (plus)", Qt::Key_Shift, Qt::ShiftModifier, Qt::Key_Plus, "+", Qt::Key_Equal, "=", "+"},
        {"Shift+7 (slash, Czech layout)", Qt::Key_Shift, Qt::ShiftModifier, Qt::Key_Slash, "/", Qt::Key_7, "7", "/"},
        {"Ctrl+a", Qt::Key_Control, Qt::ControlModifier, Qt::Key_A, "\x01", Qt::Key_A, "a", b(0x01)},
        {"AltGr+q (at sign)", Qt::Key_AltGr, Qt::ControlModifier | Qt::AltModifier, Qt::Key_At, "@", Qt::Key_Q, "q",
         "@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.state.keybuffer = "z";
        press(c.modifier, {}, c.mods);
        EXPECT_EQ(host.state.keybuffer, "") << "a modifier's press still empties the buffer";
        press(c.pressed, QString::fromUtf8(c.typed), c.mods);
        release(c.modifier, {}, c.mods);
        // The modifier's release must neither deliver the waiting character nor lose it; the key's
        // own release is what brings it out.
        EXPECT_EQ(host.state.keybuffer, "");
        // Sent without modifiers, as the modifier is already up by now.
        release(c.released, QString::fromUtf8(c.releasedText));
        EXPECT_EQ(host.state.keybuffer, c.delivered);
        // Press and release can name different keys here, so the held keys are cleared to start
        // the next case from none.
        input::releaseAllKeys(keys);
    }
}

TEST_F(KeyboardTest, EachKeyIsHandledOnceAndStopsSpeech) {
    // The memo ignores letters, which then travel on to the window: one key-down each all the same.
    press(Qt::Key_A, "a");
    release(Qt::Key_A, "a");
    press(Qt::Key_Left);
    release(Qt::Key_Left);
    // One stop for A and one for Left: releases add nothing, and neither does the second pass of a
    // key through the window.
    EXPECT_EQ(speechRec.stops, 2);
    // A key sent to the window itself (nothing focused inside it) is handled too.
    QTest::sendKeyEvent(QTest::Press, &window, Qt::Key_Return, QString("\r"), Qt::NoModifier);
    EXPECT_EQ(speechRec.stops, 3);
    EXPECT_EQ(host.state.keybuffer, b(0x0D));
}

// Repeats count as key-downs for speech and for arrow codes, but a typed character is delivered
// once, at the real release.
TEST_F(KeyboardTest, AutoRepeatKeepsTheKeyHeldAndDeliversItOnce) {
    press(Qt::Key_A, "a");
    for (int i = 0; i < 3; ++i) autoRepeat(Qt::Key_A, "a");
    EXPECT_TRUE(input::isKeyDown(keys, 0x41));
    EXPECT_EQ(host.state.keybuffer, "");
    // One first press and three repeats make four.
    EXPECT_EQ(speechRec.stops, 4); // the repeats are key-downs
    release(Qt::Key_A, "a");
    EXPECT_EQ(host.state.keybuffer, "a");
    EXPECT_FALSE(input::isKeyDown(keys, 0x41));

    // A held arrow repeats its code, as any held key repeats.
    press(Qt::Key_Left);
    // Emptied so that the code found afterwards can come only from the repeat, not from the first
    // press.
    host.state.keybuffer.clear();
    autoRepeat(Qt::Key_Left, {});
    EXPECT_EQ(host.state.keybuffer, b(0x84));
}

// The keys held are an input state's own: a state tracked from later on starts with none held, forgetting its
// keys leaves the other's, and its tracker leaves the application with it.
TEST_F(KeyboardTest, HeldKeysBelongToTheirInputState) {
    press(Qt::Key_A, "a");
    {
        // Declared before its tracker, so at the end of the block the tracker is destroyed first
        // and the outer tracker carries on alone.
        input::InputState other;
        input::KeyStateTracker otherTracker(application(), other);
        // A went down before this tracker existed, so it is unknown here although the other state
        // holds it.
        EXPECT_FALSE(input::isKeyDown(other, 0x41));
        press(Qt::Key_B, "b");
        EXPECT_TRUE(input::isKeyDown(other, 0x42));
        input::releaseAllKeys(other);
        EXPECT_FALSE(input::isKeyDown(other, 0x42));
        EXPECT_TRUE(input::isKeyDown(keys, 0x41));
        // B was pressed while both trackers were listening, so both states recorded it; clearing
        // one must leave it held in the other.
        EXPECT_TRUE(input::isKeyDown(keys, 0x42));
    }
    // Sent after the second tracker is gone: the releases must still reach the first one.
    release(Qt::Key_B, "b");
    release(Qt::Key_A, "a");
    EXPECT_FALSE(input::isKeyDown(keys, 0x41));
    EXPECT_FALSE(input::isKeyDown(keys, 0x42));
}

// ---------------------------------------------------------------- arrow chords

struct ArrowCase {
    std::initializer_list<int> held; // the event's key is the last
    bool shift;
    bool space;
    int code;
};

// The codes add up from 0x80: Up 1, Down 2, Left 4, Right 8, Shift 0x10, Space 0x20. Right, Left
// and Down give 0x80 + 8 + 4 + 2 = 0x8E; four arrows with Shift and Space give 0x80 + 15 + 0x30 =
// 0xBF. The order of pressing does not matter.
TEST_F(KeyboardTest, ArrowChordCodes) {
    using namespace input::vk;
    const ArrowCase cases[] = {
        {{Up}, false, false, 0x81},
        {{Down}, false, false, 0x82},
        {{Left}, false, false, 0x84},
        {{Left, Up}, false, false, 0x85},
        {{Right, Up}, false, false, 0x89},
        {{Right, Up, Down}, false, false, 0x8B},
        {{Right, Left, Down}, false, false, 0x8E},
        {{Up, Down, Left, Right}, false, false, 0x8F},
        {{Up}, true, false, 0x91},
        {{Up}, false, true, 0xA1},
        {{Up}, true, true, 0xB1},
        {{Up, Down, Left, Right}, true, true, 0xBF},
    };
    for (const ArrowCase& c : cases) {
        SCOPED_TRACE(c.code);
        // Chords are built from the keys that are held, so one left over from the previous row
        // would add its bit to this code.
        input::releaseAllKeys(keys);
        for (int k : c.held) input::setKeyDown(keys, k, true);
        input::setKeyDown(keys, Space, c.space);
        // An initializer_list has no back(), hence end() - 1. The last key must be an arrow, since
        // it is the one whose key-down computes the code.
        input::mainWindowKeyDown(keys, static_cast<std::uint16_t>(*(c.held.end() - 1)), Modifiers{.shift = c.shift});
        EXPECT_EQ(host.state.keybuffer, b(c.code));
    }
}

// The same sums with the tracker recording the held keys: Left gives 0x84, and adding Up gives
// 0x85.
TEST_F(KeyboardTest, ArrowChordThroughEvents) {
    press(Qt::Key_Left);
    EXPECT_EQ(host.state.keybuffer, b(0x84));
    press(Qt::Key_Up);
    EXPECT_EQ(host.state.keybuffer, b(0x85));
    // An arrow types no character, so its release empties the buffer and does not fall back to the
    // code of the arrow still held.
    release(Qt::Key_Up);
    EXPECT_EQ(host.state.keybuffer, "");
    release(Qt::Key_Left);

    press(Qt::Key_Space, " ");
    // Space is held by its own earlier event and Shift comes with this one: 0x80 + 1 + 0x10 + 0x20
    // = 0xB1.
    press(Qt::Key_Up, {}, Qt::ShiftModifier);
    EXPECT_EQ(host.state.keybuffer, b(0xB1));
}

TEST_F(KeyboardTest, UpOrDownAloneOpensTheVirtualScreenOnceStarted) {
    // Before programStarted is set, a lone Up is just a code for the program and the hook stays
    // uncalled.
    input::mainWindowKeyDown(keys, input::vk::Up, {});
    EXPECT_EQ(host.state.keybuffer, b(0x81));
    EXPECT_EQ(screens, 0);

    keys.programStarted = true;
    // The virtual screen empties keybuffer when it opens.
    input::setKeyHooks(keys, {[this] {
                                  ++screens;
                                  host.state.keybuffer.clear();
                              },
                              {},
                              {}});
    input::mainWindowKeyDown(keys, input::vk::Down, {});
    EXPECT_EQ(screens, 1);
    // What the hook did to the buffer must stand: the code of Down may not be written back after
    // the hook returns.
    EXPECT_EQ(host.state.keybuffer, "");

    // Three ways in which Up is not alone: with Shift, with Space held, with Left held. None may
    // open the screen, so the count stays at 1 and the last chord leaves 0x80 + 4 + 1 = 0x85.
    input::mainWindowKeyDown(keys, input::vk::Up, Modifiers{.shift = true});
    input::setKeyDown(keys, input::vk::Space, true);
    input::mainWindowKeyDown(keys, input::vk::Up, {});
    input::setKeyDown(keys, input::vk::Space, false);
    input::setKeyDown(keys, input::vk::Left, true);
    input::mainWindowKeyDown(keys, input::vk::Up, {});
    EXPECT_EQ(screens, 1);
    EXPECT_EQ(host.state.keybuffer, b(0x85));

    // Declining leaves the code for the program.
    input::setKeyHooks(keys, {[this] { ++screens; }, {}, {}});
    // Left is still down from the chord above and would keep Up from counting as alone.
    input::releaseAllKeys(keys);
    input::mainWindowKeyDown(keys, input::vk::Up, {});
    EXPECT_EQ(screens, 2);
    EXPECT_EQ(host.state.keybuffer, b(0x81));
}

TEST_F(KeyboardTest, AKeyEndsAWaitedToneAtOnce) {
    // The key arrives from inside the wait: playtones advances the host's clock, and the entry
    // scheduled for 100 runs when it gets there.
    host.scheduled.push_back({100, [this] { input::mainWindowKeyDown(keys, 0x41, {}); }});
    host.state.playtones({440}, 3000, 1);
    // The clock stops at the key instead of running through the 3000 asked for.
    EXPECT_EQ(host.now, 100);
    EXPECT_FALSE(host.state.tonewait);
    EXPECT_FALSE(host.timerRunning());
    // The start of the tone and its stop. The fatal check protects the index on the next line.
    ASSERT_EQ(host.recorder().events.size(), 2u);
    EXPECT_EQ(host.recorder().events[1].kind, snd::WaveEvent::Stop);
}

// The order matters because opening the review blocks: if the tone were stopped after the hook
// returned, it would sound on for as long as the review was open.
TEST_F(KeyboardTest, AKeyThatOpensTheReviewSilencesTheWaitedToneBeforeTheReviewOpens) {
    keys.programStarted = true;
    std::vector<snd::WaveEvent> whenOpened;
    // The review: its own signal on the tone's wave, then a long modal wait.
    input::setKeyHooks(keys, {[&] {
                                  // Copied before the review plays its own signal, so the copy
                                  // shows what had happened up to the moment of opening.
                                  whenOpened = host.recorder().events;
                                  host.state.playtones({300}, 50, 5);
                              },
                              {},
                              {}});
    host.scheduled.push_back({100, [this] { input::mainWindowKeyDown(keys, input::vk::Up, {}); }});
    host.state.playtones({700}, 3000, 5);
    // The waited tone's start and its stop, both already recorded when the hook was entered.
    ASSERT_EQ(whenOpened.size(), 2u);
    EXPECT_EQ(whenOpened[1].kind, snd::WaveEvent::Stop);
    EXPECT_EQ(whenOpened[1].name, "snd15");
    // The tone is not stopped a second time when the wait unwinds.
    int stops = 0;
    // The comparison adds 1 for a stop event and 0 for another kind.
    for (const auto& e : host.recorder().events) stops += e.kind == snd::WaveEvent::Stop;
    EXPECT_EQ(stops, 2); // the tone's and the review signal's
}

// A failure to stop speech must not cost the user the key: the character or code still lands in
// the buffer, and the error goes to onError.
TEST_F(KeyboardTest, AKeyReachesTheBufferEvenWhenTheSpeechCannotStop) {
    struct FailingStop : CountingSpeech {
        void onStop() override { throw std::runtime_error("could not stop the speech"); }
    } failing;
    speech::setRecorder(&failing);
    press(Qt::Key_A, "a");
    release(Qt::Key_A, "a");
    EXPECT_EQ(host.state.keybuffer, "a");
    press(Qt::Key_Return, "\r");
    EXPECT_EQ(host.state.keybuffer, b(0x0D));
    // Told after the key has been stored, once per key.
    EXPECT_EQ(errors, (std::vector<std::string>{"could not stop the speech", "could not stop the speech"}));
    // The failing recorder is a local variable and is destroyed before TearDown runs, so the
    // global registration has to move away from it here.
    speech::setRecorder(&speechRec);
}

// Qt does not support exceptions thrown through its event delivery, so whatever a hook throws must
// be caught in the filter and passed to onError.
TEST_F(KeyboardTest, HandlerErrorsStayInsideTheFilter) {
    input::setKeyHooks(keys, {{}, [] { throw std::runtime_error("disk full"); }, {}});
    press(Qt::Key_F4, {}, Qt::AltModifier);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "disk full");
}

// ---------------------------------------------------------------- codes and typed text

TEST(VirtualKeyTest, TableCodes) {
    struct Case {
        // An int rather than Qt::Key, so the row with a bare character code needs no cast.
        int key;
        Qt::KeyboardModifiers mods;
        int code;
    } const cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0x41},
        {Qt::Key_Z, Qt::NoModifier, 0x5A},
        {Qt::Key_0, Qt::NoModifier, 0x30},
        {Qt::Key_9, Qt::KeypadModifier, 0x69},
        {Qt::Key_Exclam, Qt::NoModifier, 0x31},
        {Qt::Key_F1, Qt::NoModifier, 0x70},
        {Qt::Key_F24, Qt::NoModifier, 0x87},
        {Qt::Key_Space, Qt::NoModifier, 0x20},
        {Qt::Key_Enter, Qt::KeypadModifier, 0x0D},
        {Qt::Key_Left, Qt::KeypadModifier, 0x25},
        {Qt::Key_Question, Qt::NoModifier, 0xBF},
        {Qt::Key_Slash, Qt::NoModifier, 0xBF},
        {0x11A, Qt::NoModifier, 0xFF},
        {Qt::Key_VolumeUp, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(input::virtualKey(c.key, c.mods), c.code) << std::hex << c.key;
}

// Both forms of keytochar must agree: one reads the text from the event, the other looks up by
// virtual key what the tracker remembered.
TEST(KeyToCharTest, TextTypedByTheKey) {
    struct Case {
        Qt::Key key;
        const char* text;
        std::string expected;
    } const cases[] = {
        {Qt::Key_A, "a", "a"},           {Qt::Key_Slash, "/", ""}, // 0xBF types nothing here
        {Qt::Key_Left, "", ""},          {Qt::Key_Delete, "\x7f", ""},
        {Qt::Key_Backspace, "\b", "\b"}, {static_cast<Qt::Key>(0x17D), "\xc5\xbd", b(0x8E)}, // Ž
    };
    input::InputState keys;
    input::KeyStateTracker tracker(application(), keys);
    // A plain widget without the key filter: the tracker listens on the application, so it sees
    // the event all the same.
    QWidget w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QKeyEvent e(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromUtf8(c.text));
        // The result is in Windows-1250, so the two UTF-8 bytes of the last case come out as the
        // single byte 0x8E.
        EXPECT_EQ(input::keytochar(e), c.expected);
        // The tracker remembers it for the code-based form, inside the handlers of that key.
        QApplication::sendEvent(&w, &e);
        EXPECT_EQ(input::keytochar(keys, input::virtualKey(e, keys)), c.expected);
    }
}

// ---------------------------------------------------------------- Braille keyboard

class BrailleKeysTest : public KeyboardTest {
protected:
    void SetUp() override {
        // Runs first, because the Braille handlers need the same runtime, hooks and filters as the
        // plain keyboard.
        KeyboardTest::SetUp();
        // A small table with both kinds of prefix: #cap, which lasts for one character, and #num,
        // which stays. Dots 14 have a meaning without a prefix but none under #num, which
        // PrefixesThroughTheHandlers relies on.
        input::parsebrailletable("[prefixes]\n#cap=46\n#num=3456\n"
                                 "[characters]\na=1\nb=12\nc=14\nx=13\nall=123456\n"
                                 "[#cap]\nA=1\nB=12\n"
                                 "[#num]\n1=1\n2=12\n",
                                 "test.vbt", keys.braille);
        keys.brailleKeys = true;
    }
    // Qt's code for a letter key is its capital's code point, so lowering it gives the text the
    // key types without Shift.
    void pressDot(Qt::Key key) { press(key, QString(QChar(QChar::toLower(static_cast<char32_t>(key))))); }
    void releaseDot(Qt::Key key) { release(key, QString(QChar(QChar::toLower(static_cast<char32_t>(key))))); }
};

struct ChordCase {
    // In the order of pressing; the first one is also released first.
    std::initializer_list<Qt::Key> keys;
    std::string chord;
    std::string delivered;
};

// The dot keys are F, D, S for 1, 2, 3 and J, K, L for 4, 5, 6. The chord lists its dots in rising
// order however they were pressed: L, F, K, D, J, S gives "123456". Space counts only when no dot
// is held with it.
TEST_F(BrailleKeysTest, ChordsOfHeldKeys) {
    const ChordCase cases[] = {
        {{Qt::Key_F}, "1", "a"},
        {{Qt::Key_S, Qt::Key_F}, "13", "x"},
        {{Qt::Key_L, Qt::Key_F, Qt::Key_K, Qt::Key_D, Qt::Key_J, Qt::Key_S}, "123456", "all"},
        {{Qt::Key_Space, Qt::Key_F}, "1", "a"},
        {{Qt::Key_Space}, " ", " "},
        {{Qt::Key_Q}, "", ""}, // no dot key: types nothing
    };
    for (const ChordCase& c : cases) {
        SCOPED_TRACE(c.chord);
        for (Qt::Key k : c.keys) k == Qt::Key_Space ? press(k, " ") : pressDot(k);
        EXPECT_EQ(keys.chord, c.chord);
        // Set after the presses, so the first release must replace it even where the chord types
        // nothing.
        host.state.keybuffer = "z";
        // The first release translates the whole chord; the others deliver nothing.
        Qt::Key first = *c.keys.begin();
        first == Qt::Key_Space ? release(first, " ") : releaseDot(first);
        EXPECT_EQ(host.state.keybuffer, c.delivered);
        for (auto it = c.keys.begin() + 1; it != c.keys.end(); ++it) {
            *it == Qt::Key_Space ? release(*it, " ") : releaseDot(*it);
            EXPECT_EQ(host.state.keybuffer, "");
        }
    }
}

// The repeat contains a marked release. Taken for a real one, it would translate the chord while F
// and D are still down.
TEST_F(BrailleKeysTest, AutoRepeatOfAHeldChordChangesNothing) {
    pressDot(Qt::Key_F);
    pressDot(Qt::Key_D);
    autoRepeat(Qt::Key_D, "d");
    EXPECT_EQ(keys.chord, "12");
    releaseDot(Qt::Key_D);
    EXPECT_EQ(host.state.keybuffer, "b");
}

TEST_F(BrailleKeysTest, PrefixesThroughTheHandlers) {
    // For chords whose output is not of interest, such as those that set a prefix.
    auto chord = [this](std::initializer_list<Qt::Key> dots) {
        for (Qt::Key k : dots) pressDot(k);
        for (Qt::Key k : dots) releaseDot(k);
    };
    auto chordFirstRelease = [this](std::initializer_list<Qt::Key> dots) {
        for (Qt::Key k : dots) pressDot(k);
        releaseDot(*dots.begin());
        // Read before the remaining keys come up, because their releases empty the buffer.
        std::string got = host.state.keybuffer;
        for (auto it = dots.begin() + 1; it != dots.end(); ++it) releaseDot(*it);
        return got;
    };
    // #cap applies to one character.
    EXPECT_EQ(chordFirstRelease({Qt::Key_K, Qt::Key_J}), ""); // "45" has no entry
    // J and L are dots 46, the chord of #cap: it types nothing itself and just sets the prefix for
    // the next chord.
    EXPECT_EQ(chordFirstRelease({Qt::Key_J, Qt::Key_L}), "");
    EXPECT_EQ(keys.currentPrefix, "#cap");
    EXPECT_EQ(chordFirstRelease({Qt::Key_F}), "A");
    // The same chord again gives the small letter, as the prefix was used up by the "A".
    EXPECT_EQ(chordFirstRelease({Qt::Key_F}), "a");
    // Another prefix stays in force; a chord without an entry under it types nothing and keeps it.
    chord({Qt::Key_S, Qt::Key_J, Qt::Key_K, Qt::Key_L});
    EXPECT_EQ(keys.currentPrefix, "#num");
    EXPECT_EQ(chordFirstRelease({Qt::Key_F}), "1");
    // Dots 14 type "c" without a prefix, but under #num there must be no falling back to that
    // entry.
    EXPECT_EQ(chordFirstRelease({Qt::Key_F, Qt::Key_J}), "");
    EXPECT_EQ(keys.currentPrefix, "#num");
    EXPECT_EQ(chordFirstRelease({Qt::Key_F, Qt::Key_D}), "2");
    // Enter delivers its code and ends the prefix.
    press(Qt::Key_Return, "\r");
    EXPECT_EQ(host.state.keybuffer, b(0x0D));
    EXPECT_EQ(keys.currentPrefix, "");
    release(Qt::Key_Return, "\r");
    EXPECT_EQ(host.state.keybuffer, b(0x0D));
    // A letter that is no dot key ends the prefix and delivers nothing; so does Space, typing a space.
    chord({Qt::Key_S, Qt::Key_J, Qt::Key_K, Qt::Key_L});
    press(Qt::Key_Q, "q");
    release(Qt::Key_Q, "q");
    EXPECT_EQ(host.state.keybuffer, "");
    EXPECT_EQ(keys.currentPrefix, "");
    chord({Qt::Key_S, Qt::Key_J, Qt::Key_K, Qt::Key_L});
    press(Qt::Key_Space, " ");
    release(Qt::Key_Space, " ");
    EXPECT_EQ(host.state.keybuffer, " ");
    EXPECT_EQ(keys.currentPrefix, "");
}

TEST_F(BrailleKeysTest, MenuItemTonesCheckMarkAndSettings) {
    // The fixture switches the Braille keys on, and the first click here has to be the one that
    // does so.
    keys.brailleKeys = false;
    QAction item;
    item.setCheckable(true);
    // Keeps just the starts of tones, as pairs of wave name and frequency, so stops do not disturb
    // the comparison.
    auto freqs = [&] {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& e : host.recorder().events)
            if (e.kind == snd::WaveEvent::Play) out.push_back({e.name, e.frequency});
        return out;
    };
    using Played = std::vector<std::pair<std::string, int>>;

    input::brailleKeyboardItemClick(keys, item, host.player());
    // Switching on is heard as a rising pair and switching off as a falling one. The recorded
    // frequencies are 64 times the nominal ones, hence 400 * 64 = 25600.
    EXPECT_EQ(freqs(), (Played{{"snd13", 400 * 64}, {"snd13", 600 * 64}}));
    // The item was not triggered through Qt, so the check mark can only come from the handler.
    EXPECT_TRUE(item.isChecked());
    EXPECT_TRUE(keys.brailleKeys);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(host.now, 0) << "the window's signal never waits through the program's host";

    host.recorder().events.clear();
    keys.currentPrefix = "#num";
    input::brailleKeyboardItemClick(keys, item, host.player());
    EXPECT_EQ(freqs(), (Played{{"snd13", 600 * 64}, {"snd13", 400 * 64}}));
    EXPECT_FALSE(item.isChecked());
    EXPECT_FALSE(keys.brailleKeys);
    EXPECT_EQ(saves, 2);
    // Switching the Braille keys off leaves a prefix in force as it was.
    EXPECT_EQ(keys.currentPrefix, "#num");
}

} // namespace
