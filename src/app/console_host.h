// The runtime's host for a run without a window: printed lines on the standard output, INPUT and INKEY$ on
// the standard input, speech and sound as in the window.
#pragma once

#include "app/console_voice.h"
#include "app/runtime_log.h"
#include "app/terminal.h"
#include "runtime/commands.h"
#include "runtime/host.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace app {

// Library code that uses the wide vector registers and returns without clearing their upper halves (start-up
// routines do) leaves every later scalar floating-point instruction of this thread waiting on those halves:
// the interpreter and the maths library ran two to five times slower. Cleared before the program runs and
// whenever it comes back from library code.
void cleanvectorstate();

// Ends a console run before the program does: thrown out of the host's waits and caught by the console's
// driver. It is no std::exception, so that nothing that handles the program's own errors takes it.
struct RunAbort {
    enum Reason { inputEnded, interrupted } reason;
};

// Every wait of the program blocks in one poll() on the standard input, the terminal's interruption and the
// voice's "said"; no event loop runs on the program's thread. On a terminal every key is read as it comes
// and acts as in the window: it silences speech, ends the wait of a tone and is what INKEY$ gets next. From a
// pipe or a file, INKEY$ takes the next key of the bytes when it finds none. INPUT reads a line (with the
// terminal's own line editing) and shows the answer on the output when the terminal did not echo it there.
// As the runtime's observer it writes each print to the standard output in UTF-8, and keeps the sound log
// of the window. The output is buffered when it is no terminal (by line on a terminal) and written out
// before every wait for input and at the end.
// The voice starts when the program first says something, through the factory (none: the console is quiet).
class ConsoleHost : public vkl::Host, public RuntimeLog {
public:
    ConsoleHost(vkl::Runtime& runtime, Terminal& terminal, std::function<snd::WaveList&()> waves,
                std::function<std::unique_ptr<ConsoleVoice>()> startVoice);
    ~ConsoleHost() override;
    ConsoleHost(const ConsoleHost&) = delete;
    ConsoleHost& operator=(const ConsoleHost&) = delete;

    void checkInput() override;
    // Throws RunAbort when standard input has ended and holds no key.
    void idle() override;
    // The pause of a pause mark: only where something is spoken.
    void sleepMs(int ms) override;
    void waitForTone(snd::ToneJob& job, int ms) override;
    // Says the text unless the console is quiet, and returns when it has been said or a key silenced it.
    void speak(const std::string& text) override;
    // Throws RunAbort when standard input ends before a whole line.
    std::string inputLine() override;
    snd::WaveList& waves() override;
    std::tm localTime() override;
    std::uint32_t clockSeed() override;
    void screenChanged() override;

    void onPrint(const std::string& text, std::uint8_t mode) override;

    // Ends the output's line when a print left it open (before a message on standard error, at the end).
    void endLine();
    // Writes out what the output holds.
    void flush();
    // Whether a voice speaks the program's texts; the first question starts it.
    bool voice();
    // Silences the voice and ends the wait of a tone, as Ctrl+C does (direct mode's Break between lines).
    void interrupted();
    // The voice goes (before the sound device it speaks through).
    void endVoice();

    // How long the rest of an escape sequence may take to arrive after its first byte (milliseconds).
    static constexpr int kSequenceWait = 30;
    // How long a key read that found nothing may block before it returns (milliseconds).
    static constexpr int kIdleWakeUp = 20;
    // A poll that comes later than this after the previous empty one followed other work, not a spin.
    static constexpr int kBusyGap = 2;

private:
    // Blocks until done() holds or the time has passed (-1: no limit), reading a terminal's keys as they come
    // (unless a line is being read) and throwing RunAbort at an interruption. True when done() held.
    bool waitUntil(const std::function<bool()>& done, int timeoutMs);
    void readInput();
    // Keys of the bytes read so far to the key buffer; on a terminal all of them, else at most one. True
    // when one was delivered.
    bool takeKeys(bool all);
    void deliver(const std::string& key);
    // Stops the speech in progress (unless quiet).
    void silence();
    void abortIfInterrupted();
    void write(const std::string& cp1250);

    vkl::Runtime& rt_;
    Terminal& terminal_;
    std::function<snd::WaveList&()> waves_;
    std::function<std::unique_ptr<ConsoleVoice>()> startVoice_;
    std::unique_ptr<ConsoleVoice> voice_;
    bool voiceStarted_ = false;
    int said_[2] = {-1, -1}; // the voice's "said" wakes the wait through this pipe
    bool outputTerminal_;
    bool echoAnswers_;
    bool watchKeys_;           // a terminal's keys are read as they come
    std::string bytes_;        // read from standard input and not yet taken
    bool inputEnded_ = false;  // standard input has ended
    bool readingLine_ = false; // INPUT waits: the bytes are a line, not keys
    std::chrono::steady_clock::time_point lastIdle_{};
};

} // namespace app
