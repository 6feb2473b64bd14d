// The talking input dialog: a line of data typed (or Braille-chorded) into a field that speaks every key.
#pragma once

#include "input/keyboard.h"

#include <QDialog>
#include <QKeyEvent>

#include <cstdint>
#include <deque>
#include <memory>
#include <exception>
#include <functional>
#include <optional>
#include <string>

class QCloseEvent;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace input {

// What the dialog needs from the application around it.
struct InputDialogHooks {
    std::function<void()> showvirtualscreen; // Up or Down without Alt in the field
    std::function<void()> saveram;           // the exit button and Alt+F4 save the memory image first
    std::function<void()> endprocess;        // then end the program (the main window closes); default: exit code 0
};

} // namespace input

#include "runtime/sound_player.h"

class InputDialog : public QDialog {
    Q_OBJECT
public:
    // `keys`: the keyboard's state (Braille mode, table, chord and prefix) that the field types with; it
    // outlives the dialog.
    explicit InputDialog(input::InputState& keys, QWidget* parent = nullptr);

    QLineEdit* lineEdit = nullptr;
    QPushButton* enterButton = nullptr;
    QPushButton* exitProgramButton = nullptr;

    // Errors of the handlers end the handler here (default: a message box); they never reach Qt.
    std::function<void(const std::exception&)> onError;
    // Set by whoever owns the dialog; none for a dialog of its own.
    input::InputDialogHooks hooks;
    // Where the edge clicks and beeps sound (the window's own player); none: silent.
    vkl::SoundPlayer* sounds = nullptr;

    // The handlers, with virtual-key codes; the key-down runs before the field edits or moves the caret,
    // the key release after. KeyPress returns the character the field is to insert (0: none).
    void lineEditKeyDown(std::uint16_t key, bool alt, const std::string& typed);
    char lineEditKeyPress(char key);
    void lineEditKeyUp(std::uint16_t key, bool ctrl);
    void lineEditEnter();
    void enterButtonEnter();
    void exitProgramButtonEnter();
    void exitProgramButtonClick();

    void done(int result) override;

    // Shows the dialog modally with an empty field; returns the typed line (Windows-1250) when it closes
    // with OK, and the empty text on any other close.
    std::string readLine();
    // Direct mode's line editor: the field opens holding `initial` (Windows-1250); the typed line, or
    // nothing when Escape was pressed on an empty field (direct mode is left) or the dialog closed otherwise.
    std::optional<std::string> editLine(const std::string& initial);

    // What the field remembers from one opening to the next.
    std::string brlpending;    // translation of the chord being typed, until spoken or inserted
    std::string savedprefix;   // Braille prefix in force as of the last key release in the field
    bool atedge = false;       // the caret was found at an end of the text by the last move
    bool speakonenter = false; // the field speaks when the focus comes back to it
    bool escapeleaves = false; // Escape on an empty field closes the dialog (direct mode's line editor)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void click() {
        if (sounds) sounds->click(2);
    }
    void beep() {
        if (sounds) sounds->beep();
    }
    void startUp();
    void onClose();
    void buttonEnter(QPushButton* button);
    // What a control says as the focus reaches it, unless a screen reader says it.
    void enterSpeech(std::function<void()> say);
    // Field text and caret as the handlers see them: Windows-1250 bytes and a byte index.
    std::string fieldtext() const;
    int caret() const;
    std::string charat(int position) const;
    std::string wordat(int position) const;
    void saveandend();
    bool guardedKey(QObject* watched, QKeyEvent* event);
    // Keys that came while a field key's handler was still speaking, in their order; see eventFilter.
    bool deferKey(QKeyEvent* event);
    void replayDeferredKey();

    input::InputState& keys_;
    input::ModifiersAtPress modifiersAtPress_;
    int keyDepth_ = 0;
    bool replaying_ = false;
    std::deque<std::unique_ptr<QKeyEvent>> deferredKeys_;
};
