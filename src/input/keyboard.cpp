// Virtual-key codes of Qt key events, the held-key tracker, the main window's key handlers and filter.
#include "input/keyboard.h"

#include "speech/speech.h"
#include "input/braille.h"
#include "localization/cp1250.h"
#include "runtime/commands.h"
#include "runtime/sound_player.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

#include <array>
#include <exception>
#include <unordered_map>

namespace input {

namespace {

// The runtime that typed keys go to: the session's.
vkl::Runtime& target(const InputState& state) {
    if (!state.runtime) throw std::logic_error("no runtime takes the keys");
    return *state.runtime;
}

// ---------------------------------------------------------------- the key table

struct KeyCode {
    int qtKey;
    std::uint16_t code;
    std::uint16_t keypadCode; // with the keypad modifier; 0: the same as code
};

constexpr KeyCode kNamedKeys[] = {
    {Qt::Key_Backspace, 0x08, 0},
    {Qt::Key_Tab, 0x09, 0},
    {Qt::Key_Backtab, 0x09, 0},
    {Qt::Key_Clear, 0x0C, 0},
    {Qt::Key_Return, 0x0D, 0},
    {Qt::Key_Enter, 0x0D, 0},
    {Qt::Key_Shift, 0x10, 0},
    {Qt::Key_Control, 0x11, 0},
    {Qt::Key_Alt, 0x12, 0},
    {Qt::Key_AltGr, 0x12, 0},
    {Qt::Key_Pause, 0x13, 0},
    {Qt::Key_CapsLock, 0x14, 0},
    {Qt::Key_Escape, 0x1B, 0},
    {Qt::Key_Space, 0x20, 0},
    {Qt::Key_PageUp, 0x21, 0},
    {Qt::Key_PageDown, 0x22, 0},
    {Qt::Key_End, 0x23, 0},
    {Qt::Key_Home, 0x24, 0},
    {Qt::Key_Left, 0x25, 0},
    {Qt::Key_Up, 0x26, 0},
    {Qt::Key_Right, 0x27, 0},
    {Qt::Key_Down, 0x28, 0},
    {Qt::Key_Print, 0x2C, 0},
    {Qt::Key_Insert, 0x2D, 0},
    {Qt::Key_Delete, 0x2E, 0},
    {Qt::Key_Help, 0x2F, 0},
    {Qt::Key_Meta, 0x5B, 0},
    {Qt::Key_Super_L, 0x5B, 0},
    {Qt::Key_Super_R, 0x5C, 0},
    {Qt::Key_Menu, 0x5D, 0},
    {Qt::Key_NumLock, 0x90, 0},
    {Qt::Key_ScrollLock, 0x91, 0},
    // Shifted symbols of the digit row carry the code of their key (US positions).
    {Qt::Key_ParenRight, 0x30, 0},
    {Qt::Key_Exclam, 0x31, 0},
    {Qt::Key_At, 0x32, 0},
    {Qt::Key_NumberSign, 0x33, 0},
    {Qt::Key_Dollar, 0x34, 0},
    {Qt::Key_Percent, 0x35, 0},
    {Qt::Key_AsciiCircum, 0x36, 0},
    {Qt::Key_Ampersand, 0x37, 0},
    {Qt::Key_Asterisk, 0x38, 0x6A},
    {Qt::Key_ParenLeft, 0x39, 0},
    {Qt::Key_Plus, 0xBB, 0x6B},
    {Qt::Key_Equal, 0xBB, 0},
    {Qt::Key_Minus, 0xBD, 0x6D},
    {Qt::Key_Underscore, 0xBD, 0},
    {Qt::Key_Semicolon, 0xBA, 0},
    {Qt::Key_Colon, 0xBA, 0},
    {Qt::Key_Comma, 0xBC, 0x6C},
    {Qt::Key_Less, 0xBC, 0},
    {Qt::Key_Period, 0xBE, 0x6E},
    {Qt::Key_Greater, 0xBE, 0},
    {Qt::Key_Slash, 0xBF, 0x6F},
    {Qt::Key_Question, 0xBF, 0},
    {Qt::Key_QuoteLeft, 0xC0, 0},
    {Qt::Key_AsciiTilde, 0xC0, 0},
    {Qt::Key_BracketLeft, 0xDB, 0},
    {Qt::Key_BraceLeft, 0xDB, 0},
    {Qt::Key_Backslash, 0xDC, 0},
    {Qt::Key_Bar, 0xDC, 0},
    {Qt::Key_BracketRight, 0xDD, 0},
    {Qt::Key_BraceRight, 0xDD, 0},
    {Qt::Key_Apostrophe, 0xDE, 0},
    {Qt::Key_QuoteDbl, 0xDE, 0},
};

constexpr std::size_t kNamedCount = std::size(kNamedKeys);
constexpr std::size_t kTableSize = kNamedCount + 10 + 26 + 24;

// The one table from Qt keys to virtual-key codes: the named keys, then the digits, letters and F1..F24,
// whose codes run in step with Qt's.
constexpr std::array<KeyCode, kTableSize> makeKeyTable() {
    std::array<KeyCode, kTableSize> t{};
    std::size_t n = 0;
    for (const KeyCode& k : kNamedKeys) t[n++] = k;
    for (int i = 0; i < 10; ++i)
        t[n++] = {Qt::Key_0 + i, static_cast<std::uint16_t>(0x30 + i), static_cast<std::uint16_t>(0x60 + i)};
    for (int i = 0; i < 26; ++i) t[n++] = {Qt::Key_A + i, static_cast<std::uint16_t>(0x41 + i), 0};
    for (int i = 0; i < 24; ++i) t[n++] = {Qt::Key_F1 + i, static_cast<std::uint16_t>(0x70 + i), 0};
    return t;
}

constexpr std::array<KeyCode, kTableSize> kKeyTable = makeKeyTable();

// ---------------------------------------------------------------- held keys

constexpr std::array<std::uint16_t, 6> kDotKeys = {0x46, 0x44, 0x53, 0x4A, 0x4B, 0x4C}; // F D S J K L

} // namespace

// ---------------------------------------------------------------- codes

Modifiers modifiersOf(Qt::KeyboardModifiers m) {
    return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::AltModifier), m.testFlag(Qt::ControlModifier)};
}

