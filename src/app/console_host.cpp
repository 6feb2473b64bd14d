// The console's host: the standard input read inside the waits, and the prints written as they come.
#include "app/console_host.h"

#include "app/local_clock.h"
#include "localization/cp1250.h"
#include "runtime/commands.h"
#include "sound/wave_bank.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace app {

void cleanvectorstate() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx")) __asm__ volatile("vzeroupper");
#endif
}

ConsoleHost::ConsoleHost(vkl::Runtime& runtime, Terminal& terminal, std::function<snd::WaveList&()> waves,
                         std::function<std::unique_ptr<ConsoleVoice>()> startVoice)
    : rt_(runtime), terminal_(terminal), waves_(std::move(waves)), startVoice_(std::move(startVoice)),
      // On one terminal the answer typed to INPUT stands on the screen already, echoed as it was typed.
      outputTerminal_(isatty(STDOUT_FILENO)), echoAnswers_(!(terminal.isTerminal() && outputTerminal_)),
      // A terminal's keys are read as they come; the bytes of a pipe or a file only when the program asks.
      watchKeys_(terminal.isTerminal()) {
    // A file or a pipe takes the output in large writes; a terminal shows each line as it is printed.
    static char buffer[1 << 16];
    if (outputTerminal_) std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    else std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

ConsoleHost::~ConsoleHost() { endVoice(); }

void ConsoleHost::endVoice() {
    voice_.reset();
    for (int& fd : said_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

bool ConsoleHost::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        abortIfInterrupted();
        if (done()) return true;
        int left = -1;
        if (timeoutMs >= 0) {
            const auto rest = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
            if (rest <= 0) return false;
            left = static_cast<int>(rest);
        }
        pollfd fds[3] = {{terminal_.interruptFd(), POLLIN, 0}, {said_[0], POLLIN, 0}, {-1, POLLIN, 0}};
        if (watchKeys_ && !readingLine_ && !inputEnded_) fds[2].fd = STDIN_FILENO;
        const int ready = ::poll(fds, 3, left);
        cleanvectorstate();
        if (ready < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[0].revents & POLLIN) interrupted();
        if (fds[1].revents & POLLIN) {
            char drained[64];
            while (::read(said_[0], drained, sizeof drained) > 0) {}
        }
        if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) readInput();
    }
}

void ConsoleHost::checkInput() {
    // A program that computes for long still hears its keys and Ctrl+C.
    abortIfInterrupted();
    if (watchKeys_ && !inputEnded_) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        if (::poll(&fd, 1, 0) > 0) readInput();
    }
}

void ConsoleHost::idle() {
    flush();
    // Only a program that does nothing but poll needs to be slowed down: when it did other work since the
    // last empty poll (a click of the ticking loop, say), it goes on at once, so that its rhythm stays as written.
    const auto now = std::chrono::steady_clock::now();
    const bool spinning = now - lastIdle_ <= std::chrono::milliseconds(kBusyGap);
    if (watchKeys_ || !rt_.keybuffer.empty()) {
        if (spinning) waitUntil([this] { return !rt_.keybuffer.empty(); }, kIdleWakeUp);
        else checkInput();
        lastIdle_ = std::chrono::steady_clock::now();
        if (inputEnded_ && rt_.keybuffer.empty()) throw RunAbort{RunAbort::inputEnded};
        return;
    }
    lastIdle_ = now;
    if (takeKeys(false)) return;
    // No key will ever come: the program would wait for one for ever.
    if (inputEnded_) throw RunAbort{RunAbort::inputEnded};
    // Nothing read yet: wait for the pipe as the window waits for a key, briefly.
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_.interruptFd(), POLLIN, 0}};
    ::poll(fds, 2, kIdleWakeUp);
    abortIfInterrupted();
    takeKeys(false);
}

void ConsoleHost::waitForTone(snd::ToneJob& job, int) {
    // On a terminal a line left open before a tone is on the screen while it sounds.
    if (outputTerminal_) flush();
    // The job knows its end from the output's own clock; the wait only looks again then. A key (tonewait
    // cleared) ends it at once.
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(job.remaining()).count();
        const int wait = static_cast<int>(std::clamp<long long>(left, 1, 1000));
        if (waitUntil([this, &job] { return !rt_.tonewait || job.done(); }, wait)) return;
    }
}

void ConsoleHost::sleepMs(int ms) {
    if (!voice()) return;
    flush();
    waitUntil([] { return false; }, ms);
}

void ConsoleHost::speak(const std::string& text) {
    if (text.empty() || !voice()) return;
    flush();
    auto said = std::make_shared<std::atomic<bool>>(false);
    const int wake = said_[1];
    voice_->say(text, [said, wake] {
        said->store(true);
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake, &byte, 1);
    });
    try {
        waitUntil([&said] { return said->load(); }, -1);
    } catch (...) {
        silence();
        throw;
    }
}

bool ConsoleHost::voice() {
    if (!startVoice_) return false;
    if (!voiceStarted_) {
        voiceStarted_ = true;
        if (pipe2(said_, O_CLOEXEC | O_NONBLOCK) == 0) voice_ = startVoice_();
        cleanvectorstate();
    }
    return voice_ != nullptr;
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
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_.interruptFd(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
            abortIfInterrupted();
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
                if (!terminal_.read(bytes_, 0)) inputEnded_ = true;
        }
    } catch (...) {
        readingLine_ = false;
        terminal_.raw();
        throw;
    }
    readingLine_ = false;
    terminal_.raw();
    if (!line) throw RunAbort{RunAbort::inputEnded};
    if (echoAnswers_) write(*line + "\n");
    return *line;
}

snd::WaveList& ConsoleHost::waves() { return waves_(); }

std::tm ConsoleHost::localTime() { return localtimenow(); }

std::uint32_t ConsoleHost::clockSeed() { return clockseednow(); }

void ConsoleHost::screenChanged() {}

void ConsoleHost::onPrint(const std::string& text, std::uint8_t mode) {
    write(text);
    if (mode == 0) write("\n");
}

void ConsoleHost::endLine() {
    // The output's line is open while the screen's cursor stands after something printed on it.
    if (rt_.screen.column() == 0) return;
    write("\n");
    rt_.screen.write("", true);
}

void ConsoleHost::readInput() {
    if (!terminal_.read(bytes_, 0)) inputEnded_ = true;
    if (!readingLine_ && terminal_.isTerminal()) takeKeys(true);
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
    if (rt_.tonewait) rt_.endtonewait();
    rt_.putkey(key);
}

void ConsoleHost::interrupted() {
    // The waits end now; the one that notices throws.
    silence();
    if (rt_.tonewait) rt_.endtonewait();
}

void ConsoleHost::silence() {
    if (voice_) voice_->silence();
}

void ConsoleHost::abortIfInterrupted() {
    if (terminal_.interruption() != 0) throw RunAbort{RunAbort::interrupted};
}

void ConsoleHost::write(const std::string& cp1250) {
    const std::string utf8 = loc::fromCp1250(cp1250);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

} // namespace app
