// The main window's keyboard: virtual-key codes from Qt key events, the held-key state, the three key
// handlers that deliver key codes and Braille chords to keybuffer, and the Braille keyboard menu command.
#pragma once

#include "input/braille.h"

#include <QObject>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <unordered_map>

class QAction;
class QApplication;
class QKeyEvent;

namespace vkl {
class SoundPlayer;
}

namespace input {

// The virtual-key codes (the Windows numbering) that the handlers compare with.
namespace vk {
constexpr std::uint16_t Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
                        Escape = 0x1B, Space = 0x20, End = 0x23, Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27,
                        Down = 0x28, Delete = 0x2E, F1 = 0x70, F4 = 0x73, F6 = 0x75, F7 = 0x76, F8 = 0x77, Oem2 = 0xBF;
// A key that types a character but has no code of its own in the table (a national letter, say).
constexpr std::uint16_t Unassigned = 0xFF;
} // namespace vk

// The modifier set delivered with a key event.
struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};
Modifiers modifiersOf(Qt::KeyboardModifiers m);

// The virtual-key code of a Qt key (0 for keys with none). Keypad digits and operators have codes of
// their own when the keypad modifier is given.
std::uint16_t virtualKey(int qtKey, Qt::KeyboardModifiers m = Qt::NoModifier);
// The code of a key event. A release gets the code that its press got (the key Qt names can change with
// Shift between the two: "1" pressed, "!" released) when the state's tracker has seen that press.
std::uint16_t virtualKey(const QKeyEvent& e, const InputState& state);
// The Windows-1250 text that the key event types; empty for keys that type nothing (and for Delete,
// whose DEL character a program never reads as a key).
std::string typedText(const QKeyEvent& e);

// --- held keys, tracked from the key events of the whole application into an input state
// Tracks the keys of the whole application into the state it is given, for as long as it lives (its owner
// keeps it no longer than the state; going, it leaves the application's filters). Application event filters
// run before the filters of the receiving widget, so the state is current in every key handler: the key of a
// key-down is held, the key of a release is not. Auto-repeat events change nothing.
class KeyStateTracker : public QObject {
public:
    KeyStateTracker(QApplication& app, InputState& state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InputState& state_;
};

bool isKeyDown(const InputState& state, int vk);
// Sets the state of one key directly (tests, and callers that feed the handlers without Qt events).
void setKeyDown(InputState& state, int vk, bool down);
// Forgets every held key (done as well when the application loses the keyboard).
void releaseAllKeys(InputState& state);

// The text that the layout typed for the key at its latest press (the whole key state applied), empty
// for 0xBF and for keys that type nothing. Valid inside the handlers of that key's events.
std::string keytochar(const InputState& state, int vk);
// The same, from the event of the press itself.
std::string keytochar(const QKeyEvent& e);

// The modifiers that were down at each key's latest press. Dialog keys act at their release with these,
// whatever was let go first: Ctrl released before Right still makes a word move.
class ModifiersAtPress {
public:
    void pressed(const QKeyEvent& e);
    // The modifiers of the key's press (the release's own when its press was not seen); forgets the key.
    Qt::KeyboardModifiers released(const QKeyEvent& e);

private:
    std::unordered_map<std::uint64_t, Qt::KeyboardModifiers> atPress_;
};

// --- Braille steps run by the handlers while brailleKeys is on
// The digits of the held dot keys F D S J K L, ascending ("" when none is held).
std::string heldDots(const InputState& state);
void keydownstep(InputState& state); // empties chord
void chordstep(InputState& state);   // chord from the held dot keys, or " " for Space alone; no dot key ends the prefix
void releasestep(InputState& state); // lastChar := translatechord(chord); chord emptied

// --- the main window's handlers, on the state of the window's session

// Sets the state's hooks (what the handlers call in the window around them).
void setKeyHooks(InputState& state, KeyHooks hooks);

void mainWindowKeyDown(InputState& state, std::uint16_t key, Modifiers shift);
void mainWindowKeyPress(InputState& state, char key);
void mainWindowKeyUp(InputState& state, std::uint16_t key, Modifiers shift);

// The menu command Settings / Braille keyboard. `item` shows the state before the click (see the
// notes of the main window: a checkable QAction toggles itself before `triggered`).
void brailleKeyboardItemClick(InputState& state, QAction& item, vkl::SoundPlayer& sounds);

// Key preview for the main window: install it on the window and on every focusable child (the screen
// memo) so that it sees each key before the child does. It hands each key event once to the three
// handlers (a key that a child ignores travels on to the window: it is not handled twice), never
// consumes an event, and passes auto-repeat presses on (as key-down and character, as a held key
// repeats on every desktop) but drops auto-repeat releases, so a held key delivers its character once, at the real
// release, while control keys and arrow chords repeat.
class MainWindowKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit MainWindowKeyFilter(InputState& state, QObject* parent = nullptr);
    // Exceptions from the handlers never leave the filter: they go here (default: a message box).
    std::function<void(const std::exception&)> onError;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool seenBefore(QObject* watched, const QKeyEvent& e);
    InputState& state_;
    const QKeyEvent* lastEvent_ = nullptr;
    QObject* lastWatched_ = nullptr;
    int lastType_ = 0;
    int lastKey_ = 0;
    quint64 lastTimestamp_ = 0;
};

} // namespace input