std::uint16_t virtualKey(int qtKey, Qt::KeyboardModifiers m) {
    for (const KeyCode& k : kKeyTable)
        if (k.qtKey == qtKey) return m.testFlag(Qt::KeypadModifier) && k.keypadCode ? k.keypadCode : k.code;
    // Letters of other alphabets come as their Unicode code points; Qt's own keys lie above them.
    if (qtKey >= 0x20 && qtKey < Qt::Key_Escape) return vk::Unassigned;
    return 0;
}

std::uint16_t virtualKey(const QKeyEvent& e, const InputState& state) {
    // A release whose press no tracker has seen has the code of its own key.
    if (e.type() == QEvent::KeyRelease && e.nativeScanCode() != 0) {
        auto it = state.held.codeOfScan.find(e.nativeScanCode());
        if (it != state.held.codeOfScan.end()) return it->second;
    }
    return virtualKey(e.key(), e.modifiers());
}

std::string typedText(const QKeyEvent& e) {
    QString text = e.text();
    text.remove(QChar(0x7F));
    return loc::toCp1250(text.toStdString());
}

std::string keytochar(const QKeyEvent& e) {
    if (virtualKey(e.key(), e.modifiers()) == vk::Oem2) return {};
    return typedText(e);
}

std::string keytochar(const InputState& state, int code) {
    if (code == vk::Oem2 || code < 0 || code > 255) return {};
    return state.held.typed[static_cast<std::size_t>(code)];
}

// ---------------------------------------------------------------- held keys

KeyStateTracker::KeyStateTracker(QApplication& app, InputState& state) : QObject(nullptr), state_(state) {
    app.installEventFilter(this);
}

bool KeyStateTracker::eventFilter(QObject*, QEvent* event) {
    HeldKeys& held = state_.held;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A key event that travels from a child to its parents passes here once per step: the
        // updates below are idempotent.
        auto* e = static_cast<QKeyEvent*>(event);
        std::uint16_t code = virtualKey(e->key(), e->modifiers());
        if (e->nativeScanCode() != 0) held.codeOfScan[e->nativeScanCode()] = code;
        if (code < 256) {
            held.typed[code] = keytochar(*e);
            if (!e->isAutoRepeat()) held.down[code] = true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->isAutoRepeat()) break; // X11 releases a held key before each repeat
        std::uint16_t code = virtualKey(*e, state_);
        if (code < 256) held.down[code] = false;
        break;
    }
    case QEvent::ApplicationDeactivate:
        // Releases made in another application never reach us.
        held.down.fill(false);
        break;
    default:
        break;
    }
    return false;
}

