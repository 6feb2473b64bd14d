// The console's host: the standard input read inside the waits, and the prints written as they come.
#include "app/console_host.h"

#include "localization/cp1250.h"
#include "runtime/commands.h"
#include "speech/speech.h"
#include "speech/speech_state.h"

#include <cstdio>
#include <unistd.h>

namespace app {

void cleanvectorstate() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx")) __asm__ volatile("vzeroupper");
#endif
}

ConsoleHost::ConsoleHost(Terminal& terminal, std::function<snd::WaveList&()> waves, std::function<void()> startSpeech,
                         QObject* parent)
    : QtHost(Parts{std::move(waves), {}, {}}, parent), terminal_(terminal), startSpeech_(std::move(startSpeech)),
      // On one terminal the answer typed to INPUT stands on the screen already, echoed as it was typed.
      outputTerminal_(isatty(STDOUT_FILENO)), echoAnswers_(!(terminal.isTerminal() && outputTerminal_)),
      input_(STDIN_FILENO, QSocketNotifier::Read), interrupt_(terminal.interruptFd(), QSocketNotifier::Read) {
    connect(&input_, &QSocketNotifier::activated, this, [this] { readInput(); });
    connect(&interrupt_, &QSocketNotifier::activated, this, [this] { interrupted(); });
    interrupt_.setEnabled(terminal.interruptFd() >= 0);
    // A terminal's keys are read as they come; the bytes of a pipe or a file only when the program asks.
    input_.setEnabled(terminal.isTerminal());
    // A file or a pipe takes the output in large writes; a terminal shows each line as it is printed.
    static char buffer[1 << 16];
    if (outputTerminal_) std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    else std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

void ConsoleHost::processEvents() {
    QtHost::processEvents();
    cleanvectorstate();
    abortIfInterrupted();
}

void ConsoleHost::waitForEvents() {
    QtHost::waitForEvents();
    cleanvectorstate();
    abortIfInterrupted();
}

void ConsoleHost::idle() {
    flush();
    if (terminal_.isTerminal() || !vkl::state().keybuffer.empty()) {
        QtHost::idle();
        cleanvectorstate();
        abortIfInterrupted();
        if (inputEnded_ && vkl::state().keybuffer.empty()) throw RunAbort{RunAbort::inputEnded};
        return;
    }
    if (takeKeys(false)) return;
    // No key will ever come: the program would wait for one for ever.
    if (inputEnded_) throw RunAbort{RunAbort::inputEnded};
    // Nothing read yet: wait for the pipe as the window waits for a key, briefly.
    input_.setEnabled(true);
    QtHost::idle();
    input_.setEnabled(false);
    cleanvectorstate();
    abortIfInterrupted();
    takeKeys(false);
}

void ConsoleHost::waitForTone(snd::ToneJob& job, int ms) {
    // On a terminal a line left open before a tone is on the screen while it sounds.
    if (outputTerminal_) flush();
    QtHost::waitForTone(job, ms);
    cleanvectorstate();
    abortIfInterrupted();
}

void ConsoleHost::sleepMs(int ms) {
    if (!voice()) return;
    flush();
    QtHost::sleepMs(ms);
}

void ConsoleHost::speak(const std::string& text) {
    if (text.empty() || !voice()) return;
    flush();
    speech::speak(text);
    cleanvectorstate();
}

bool ConsoleHost::voice() {
    if (!startSpeech_) return false;
    if (!speechStarted_) {
        speechStarted_ = true;
        startSpeech_();
    }
    const speech::SpeechState& s = speech::state();
    return s.systemVoiceInUse ? s.systemVoice != nullptr : s.voiceAllowed && s.engine != nullptr;
}

void ConsoleHost::flush() { std::fflush(stdout); }

std::string ConsoleHost::inputLine() {
    flush();
    readingLine_ = true;
    if (terminal_.isTerminal()) {
        bytes_.clear(); // the rest of an escape sequence at most: the line is read with the terminal's editing
        terminal_.cooked();
    }
    std::optional<std::string> line;
    try {
        while (!(line = takeline(bytes_, inputEnded_)) && !inputEnded_) {
            input_.setEnabled(true);
            waitForEvents();
        }
    } catch (...) {
        readingLine_ = false;
        terminal_.raw();
        throw;
    }
    readingLine_ = false;
    terminal_.raw();
    input_.setEnabled(terminal_.isTerminal());
    if (!line) throw RunAbort{RunAbort::inputEnded};
    if (echoAnswers_) write(*line + "\n");
    column_ = 0;
    return *line;
}

void ConsoleHost::screenChanged() {
    if (!zonePending_) return;
    zonePending_ = false;
    // The runtime has moved the cursor to the next zone, or to the next line: the output follows it.
    const int target = vkl::state().cursor.getcolumn();
    if (target == 0) {
        endLine();
        return;
    }
    const int at = static_cast<int>(column_ % vkl::kScreenColumns);
    const auto gap = static_cast<std::size_t>((target - at + vkl::kScreenColumns) % vkl::kScreenColumns);
    write(std::string(gap, ' '));
    column_ += gap;
}

void ConsoleHost::onPrint(const std::string& text, std::uint8_t mode) {
    write(text);
    column_ += text.size();
    if (mode == 0) {
        write("\n");
        column_ = 0;
    } else if (mode == 2) {
        zonePending_ = true;
    }
}

void ConsoleHost::endLine() {
    if (column_ == 0) return;
    write("\n");
    column_ = 0;
}

void ConsoleHost::readInput() {
    if (!terminal_.read(bytes_, 0)) {
        inputEnded_ = true;
        input_.setEnabled(false);
    }
    if (readingLine_) {
        // A pipe's bytes wait for the loop that asked; a terminal's are kept coming for the line.
        if (!terminal_.isTerminal()) input_.setEnabled(false);
        return;
    }
    if (terminal_.isTerminal()) takeKeys(true);
}

bool ConsoleHost::takeKeys(bool all) {
    if (bytes_.empty() && !inputEnded_ && !terminal_.isTerminal()) inputEnded_ = !terminal_.read(bytes_, 0);
    bool delivered = false;
    for (;;) {
        std::optional<std::string> key = takekey(bytes_, inputEnded_);
        if (!key && !bytes_.empty()) {
            // The start of an escape sequence: its rest comes at once, or it was the Escape key alone.
            if (!terminal_.read(bytes_, kSequenceWait)) inputEnded_ = true;
            key = takekey(bytes_, true);
        }
        if (!key) return delivered;
        if (key->empty()) continue;
        deliver(*key);
        delivered = true;
        if (!all) return true;
    }
}

void ConsoleHost::deliver(const std::string& key) {
    // As a key pressed in the window: the speech stops first, then the tone, and the key waits for INKEY$.
    silence();
    if (vkl::state().tonewait) vkl::endtonewait();
    vkl::state().keybuffer = key;
}

void ConsoleHost::interrupted() {
    interrupt_.setEnabled(false);
    // The waits end now; the one that notices throws.
    silence();
    if (vkl::state().tonewait) vkl::endtonewait();
}

void ConsoleHost::silence() {
    if (!speechStarted_) return;
    // Called from the event loop, which no exception may cross: an engine that fails to stop is told, and
    // its next text tells again.
    try {
        speech::stopspeech();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

void ConsoleHost::abortIfInterrupted() {
    if (terminal_.interruption() != 0) throw RunAbort{RunAbort::interrupted};
}

void ConsoleHost::write(const std::string& cp1250) {
    const std::string utf8 = loc::fromCp1250(cp1250);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

} // namespace app
