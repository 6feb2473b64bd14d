// The runtime's host for a run without a window: printed lines on the standard output, INPUT and INKEY$ on
// the standard input, speech and sound as in the window.
#pragma once

#include "app/qt_host.h"
#include "app/runtime_log.h"
#include "app/terminal.h"

#include <QSocketNotifier>

#include <cstddef>
#include <functional>
#include <string>

namespace app {

// Library code that uses the wide vector registers and returns without clearing their upper halves (start-up
// routines and Qt's event handling do) leaves every later scalar floating-point instruction of this thread
// waiting on those halves: the interpreter and the maths library ran two to five times slower. Cleared
// before the program runs and whenever it comes back from library code.
void cleanvectorstate();

// Ends a console run before the program does: thrown out of the host's waits and caught by the console's
// driver. It is no std::exception, so that nothing that handles the program's own errors takes it.
struct RunAbort {
    enum Reason { inputEnded, interrupted } reason;
};

// The Qt host's waits, with standard input watched while they block. On a terminal every key is read as it
// comes and acts as in the window: it silences speech, ends the wait of a tone and is what INKEY$ gets next.
// From a pipe or a file, INKEY$ takes the next key of the bytes when it finds none. INPUT reads a line
// (with the terminal's own line editing) and shows the answer on the output when the terminal did not
// echo it there.
// As the runtime's observer it writes each print to the standard output in UTF-8, and keeps the sound log
// of the window. The output is buffered when it is no terminal (by line on a terminal) and written out
// before every wait for input and at the end.
// Speech starts when the program first says something, through startSpeech (none: the console is quiet).
class ConsoleHost : public QtHost, public RuntimeLog {
    Q_OBJECT
public:
    ConsoleHost(Terminal& terminal, std::function<snd::WaveList&()> waves, std::function<void()> startSpeech,
                QObject* parent = nullptr);

    void processEvents() override;
    void waitForEvents() override;
    // Throws RunAbort when standard input has ended and holds no key.
    void idle() override;
    // The pause of a pause mark: only where something is spoken.
    void sleepMs(int ms) override;
    void waitForTone(snd::ToneJob& job, int ms) override;
    // Says the text unless the console is quiet.
    void speak(const std::string& text) override;
    // Throws RunAbort when standard input ends before a whole line.
    std::string inputLine() override;
    void screenChanged() override;

    void onPrint(const std::string& text, std::uint8_t mode) override;

    // Ends the output's line when a print left it open (before a message on standard error, at the end).
    void endLine();
    // Writes out what the output holds.
    void flush();
    // Whether a voice speaks the program's texts; the first question starts speech.
    bool voice();

    // How long the rest of an escape sequence may take to arrive after its first byte (milliseconds).
    static constexpr int kSequenceWait = 30;

private:
    void readInput();
    // Keys of the bytes read so far to the key buffer; on a terminal all of them, else at most one. True
    // when one was delivered.
    bool takeKeys(bool all);
    void deliver(const std::string& key);
    void interrupted();
    // Stops the speech in progress (unless quiet).
    void silence();
    void abortIfInterrupted();
    void write(const std::string& cp1250);

    Terminal& terminal_;
    std::function<void()> startSpeech_;
    bool speechStarted_ = false;
    bool outputTerminal_;
    bool echoAnswers_;
    QSocketNotifier input_;
    QSocketNotifier interrupt_;
    std::string bytes_;        // read from standard input and not yet taken
    bool inputEnded_ = false;  // standard input has ended
    bool readingLine_ = false; // INPUT waits: the bytes are a line, not keys
    std::size_t column_ = 0;   // characters on the output's open line
    bool zonePending_ = false; // a print that moves to the next zone has not reached the screen yet
};

} // namespace app