bool isKeyDown(const InputState& state, int code) {
    return code >= 0 && code < 256 && state.held.down[static_cast<std::size_t>(code)];
}

void setKeyDown(InputState& state, int code, bool down) {
    if (code >= 0 && code < 256) state.held.down[static_cast<std::size_t>(code)] = down;
}

void releaseAllKeys(InputState& state) { state.held.down.fill(false); }

namespace {
// A physical key by its scan code; without one (synthetic events) by the key Qt names.
std::uint64_t physicalKey(const QKeyEvent& e) {
    if (e.nativeScanCode() != 0) return std::uint64_t{1} << 32 | e.nativeScanCode();
    return static_cast<std::uint32_t>(e.key());
}
} // namespace

void ModifiersAtPress::pressed(const QKeyEvent& e) { atPress_[physicalKey(e)] = e.modifiers(); }

Qt::KeyboardModifiers ModifiersAtPress::released(const QKeyEvent& e) {
    const auto it = atPress_.find(physicalKey(e));
    if (it == atPress_.end()) return e.modifiers();
    const Qt::KeyboardModifiers m = it->second;
    atPress_.erase(it);
    return m;
}

// ---------------------------------------------------------------- Braille steps

std::string heldDots(const InputState& state) {
    std::string dots;
    for (std::size_t i = 0; i < kDotKeys.size(); ++i)
        if (isKeyDown(state, kDotKeys[i])) dots += static_cast<char>('1' + i);
    return dots;
}

void keydownstep(InputState& state) { state.chord.clear(); }

void chordstep(InputState& state) {
    state.chord = heldDots(state);
    if (!state.chord.empty()) return;
    if (isKeyDown(state, vk::Space)) state.chord.assign(1, ' ');
    state.currentPrefix.clear();
}

void releasestep(InputState& state) {
    state.lastChar = translatechord(state, state.chord);
    state.chord.clear();
}

// ---------------------------------------------------------------- handlers

void setKeyHooks(InputState& state, KeyHooks h) { state.keyHooks = std::move(h); }

namespace {

// 0x80 plus 1, 2, 4, 8 for Up, Down, Left, Right held; the key of the event counts as held.
int arrowChord(const InputState& state, std::uint16_t key) {
    int code = 0;
    auto held = [&state, key](std::uint16_t k) { return key == k || isKeyDown(state, k); };
    if (held(vk::Up)) code |= 1;
    if (held(vk::Down)) code |= 2;
    if (held(vk::Left)) code |= 4;
    if (held(vk::Right)) code |= 8;
    return code;
}

std::string byte(int code) { return std::string(1, static_cast<char>(code)); }

// The key-down's effect on keybuffer, the virtual screen and Alt+F4.
void storekey(InputState& state, std::uint16_t key, Modifiers shift);

} // namespace

void mainWindowKeyDown(InputState& state, std::uint16_t key, Modifiers shift) {
    if (state.brailleKeys) keydownstep(state);
    // A speech engine that fails to stop must not cost the key: it is stored first, the error told after.
    std::exception_ptr stopError;
    try {
        speech::stopspeech();
    } catch (...) {
        stopError = std::current_exception();
    }
    // A modifier alone leaves a waited tone sounding: it is the start of a shortcut (Ctrl+Break stops the
    // program inside the tone, Alt+P opens a menu), not a key for the program.
    if (key != vk::Shift && key != vk::Control && key != vk::Menu) target(state).endtonewait();
    storekey(state, key, shift);
    if (stopError) std::rethrow_exception(stopError);
}

