// The terminal's modes, the signal handlers that keep it usable, and the decoding of keys and lines.
#include "app/terminal.h"

#include "localization/cp1250.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

namespace app {

void keepstandardstreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one, as every lower one is open.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) close(opened);
    }
}

// ---------------------------------------------------------------- keys and lines

namespace {

constexpr char kEscape = 0x1B;

std::string code(int c) { return std::string(1, static_cast<char>(c)); }

// The length of a UTF-8 character by its first byte (0: not a first byte).
std::size_t utf8Length(unsigned char c) {
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

// The key of a whole escape sequence: ESC [ params final, or ESC O final.
std::string sequenceKey(std::string_view params, char final) {
    // "17", "1;2": the first number names the key, the second is 1 plus the modifier bits (Shift: bit 0).
    int number[2] = {0, 1};
    std::size_t field = 0;
    for (char c : params) {
        if (c == ';' && field == 0) number[++field] = 0;
        else if (c >= '0' && c <= '9') number[field] = number[field] * 10 + (c - '0');
    }
    const int first = number[0], modifier = std::max(number[1], 1);
    const bool shift = ((modifier - 1) & 1) != 0;
    int arrow = 0;
    switch (final) {
    case 'A':
        arrow = 1;
        break;
    case 'B':
        arrow = 2;
        break;
    case 'D':
        arrow = 4;
        break;
    case 'C':
        arrow = 8;
        break;
    case '~':
        if (first == 17) return code(shift ? 0x19 : 0x08); // F6
        if (first == 18) return code(0x07);                // F7
        if (first == 19) return code(0x0D);                // F8
        return {};
    default:
        return {};
    }
    return code(0x80 + arrow + (shift ? 16 : 0));
}

} // namespace

std::optional<std::string> takekey(std::string& bytes, bool complete) {
    if (bytes.empty()) return std::nullopt;
    const auto first = static_cast<unsigned char>(bytes[0]);
    auto take = [&bytes](std::size_t n, std::string key) {
        bytes.erase(0, n);
        return std::optional<std::string>(std::move(key));
    };
    if (first == kEscape) {
        if (bytes.size() == 1) return complete ? take(1, code(kEscape)) : std::nullopt;
        if (bytes[1] == 'O') {
            if (bytes.size() < 3) return complete ? take(1, code(kEscape)) : std::nullopt;
            return take(3, sequenceKey({}, bytes[2]));
        }
        if (bytes[1] != '[') return take(1, code(kEscape)); // Escape, then a key of its own
        // Parameters and intermediates run up to the final byte (0x40 to 0x7E).
        for (std::size_t i = 2; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c >= 0x40 && c <= 0x7E)
                return take(i + 1, sequenceKey(std::string_view(bytes).substr(2, i - 2), bytes[i]));
            if (c < 0x20 || c > 0x3F) return take(i, {}); // not a sequence after all: dropped up to here
        }
        return complete ? take(bytes.size(), {}) : std::nullopt;
    }
    switch (first) {
    case '\r':
        return take(bytes.size() > 1 && bytes[1] == '\n' ? 2 : 1, code(0x0D));
    case '\n':
        return take(1, code(0x0D));
    case 0x7F:
    case 0x08:
        return take(1, code(0x08));
    default:
        break;
    }
    if (first < 0x20) return take(1, {});
    const std::size_t length = utf8Length(first);
    std::size_t have = 1;
    while (have < length && have < bytes.size() && (static_cast<unsigned char>(bytes[have]) & 0xC0) == 0x80) ++have;
    // Not UTF-8 (a lone byte of another code page): the byte as it is.
    if (length == 0 || (have < length && (have < bytes.size() || complete))) return take(1, code(first));
    if (have < length) return std::nullopt;
    return take(length, loc::toCp1250(std::string_view(bytes).substr(0, length)));
}

std::optional<std::string> takeline(std::string& bytes, bool complete) {
    std::size_t end = bytes.find('\n');
    if (end == std::string::npos) {
        if (!complete || bytes.empty()) return std::nullopt;
        end = bytes.size();
    }
    std::string line = bytes.substr(0, end);
    bytes.erase(0, end < bytes.size() ? end + 1 : end);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return loc::toCp1250(line);
}

// ---------------------------------------------------------------- the terminal

