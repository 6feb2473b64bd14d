// The console's standard input: a terminal in raw mode and its restoring, the signals that end a run, and
// the keys and lines in the bytes read.
#pragma once

#include <optional>
#include <string>

namespace app {

// Opens /dev/null on each of the three standard streams that the process was started without, before
// anything else opens a file: otherwise the first file opened would take its number and be read as the
// standard input, or written to as the output.
void keepstandardstreams();

// Takes the first key off the front of the bytes that a terminal or a pipe delivered, as the window's keys
// reach INKEY$: a typed character in Windows-1250 (from UTF-8), Enter 13 (also a line feed, and a carriage
// return with its line feed as one), Backspace 8, Escape 27, F6 8 (Shift+F6 25), F7 7, F8 13, and the arrows
// 0x81 Up, 0x82 Down, 0x84 Left, 0x88 Right, 16 more with Shift. Bytes that are no such key (Tab, other
// control characters, the sequences of keys the window gives no code) are taken with an empty key.
// Nothing is taken while the bytes may be the start of a longer sequence, unless `complete` says that no
// more bytes are coming now: then a lone Escape is the Escape key.
std::optional<std::string> takekey(std::string& bytes, bool complete);

// Takes the line at the front of the bytes (its carriage return and line feed dropped), converted from UTF-8
// to Windows-1250. Nothing while no line feed has come, unless `complete`: then what is there is the last line.
std::optional<std::string> takeline(std::string& bytes, bool complete);

// Standard input for one console run. A terminal is put in raw mode (keys arrive one by one, unechoed;
// Ctrl+C still interrupts) and gets its settings back when this ends, when the process is stopped with
// Ctrl+Z (raw again when it goes on), and at a second Ctrl+C, which ends the process at once.
// Ctrl+C, a hang-up, a termination request or a closed output only mark the run as interrupted: whoever
// waits sees interruptFd() readable and ends the run. One exists at a time.
class Terminal {
public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool isTerminal() const { return terminal_; }
    // Line editing and echo, as the terminal had them, while INPUT reads a line; raw again afterwards.
    void cooked();
    void raw();
    // The user's settings back, for good.
    void restore();

    // Readable once a signal has interrupted the run.
    int interruptFd() const;
    // The signal that interrupted the run (0: none).
    int interruption() const;
    // The settings in force now (a line editor's own) are the ones a process continued after Ctrl+Z gets back.
    void keepCurrent();
    // Forgets an interruption that has been handled without ending the process (direct mode's Break).
    void clearInterruption();
    // Ends the process by the interrupting signal itself, so that the shell sees how it ended.
    [[noreturn]] void endByInterruption();

    // Appends what standard input holds, waiting up to timeoutMs for something (0: not at all, -1: as long
    // as it takes). False once standard input has ended.
    bool read(std::string& bytes, int timeoutMs);

private:
    bool terminal_ = false;
};

} // namespace app
