// The console's line reading for direct mode: GNU Readline on a terminal, the host's lines from a pipe.
#include "app/console_direct.h"

#include "app/console_host.h"
#include "app/program_folder.h"
#include "app/terminal.h"
#include "basic/direct_mode.h"
#include "localization/cp1250.h"
#include "runtime/commands.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <poll.h>
#include <unistd.h>

#include <readline/history.h>
#include <readline/readline.h>

namespace app {

namespace {

// What Readline's hooks, plain functions, need: one session reads at a time.
struct Reading {
    Terminal* terminal = nullptr;
    std::string offered; // UTF-8: put in the line as it opens
};
Reading reading;

int putOffered() {
    if (!reading.offered.empty()) rl_insert_text(reading.offered.c_str());
    return 0;
}

// Readline's key reading, which also watches for Ctrl+C: the signal handlers of the terminal only mark it,
// so Readline's own handlers stay out of the way.
int readKey(FILE*) {
    Terminal& t = *reading.terminal;
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {t.interruptFd(), POLLIN, 0}};
        if (poll(fds, t.interruptFd() >= 0 ? 2 : 1, -1) < 0) {
            if (errno != EINTR) return EOF;
            // Back from Ctrl+Z and fg (or a resized window): the shell has written over the line.
            rl_forced_update_display();
            continue;
        }
        if (fds[1].revents & POLLIN) {
            rl_replace_line("", 0);
            // A hang-up or a termination ends the session (and then the process, by that signal).
            if (t.interruption() != SIGINT) return EOF;
            // Ctrl+C: the line typed so far is dropped; an empty line also ends AUTO.
            t.clearInterruption();
            return '\n';
        }
        unsigned char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1) return c;
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) return EOF;
    }
}

// Readline's terminal settings are the ones to come back to after Ctrl+Z and fg.
void prepareTerminal(int meta) {
    rl_prep_terminal(meta);
    reading.terminal->keepCurrent();
}

void setUpReadline(Terminal& terminal) {
    reading.terminal = &terminal;
    rl_readline_name = "vokala"; // for conditionals in the user's ~/.inputrc
    rl_catch_signals = 0;
    rl_getc_function = readKey;
    rl_startup_hook = putOffered;
    rl_prep_term_function = prepareTerminal;
    rl_instream = stdin;
    // What is typed shows where the user sees it, also while the output goes to a file.
    rl_outstream = isatty(STDOUT_FILENO) ? stdout : stderr;
    using_history();
}

// A line typed on the terminal (Windows-1250), or nothing at the end of the input (Ctrl+D on an empty line).
std::optional<std::string> typedLine(Terminal& terminal, const std::string& offered) {
    reading.offered = loc::fromCp1250(offered);
    terminal.cooked();
    char* got = readline("");
    terminal.raw();
    if (!got) return std::nullopt;
    std::string line(got);
    std::free(got);
    const HIST_ENTRY* last = history_length > 0 ? history_get(history_base + history_length - 1) : nullptr;
    if (!line.empty() && !(last && line == last->line)) add_history(line.c_str());
    return loc::toCp1250(line);
}

} // namespace

int rundirect(vkl::Runtime& runtime, ConsoleHost& host, Terminal& terminal) {
    DiskFolder folder;
    basic::DirectSession session(runtime, folder);
    if (terminal.isTerminal()) setUpReadline(terminal);
    session.prompt();
    while (!session.ended()) {
        const std::string offered = session.offer() == basic::DirectSession::Offer::none ? "" : session.offered();
        std::optional<std::string> line;
        if (terminal.isTerminal()) {
            line = typedLine(terminal, offered);
        } else {
            try {
                line = host.inputLine();
            } catch (const RunAbort& abort) {
                if (abort.reason != RunAbort::inputEnded) throw;
            }
            if (line && session.offer() == basic::DirectSession::Offer::number) line = offered + *line;
        }
        if (!line) break;
        try {
            session.enter(*line);
        } catch (const RunAbort& abort) {
            // Ctrl+C on a terminal stops the program, as Break does; from a pipe it ends the process.
            if (abort.reason != RunAbort::interrupted || !terminal.isTerminal() || terminal.interruption() != SIGINT)
                throw;
            host.endLine();
            terminal.clearInterruption();
            session.interrupted();
        }
    }
    host.endLine();
    return 0;
}

} // namespace app