namespace {

// What the signal handlers need; they may touch nothing else. Set while a Terminal exists.
struct SignalState {
    bool terminal = false;
    termios user{};    // the settings the terminal had
    termios current{}; // the settings in force now (raw, or the user's while a line is read)
    int pipe[2] = {-1, -1};
    volatile sig_atomic_t interruption = 0;
};
SignalState handlerState;

constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

void setTerminal(const termios& t) {
    if (handlerState.terminal) tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
}

// From a handler of a stop or a continuation: only while the process group owns the terminal. A shell that
// sees its job stopped (the job's first process, when this one runs inside it) takes the terminal back with
// its own settings, and a write of the settings from the background would stop the process there.
void setTerminalInForeground(const termios& t) {
    if (!handlerState.terminal) return;
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &old);
    if (tcgetpgrp(STDIN_FILENO) == getpgrp()) tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void handle(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

void onEnding(int sig) {
    const int saved = errno;
    if (handlerState.interruption != 0 && sig == SIGINT) {
        // The second Ctrl+C: the run did not end by itself (a wait that does not look), so end it here.
        setTerminal(handlerState.user);
        handle(SIGINT, SIG_DFL);
        raise(SIGINT);
    }
    if (handlerState.interruption == 0) handlerState.interruption = sig;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(handlerState.pipe[1], &byte, 1);
    errno = saved;
}

void onStop(int) {
    const int saved = errno;
    setTerminalInForeground(handlerState.user);
    handle(SIGTSTP, SIG_DFL);
    // Blocked until this handler returns; the process stops then, and SIGCONT makes it raw again.
    raise(SIGTSTP);
    errno = saved;
}

void onContinue(int) {
    const int saved = errno;
    handle(SIGTSTP, onStop);
    setTerminalInForeground(handlerState.current);
    errno = saved;
}

// A signal that the process was started ignoring (a hang-up under nohup, say) stays ignored.
bool ignored(int sig) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    return now.sa_handler == SIG_IGN;
}

} // namespace

Terminal::Terminal() {
    terminal_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &handlerState.user) == 0;
    handlerState.terminal = terminal_;
    handlerState.interruption = 0;
    if (pipe2(handlerState.pipe, O_CLOEXEC | O_NONBLOCK) != 0) handlerState.pipe[0] = handlerState.pipe[1] = -1;
    for (int sig : kEnding)
        if (!ignored(sig)) handle(sig, onEnding);
    if (terminal_) {
        handle(SIGTSTP, onStop);
        handle(SIGCONT, onContinue);
        raw();
    }
}

Terminal::~Terminal() {
    restore();
    for (int sig : kEnding)
        if (!ignored(sig)) handle(sig, SIG_DFL);
    if (terminal_) {
        handle(SIGTSTP, SIG_DFL);
        handle(SIGCONT, SIG_DFL);
    }
    for (int& fd : handlerState.pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void Terminal::raw() {
    if (!terminal_) return;
    termios t = handlerState.user;
    // Keys one by one and unechoed; Ctrl+C and Ctrl+Z keep their signals, and output its line ends.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    handlerState.current = t;
    setTerminal(t);
}

void Terminal::cooked() {
    if (!terminal_) return;
    handlerState.current = handlerState.user;
    setTerminal(handlerState.user);
}

void Terminal::restore() {
    if (!terminal_) return;
    handlerState.current = handlerState.user;
    setTerminal(handlerState.user);
}

int Terminal::interruptFd() const { return handlerState.pipe[0]; }

int Terminal::interruption() const { return handlerState.interruption; }

void Terminal::keepCurrent() {
    if (terminal_) tcgetattr(STDIN_FILENO, &handlerState.current);
}

void Terminal::clearInterruption() {
    char bytes[64];
    while (handlerState.pipe[0] >= 0 && ::read(handlerState.pipe[0], bytes, sizeof bytes) > 0) {}
    handlerState.interruption = 0;
}

void Terminal::endByInterruption() {
    const int sig = handlerState.interruption;
    restore();
    handle(sig, SIG_DFL);
    raise(sig);
    std::_Exit(128 + sig); // not reached: the default action of every interrupting signal ends the process
}

bool Terminal::read(std::string& bytes, int timeoutMs) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&fd, 1, timeoutMs);
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    char buffer[4096];
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    bytes.append(buffer, static_cast<std::size_t>(n));
    return true;
}

} // namespace app
