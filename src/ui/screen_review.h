// The virtual screen: a modal, read-only review copy of the text screen that speaks lines, characters and
// words.
#pragma once

#include "braille/line_output.h"
#include "input/keyboard.h"
#include "runtime/commands.h"
#include "runtime/sound_player.h"

#include <QDialog>

#include <exception>
#include <functional>
#include <string>

class QKeyEvent;
class QPlainTextEdit;
class QPushButton;

class ScreenReview : public QDialog {
    Q_OBJECT
public:
    explicit ScreenReview(QWidget* parent = nullptr);

    QPlainTextEdit* reviewText = nullptr;
    QPushButton* closeButton = nullptr;

    // The Braille display that follows the caret's line and column (nullptr: none).
    braille::LineOutput* braille = nullptr;
    // Where its signals and edge clicks sound (the window's own player); none: silent.
    vkl::SoundPlayer* sounds = nullptr;
    // The runtime whose screen it reviews and whose keys it keeps from the program; none: it does not open.
    vkl::Runtime* runtime = nullptr;

    // Errors of the key handlers end the handler here (default: a message box); they never reach Qt.
    std::function<void(const std::exception&)> onError;

    // Replaces the review text and puts the caret at its start.
    void settext(const std::string& cp1250);

    // The memo's key handlers; key-down runs before the memo moves the caret, key-up after.
    // KeyDown returns true when it consumed the key (Escape).
    bool reviewTextKeyDown(QKeyEvent* event);
    void reviewTextKeyUp(QKeyEvent* event);

    // Shows the caret's line on the Braille display, with the cursor cell at the caret.
    void showbraille();

    // Line (from 0) and column (from 1) of the caret.
    int caretline() const;
    int caretcolumn() const;

    // Opens the review of the screen (unless byte 50730 of the memory image is 1) and returns when it has
    // closed. The Braille display, when given, follows the review's caret while it is open.
    // `screen`: the screen as the window shows it (a running program changes the runtime's own on its thread).
    void open(braille::LineOutput* display = nullptr, const std::string* screen = nullptr);

    // Set when a caret move has reached an end of the review text; kept from one opening to the next.
    bool atEdge = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closed by the window manager (Alt+F4 there): the user ends Vokala Basic, as in the main window.
    void closeEvent(QCloseEvent* event) override;

private:
    // The review's signal: two tones together, 100 ms, wave 5, heard at the opening and at every close.
    void signal();
    void startUp();
    // Lines as the memo counts them: the empty line after the last line break is not one.
    int linecount() const;
    // The memo's character at a position as a Windows-1250 byte; the line break reads as carriage return.
    char charat(int position) const;
    void edgerule(bool atend);

    input::ModifiersAtPress modifiersAtPress_;
    bool endedProgram_ = false; // the review was closed by ending Vokala Basic
};