namespace {

void storekey(InputState& state, std::uint16_t key, Modifiers shift) {
    switch (key) {
    case vk::Back:
    case vk::F6:
        target(state).putkey(byte(shift.shift ? 0x19 : 0x08));
        break;
    case vk::Return:
    case vk::F8:
        target(state).putkey(byte(0x0D));
        break;
    case vk::F7:
        target(state).putkey(byte(0x07));
        break;
    case vk::Escape:
        target(state).putkey(byte(0x1B));
        break;
    case vk::Shift:
    case vk::Control:
    case vk::Menu:
        target(state).clearkeys();
        break;
    case vk::Left:
    case vk::Up:
    case vk::Right:
    case vk::Down: {
        int arrows = arrowChord(state, key);
        bool space = isKeyDown(state, vk::Space);
        int code = 0x80 + arrows;
        if (shift.shift) code += 16;
        if (space) code += 32;
        target(state).putkey(byte(code));
        // The virtual screen empties keybuffer when it opens, so the arrow reaches the program only
        // when the screen declines.
        const KeyHooks& hooks = state.keyHooks;
        if ((arrows == 1 || arrows == 2) && !shift.shift && !space && state.programStarted && hooks.showvirtualscreen)
            hooks.showvirtualscreen();
        break;
    }
    case vk::F4:
        if (shift.alt && state.keyHooks.saveAndExit) state.keyHooks.saveAndExit();
        break;
    default:
        break;
    }
}

} // namespace

void mainWindowKeyPress(InputState& state, char key) {
    state.lastChar = std::string(1, key);
    if (state.brailleKeys) chordstep(state);
}

void mainWindowKeyUp(InputState& state, std::uint16_t key, Modifiers) {
    // Fast typists and key-injection tools let go of Shift before the key it shifted: the character
    // typed at the press must survive until its own key's release.
    if (key == vk::Shift || key == vk::Control || key == vk::Menu) return;
    if (state.brailleKeys) releasestep(state);
    // Control keys below 32 keep their key-down code; every other release delivers the typed text.
    if (key >= 0x20) target(state).putkey(state.lastChar);
    state.lastChar.clear();
}

void brailleKeyboardItemClick(InputState& state, QAction& item, vkl::SoundPlayer& sounds) {
    if (item.isChecked()) {
        item.setChecked(false);
        sounds.tones({600}, 50, 3);
        sounds.tones({400}, 50, 3);
    } else {
        sounds.tones({400}, 50, 3);
        sounds.tones({600}, 50, 3);
        item.setChecked(true);
    }
    state.brailleKeys = item.isChecked();
    if (state.keyHooks.savesettings) state.keyHooks.savesettings();
}

// ---------------------------------------------------------------- key preview filter

MainWindowKeyFilter::MainWindowKeyFilter(InputState& state, QObject* parent) : QObject(parent), state_(state) {}

bool MainWindowKeyFilter::seenBefore(QObject* watched, const QKeyEvent& e) {
    // An event that a child ignores is passed, the same object, to its parent: it arrives here again
    // while it is still alive, so its address, type, key and time identify it.
    bool again = &e == lastEvent_ && watched != lastWatched_ && e.type() == lastType_ && e.key() == lastKey_ &&
                 e.timestamp() == lastTimestamp_;
    auto* child = qobject_cast<QWidget*>(lastWatched_);
    auto* parent = qobject_cast<QWidget*>(watched);
    again = again && child && parent && parent->isAncestorOf(child);
    lastEvent_ = &e;
    lastWatched_ = watched;
    lastType_ = e.type();
    lastKey_ = e.key();
    lastTimestamp_ = e.timestamp();
    return again;
}

bool MainWindowKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto& e = *static_cast<QKeyEvent*>(event);
    if (seenBefore(watched, e)) return false;
    try {
        std::uint16_t code = virtualKey(e, state_);
        Modifiers mods = modifiersOf(e.modifiers());
        if (event->type() == QEvent::KeyPress) {
            // The key-down stores its key before it raises; the typed character must follow all the same.
            std::exception_ptr downError;
            try {
                mainWindowKeyDown(state_, code, mods);
            } catch (...) {
                downError = std::current_exception();
            }
            // Alt with a key is a menu key and types nothing; AltGr types.
            if (!(mods.alt && !mods.ctrl))
                for (char c : typedText(e)) mainWindowKeyPress(state_, c);
            if (downError) std::rethrow_exception(downError);
        } else if (!e.isAutoRepeat()) {
            mainWindowKeyUp(state_, code, mods);
        }
    } catch (const std::exception& ex) {
        if (onError) onError(ex);
        else QMessageBox::critical(qobject_cast<QWidget*>(watched), QString(), QString::fromUtf8(ex.what()));
    }
    return false;
}

} // namespace input
