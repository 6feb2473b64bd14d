// Direct mode: the program in memory as numbered lines, typed lines that go into it or run at once, and the
// commands that list, run, renumber, load and save it. One logic for every host: the host hands it each
// typed line and offers the next one in its line editor; whatever the session says goes through the runtime
// (printed, and spoken by the host), as a program's prints do.
#pragma once

#include "basic/executor.h"
#include "basic/program.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace basic {

// Where LOAD, SAVE and FILES find files: the interpreter opens none itself, the host's folder does. Names
// are UTF-8, as typed (".bas" already added).
class ProgramFolder {
public:
    virtual ~ProgramFolder() = default;
    // The file's bytes, or nothing when it cannot be read.
    virtual std::optional<std::string> read(const std::string& name) = 0;
    // Puts the bytes in place of the file so that a failure leaves the file that was there whole. Empty
    // when written, else why it was not (UTF-8).
    virtual std::string write(const std::string& name, const std::string& bytes) = 0;
    // The names of the folder's program files, sorted.
    virtual std::vector<std::string> programs() = 0;
};

// The line number a typed line without one runs under; a program that has this line runs its typed lines
// without the program.
constexpr std::int32_t kDirectLine = 99999;

// Rewrites the line numbers that follow GOTO, GOSUB, THEN, ELSE, RESTORE, RUN and the lists of ON ... GOTO
// and ON ... GOSUB in a line's text (after its number) by the table, old number to new. Texts in quotes,
// REM, ' and DATA are left alone, as is every number the table does not hold.
std::string renumbertargets(const std::string& text, const std::map<std::int32_t, std::int32_t>& table);

// A host plugs a session in so: it makes one with its folder, calls prompt() once, then hands enter() each
// line its editor returns, on the thread where programs run (the editor opened with offered() when offer()
// says so), until ended(). Between lines it may ask unsaved() and save() before it closes, and name() for
// its title. A run that the host ends by an exception out of its waits is followed by interrupted(); a run
// that the executor ends as at STOP can go on with CONT.
class DirectSession {
public:
    // Hands LIST's and FILES's lines out one at a time (Windows-1250); false stops the listing.
    using ListLine = std::function<bool(const std::string& line)>;

    // Without a ListLine each line is printed and said, and a key pressed meanwhile stops the listing.
    DirectSession(vkl::Runtime& runtime, ProgramFolder& folder, ListLine list = {});
    ~DirectSession();
    DirectSession(const DirectSession&) = delete;
    DirectSession& operator=(const DirectSession&) = delete;

    // Prints and says "Ok": once at the start; after that enter() gives the prompt when it is due.
    void prompt();
    // Handles one typed line (Windows-1250). A program may run inside: call it where programs run.
    void enter(const std::string& line);
    // A run was ended from outside the program (Ctrl+C, Stop) by an exception through enter(): says so and
    // prompts again.
    void interrupted();

    // What the line editor should hold when it next opens: the next line number during AUTO ("120 "), a
    // line to change after EDIT ("120 PRINT X"), or nothing.
    enum class Offer { none, number, line };
    Offer offer() const { return offer_; }
    const std::string& offered() const { return offered_; }

    // SYSTEM was typed: the host leaves.
    bool ended() const { return ended_; }
    // Lines were typed, deleted, renumbered or loaded since the program was last loaded or saved.
    bool unsaved() const { return unsaved_; }
    // The file the program was last loaded from or saved to, Windows-1250 ("" before either).
    const std::string& name() const { return name_; }
    // The program's lines as LIST gives them, Windows-1250.
    std::vector<std::string> listing() const;

    // LOAD and SAVE as typed, for the menus of a host; false after the message of a failure.
    bool load(const std::string& name);
    bool save(const std::string& name);

private:
    struct Command;
    static const Command kCommands[];

    void handle(const std::string& line);
    void store(std::int32_t number, const std::string& text);
    void changed();
    void say(const std::string& text);
    void sayError(const Error& e);
    void endOpenLine();
    bool listLine(const std::string& line);
    bool range(const std::string& arg, std::int32_t& from, std::int32_t& to);
    std::string source() const;
    const std::vector<Error>& programErrors();
    bool runDirect(const std::string& text);
    void execute(std::unique_ptr<Program> program, std::unique_ptr<Executor> run, std::int32_t pc);
    std::string filename(const std::string& arg, bool current);

    bool run(const std::string& arg);
    bool list(const std::string& arg);
    bool newProgram(const std::string& arg);
    bool loadCommand(const std::string& arg);
    bool saveCommand(const std::string& arg);
    bool deleteLines(const std::string& arg);
    bool renum(const std::string& arg);
    bool autoNumber(const std::string& arg);
    bool edit(const std::string& arg);
    bool cont(const std::string& arg);
    bool files(const std::string& arg);
    bool leave(const std::string& arg);

    vkl::Runtime& rt_;
    ProgramFolder& folder_;
    ListLine list_;
    std::map<std::int32_t, std::string> lines_;       // number to the text after it, Windows-1250
    std::optional<std::vector<Error>> programErrors_; // of the lines alone; unset when they changed
    Executor::Memory memory_;                         // the variables that lines without a number see
    // The run that STOP ended, with its program, for CONT.
    std::unique_ptr<Program> stoppedProgram_;
    std::unique_ptr<Executor> stopped_;
    std::int32_t errorLine_ = 0;                // the line of the last run-time error, for EDIT .
    std::int32_t autoNext_ = 0, autoStep_ = 10; // AUTO's next number (0: AUTO is off) and its step
    Offer offer_ = Offer::none;
    std::string offered_;
    std::string name_;
    bool unsaved_ = false;
    bool ended_ = false;
};

} // namespace basic
