// Direct mode's logic: lines into the program, typed statements run under a number above every other, and
// the commands of the classic interpreters.
#include "basic/direct_mode.h"

#include "basic/interpreter.h"
#include "basic/loader.h"
#include "localization/cp1250.h"
#include "localization/string_table.h"
#include "runtime/commands.h"
#include "runtime/host.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>

namespace basic {

namespace {

constexpr int kPrompt = 200;
constexpr int kBreak = 201;
constexpr int kCannotContinue = 202;
constexpr int kCannotWrite = 203;
constexpr int kNameExpected = 204;
constexpr int kNoPrograms = 205;
constexpr int kCannotFind = 42;
constexpr int kBreakInLine = 80;
// Typed, loaded, renumbered and automatically numbered lines are all held to the range 1 to this.
constexpr std::int32_t kMaxNumber = 99999;

bool blank(char c) { return c == ' ' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
// The cast keeps isalpha defined for bytes of 0x80 and above, which the accented letters of
// Windows-1250 are.
bool letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The result is a view into the caller's characters and is good only as long as they are.
std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (blank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

std::string fill(std::string text, std::string_view marker, const std::string& value) {
    if (std::size_t at = text.find(marker); at != std::string::npos) text.replace(at, marker.size(), value);
    return text;
}

// The digits at `at` as a number (capped past kMaxNumber); `at` moves past them. -1 without digits.
std::int64_t readNumber(std::string_view s, std::size_t& at) {
    // -1 rather than 0, so that callers can tell a missing number from a typed 0, which they
    // refuse as out of range.
    if (at >= s.size() || !digit(s[at])) return -1;
    std::int64_t n = 0;
    // Digits stop counting once n is past 99999, but `at` still passes them: "1234567" gives
    // 123456. The result is at most 999999, so callers may narrow it to 32 bits, and a number that
    // is too large still compares as too large.
    for (; at < s.size() && digit(s[at]); ++at)
        if (n <= kMaxNumber) n = n * 10 + (s[at] - '0');
    return n;
}

std::string errorText(ErrorCode code, std::string arg = {}) { return describe(Error{code, 0, 0, std::move(arg)}); }

// ---------------------------------------------------------------- RENUM's rewrite of targets

// The words after which a line number may stand; ON's GOTO and GOSUB take a list of them.
struct JumpWord {
    std::string_view word;
    bool list;
};
// GOTO and GOSUB must stay first and second: the "GO TO" and "GO SUB" case below picks them by
// index.
constexpr JumpWord kJumpWords[] = {
    {"GOTO", true}, {"GOSUB", true}, {"THEN", false}, {"ELSE", false}, {"RESTORE", false}, {"RUN", false},
};

bool startsWith(std::string_view word, std::string_view prefix) {
    return word.size() >= prefix.size() && word.substr(0, prefix.size()) == prefix;
}

} // namespace

// One pass copies the text and changes only the numbers that follow a jump word. With 10 -> 100
// and 20 -> 110 in the table, "IF A=10 THEN 20 ELSE 10" becomes "IF A=10 THEN 110 ELSE 100": the
// 10 after "=" follows no such word and stays. A number that the table lacks stays as typed.
std::string renumbertargets(const std::string& text, const std::map<std::int32_t, std::int32_t>& table) {
    std::string out;
    std::size_t i = 0;
    // True where a statement may begin. REM and DATA count as keywords only there, and a following
    // "=" makes a word a variable only there.
    bool statementStart = true;
    // Rewrites the number at i (blanks before it kept), and the further ones of a list.
    auto targets = [&](bool list) {
        for (;;) {
            while (i < text.size() && blank(text[i])) out += text[i++];
            const std::size_t start = i;
            const std::int64_t n = readNumber(text, i);
            // No number here, as in "THEN PRINT": the main loop goes on from this place.
            if (n < 0) return;
            // A number past 99999 comes back capped but still above 99999, so it can never match a
            // line of the table by accident.
            auto it = table.find(static_cast<std::int32_t>(n));
            out += it != table.end() ? std::to_string(it->second) : text.substr(start, i - start);
            std::size_t after = i;
            while (after < text.size() && blank(text[after])) ++after;
            if (!list || after >= text.size() || text[after] != ',') return;
            // Copies the blanks before the comma and the comma itself, so that "10 , 20" keeps its
            // spacing.
            out.append(text, i, after + 1 - i);
            i = after + 1;
        }
    };
    while (i < text.size()) {
        const char c = text[i];
        // A string is copied whole, so "GOTO 10" inside quotes is left alone; one that is not
        // closed runs to the end of the line.
        if (c == '"') {
            const std::size_t close = text.find('"', i + 1);
            const std::size_t end = close == std::string::npos ? text.size() : close + 1;
            out.append(text, i, end - i);
            i = end;
            statementStart = false;
            continue;
        }
        if (c == '\'') return out + text.substr(i);
        if (letter(c)) {
            std::size_t e = i;
            // Upper case serves the comparison only; what goes to the output is the text as typed.
            std::string word;
            while (e < text.size() && (letter(text[e]) || digit(text[e]))) word += upper(text[e++]);
            std::size_t next = e;
            while (next < text.size() && blank(text[next])) ++next;
            // A name that takes a value ("REMARK = 1", "RUN1 = 2") is no keyword.
            const bool assignment = statementStart && next < text.size() && text[next] == '=';
            const bool atStart = statementStart;
            statementStart = false;
            // The test is on the beginning of the word, so a remark run together with its text
            // ("REMGOTO 10") is also left untouched.
            if (atStart && !assignment && startsWith(word, "REM")) return out + text.substr(i);
            if (atStart && !assignment && startsWith(word, "DATA")) {
                // DATA's items run to the next ":" outside quotes.
                bool quoted = false;
                while (e < text.size() && (quoted || text[e] != ':')) quoted ^= text[e++] == '"';
                // The colon that ends the items stays for the main loop, which starts a new
                // statement at it.
                out.append(text, i, e - i);
                i = e;
                continue;
            }
            std::size_t numberAt = std::string::npos;
            const JumpWord* jump = nullptr;
            if (word == "GO") {
                // "GO TO" and "GO SUB" are GOTO and GOSUB.
                std::size_t end = next;
                std::string second;
                while (end < text.size() && letter(text[end])) second += upper(text[end++]);
                if (second == "TO" || second == "SUB") {
                    numberAt = end;
                    jump = &kJumpWords[second == "TO" ? 0 : 1];
                }
            }
            // A keyword may run into its number the classic way ("GOTO100", "THEN80ELSE90").
            for (const JumpWord& j : kJumpWords)
                if (!jump && !assignment && startsWith(word, j.word) &&
                    (word.size() == j.word.size() || digit(word[j.word.size()]))) {
                    // The word must end here or go on with a digit, so the variable GOTOX is no
                    // jump. In "THEN80ELSE90" the whole run is one word; the number is taken from
                    // just after THEN, targets stops behind 80, and the main loop reads "ELSE90"
                    // as the next word.
                    jump = &j;
                    numberAt = i + j.word.size();
                }
            if (!jump) {
                out.append(text, i, e - i);
                i = e;
                continue;
            }
            out.append(text, i, numberAt - i);
            i = numberAt;
            targets(jump->list);
            // After THEN and ELSE a statement may begin.
            statementStart = jump->word == "THEN" || jump->word == "ELSE";
            continue;
        }
        if (c == ':') statementStart = true;
        else if (!blank(c)) statementStart = false;
        out += c;
        ++i;
    }
    return out;
}

// ---------------------------------------------------------------- the session

struct DirectSession::Command {
    std::string_view name;
    bool (DirectSession::*handle)(const std::string& arg); // true: "Ok" follows
};

// The name must equal all the letters at the start of the typed line, in any case. A handler
// returns false when no prompt is to follow: EDIT and AUTO offer a line instead, and SYSTEM ends
// the session.
const DirectSession::Command DirectSession::kCommands[] = {
    {"RUN", &DirectSession::run},          {"LIST", &DirectSession::list},
    {"NEW", &DirectSession::newProgram},   {"LOAD", &DirectSession::loadCommand},
    {"SAVE", &DirectSession::saveCommand}, {"DELETE", &DirectSession::deleteLines},
    {"RENUM", &DirectSession::renum},      {"AUTO", &DirectSession::autoNumber},
    {"EDIT", &DirectSession::edit},        {"CONT", &DirectSession::cont},
    {"FILES", &DirectSession::files},      {"SYSTEM", &DirectSession::leave},
};

DirectSession::DirectSession(vkl::Runtime& runtime, ProgramFolder& folder, ListLine list)
    : rt_(runtime), folder_(folder), list_(std::move(list)) {}

DirectSession::~DirectSession() = default;

void DirectSession::prompt() {
    endOpenLine();
    rt_.printtext(loc::GetString(kPrompt), 0);
}

void DirectSession::say(const std::string& text) {
    endOpenLine();
    rt_.printtext(text, 0);
}

void DirectSession::sayError(const Error& e) {
    // The number of the typed line is one the user never wrote, so such an error is told without
    // being remembered for EDIT.
    if (e.line == kDirectLine) {
        say(describe(e));
        return;
    }
    say(message(e));
    // "EDIT ." opens this line; when several errors are told in a row, the last one with a line
    // number stands.
    if (e.line > 0) errorLine_ = e.line;
}

void DirectSession::endOpenLine() {
    // A print that kept its line open (PRINT X;) is ended before the session speaks.
    if (rt_.screen.column() != 0) rt_.printtext("", 0);
}

void DirectSession::enter(const std::string& typed) {
    try {
        handle(typed);
    } catch (const vkl::Break&) {
        // Stop while the session itself was speaking (a listing, a message): what it did ends there. When the
        // host is closing, the Break goes on to it and nothing more is said.
        rt_.clearstop();
        // The stop just handled is cleared first, so that what is still found here is the closing
        // of the host.
        rt_.checkstop();
        prompt();
    }
}

void DirectSession::handle(const std::string& typed) {
    // An offer holds for one typed line. It is withdrawn before anything else, and the AUTO branch
    // below or a command sets the next one.
    const Offer was = offer_;
    offer_ = Offer::none;
    offered_.clear();
    // The typed line stands on the screen; the typist has heard it already.
    endOpenLine();
    rt_.echo(typed);

    const std::string_view line = trim(typed);
    std::size_t at = 0;
    const std::int64_t number = readNumber(line, at);
    if (was == Offer::number) {
        // AUTO ends at a line left empty or with its number alone.
        if (number < 0 ? line.empty() : trim(line.substr(at)).empty()) {
            autoNext_ = 0;
            prompt();
            return;
        }
    }
    if (line.empty()) return;
    if (number >= 0) {
        // A refused number leaves autoNext_ alone, so AUTO offers the same number again.
        if (number < 1 || number > kMaxNumber) {
            say(errorText(ErrorCode::LineNumberRange));
        } else {
            store(static_cast<std::int32_t>(number), std::string(trim(line.substr(at))));
            if (autoNext_ > 0) {
                // AUTO goes on from the number that was typed, not from the one offered: with step
                // 10, changing an offered 30 into 100 makes the next offer 110. Past 99999 the
                // numbering ends.
                autoNext_ = static_cast<std::int32_t>(number) + autoStep_;
                if (autoNext_ > kMaxNumber) autoNext_ = 0;
            }
        }
        if (autoNext_ > 0) {
            offer_ = Offer::number;
            offered_ = std::to_string(autoNext_) + " ";
        }
        return;
    }
    // A line without a number ends AUTO, whatever it holds.
    autoNext_ = 0;
    // Only letters belong to the command word, so "LIST10" is LIST with the argument "10" and RUN
    // may be followed directly by a quote.
    std::size_t wordEnd = 0;
    while (wordEnd < line.size() && letter(line[wordEnd])) ++wordEnd;
    std::string word;
    for (char c : line.substr(0, wordEnd)) word += upper(c);
    for (const Command& c : kCommands) {
        if (c.name != word) continue;
        if ((this->*c.handle)(std::string(trim(line.substr(wordEnd))))) prompt();
        return;
    }
    runDirect(std::string(line));
    prompt();
}

void DirectSession::interrupted() {
    say(loc::GetString(kBreak));
    prompt();
}

void DirectSession::store(std::int32_t number, const std::string& text) {
    // Even deleting a line that is not there counts as a change and clears the variables.
    changed();
    if (text.empty()) {
        lines_.erase(number);
        return;
    }
    // The line is kept even when the check below finds mistakes in it; they are told, and RUN
    // refuses the program until they are gone.
    lines_[number] = text;
    // A mistake is told as the line goes in rather than when it runs. A line may name lines and functions
    // that are not there yet; those are found when the program runs.
    LoadResult alone = basic::load(std::to_string(number) + " " + loc::fromCp1250(text));
    for (const Error& e : alone.errors) {
        // A WHILE and its WEND may stand on different lines, so a line checked alone can lack its
        // partner without being wrong.
        if (e.code == ErrorCode::MissingLine || e.code == ErrorCode::UndefinedFunction ||
            e.code == ErrorCode::WhileWithoutWend || e.code == ErrorCode::WendWithoutWhile)
            continue;
        say(message(e));
    }
}

// The program is not the one that ran: its variables are gone and it cannot go on, as in the classic
// interpreters.
void DirectSession::changed() {
    unsaved_ = true;
    // The cached mistakes belong to the old text; the next call of programErrors loads the program
    // anew.
    programErrors_.reset();
    memory_ = {};
    // The executor was built on the program kept beside it, so it goes first.
    stopped_.reset();
    stoppedProgram_.reset();
}

std::vector<std::string> DirectSession::listing() const {
    std::vector<std::string> out;
    for (const auto& [number, text] : lines_) out.push_back(std::to_string(number) + " " + text);
    return out;
}

// The lines are held in Windows-1250 and leave here as UTF-8, which both the loader and a saved
// file get.
std::string DirectSession::source() const {
    std::string text;
    for (const std::string& line : listing()) text += line + "\n";
    return loc::fromCp1250(text);
}

// The program is loaded once and the result kept until changed() drops it, so the reference must
// not be held across a change of the program.
const std::vector<Error>& DirectSession::programErrors() {
    if (!programErrors_) programErrors_ = basic::load(source()).errors;
    return *programErrors_;
}

// True when the listing is to go on. A listing function given to the constructor decides this
// itself; the rest serves a session without one.
bool DirectSession::listLine(const std::string& line) {
    if (list_) return list_(line);
    rt_.printtext(line, 0);
    // A key pressed while the line was said ends the listing, and so does Stop; the key is no program's.
    rt_.host().checkInput();
    if (rt_.stoprequested()) {
        rt_.clearstop();
        return false;
    }
    std::string key;
    {
        // The key buffer is read under the runtime's mutex; swapping takes the keys out and leaves
        // the buffer empty in one short step.
        std::lock_guard lock(rt_.meeting->mutex);
        key.swap(rt_.keybuffer);
    }
    return key.empty();
}

// The line without a number runs as the last line of the program, after an END that keeps a program running
// past its own last line from running into it: "99999 END:PRINT A".
bool DirectSession::runDirect(const std::string& text) {
    // A program with mistakes is left out, so that PRINT 2+2 still works while it is being
    // repaired. It is also left out when it has a line of the same number as the typed one.
    const bool withProgram = programErrors().empty() && !lines_.count(kDirectLine);
    std::string program = withProgram ? source() : std::string();
    program += std::to_string(kDirectLine) + " END:" + loc::fromCp1250(text) + "\n";
    LoadResult loaded = basic::load(program);
    if (!loaded.errors.empty()) {
        const bool namesALine = std::any_of(loaded.errors.begin(), loaded.errors.end(),
                                            [](const Error& e) { return e.code == ErrorCode::MissingLine; });
        // A line that goes into a program with mistakes hears of the program's mistakes, as RUN does.
        const std::vector<Error>& shown = namesALine && !programErrors().empty() ? programErrors() : loaded.errors;
        for (const Error& e : shown) sayError(e);
        return false;
    }
    // The program lives on the heap because the executor is built on it and both may outlast this
    // call for CONT; moving the pointer later leaves the program where it is.
    auto owned = std::make_unique<Program>(std::move(loaded.program));
    const auto first = std::find(owned->lineOf.begin(), owned->lineOf.end(), kDirectLine) - owned->lineOf.begin();
    // TRON traces the program's lines, not the typed one.
    owned->lineStart[static_cast<std::size_t>(first)] = 0;
    auto executor = std::make_unique<Executor>(*owned, rt_);
    // Brings back the variables of the last run, so that PRINT A after a program shows what it
    // left, and one typed line sees what an earlier one set.
    executor->recall(memory_);
    // `first` is the END before the typed text, so the run enters one place further on: with END
    // at 5, the typed statement at 6 is where it starts.
    execute(std::move(owned), std::move(executor), static_cast<std::int32_t>(first) + 1);
    return true;
}

// Takes over both objects and lets them go on return, unless the run stopped at a place from which
// CONT can go on. The variables are saved on every way out, an exception included.
void DirectSession::execute(std::unique_ptr<Program> program, std::unique_ptr<Executor> executor, std::int32_t pc) {
    std::optional<Error> error;
    try {
        error = executor->resume(pc);
    } catch (...) {
        // Ended by the host (Ctrl+C): what the program had set is there to look at, as after STOP.
        memory_ = executor->memory();
        throw;
    }
    memory_ = executor->memory();
    if (error) {
        sayError(*error);
    } else if (executor->stopped()) {
        const std::int32_t line = executor->stopLine();
        say(line == kDirectLine ? loc::GetString(kBreak)
                                : fill(loc::GetString(kBreakInLine), "%1", std::to_string(line)));
        // A negative continue point means that there is nothing to go on with; an earlier stopped
        // program, if one is kept, then stays available to CONT.
        if (executor->continuePoint() >= 0) {
            stoppedProgram_ = std::move(program);
            stopped_ = std::move(executor);
        }
    }
}

// "100" gives 100 to 100, "100-" gives 100 to 99999, "-200" gives 1 to 200, and nothing gives
// every line. A dash alone, or anything left over behind the numbers, is told as an error and
// gives false.
bool DirectSession::range(const std::string& arg, std::int32_t& from, std::int32_t& to) {
    from = 1;
    to = kMaxNumber;
    const std::string_view a = trim(arg);
    if (a.empty()) return true;
    std::size_t at = 0;
    const std::int64_t first = readNumber(a, at);
    while (at < a.size() && blank(a[at])) ++at;
    const bool dash = at < a.size() && a[at] == '-';
    if (dash) ++at;
    while (at < a.size() && blank(a[at])) ++at;
    const std::int64_t last = dash ? readNumber(a, at) : first;
    if ((first < 0 && last < 0) || at != a.size()) {
        say(errorText(ErrorCode::LineNumberExpected));
        return false;
    }
    if (first >= 0) from = static_cast<std::int32_t>(first);
    if (last >= 0) to = static_cast<std::int32_t>(last);
    return true;
}

// An empty result means that the user has already been told. The quotes may be missing, as may the
// closing one alone, and whatever follows a closing quote is ignored. `current` lets SAVE fall
// back on the name of the last load or save.
std::string DirectSession::filename(const std::string& arg, bool current) {
    std::string_view a = trim(arg);
    if (!a.empty() && a.front() == '"') {
        a.remove_prefix(1);
        if (std::size_t close = a.find('"'); close != std::string_view::npos) a = a.substr(0, close);
    }
    std::string name(trim(a));
    if (name.empty() && current) name = name_;
    if (name.empty()) {
        say(loc::GetString(kNameExpected));
        return {};
    }
    // A name without an extension is a program's: "quiz" is quiz.bas.
    const std::size_t slash = name.find_last_of('/');
    // Only a dot in the last part of the path counts as an extension: "my.games/quiz" becomes
    // "my.games/quiz.bas".
    if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) name += ".bas";
    return name;
}

// ---------------------------------------------------------------- commands

bool DirectSession::run(const std::string& arg) {
    if (!arg.empty() && arg.front() == '"') {
        if (!load(arg)) return true;
        // The empty argument cannot come back to this branch, so the loaded program runs from its
        // beginning.
        return run({});
    }
    const std::vector<Error>& errors = programErrors();
    // Mistakes are told before anything is reset, so a refused RUN keeps the variables and a
    // stopped program.
    if (!errors.empty()) {
        for (const Error& e : errors) sayError(e);
        return true;
    }
    stopped_.reset();
    stoppedProgram_.reset();
    memory_ = {};
    rt_.randomize(); // as the Start command seeds it
    rt_.runreset();
    // RUN is itself run as a typed statement behind the program, so the interpreter finds the line
    // that "RUN 100" names and reports it when it is missing.
    runDirect("RUN " + arg);
    return true;
}

bool DirectSession::list(const std::string& arg) {
    std::int32_t from = 0, to = 0;
    if (!range(arg, from, to)) return true;
    // A key pressed earlier would otherwise end the listing after its first line.
    rt_.clearkeys();
    for (auto it = lines_.lower_bound(from); it != lines_.end() && it->first <= to; ++it)
        if (!listLine(std::to_string(it->first) + " " + it->second)) break;
    return true;
}

bool DirectSession::newProgram(const std::string&) {
    changed();
    lines_.clear();
    name_.clear();
    errorLine_ = 0;
    // This must follow changed(), which marks the program as unsaved.
    unsaved_ = false;
    return true;
}

bool DirectSession::loadCommand(const std::string& arg) {
    load(arg);
    return true;
}

bool DirectSession::load(const std::string& arg) {
    const std::string name = filename(arg, false);
    if (name.empty()) return false;
    // The file is read before anything is dropped, so a name that cannot be found leaves the
    // program in memory as it was.
    const std::optional<std::string> bytes = folder_.read(loc::fromCp1250(name));
    if (!bytes) {
        say(loc::GetString(kCannotFind) + " " + name);
        return false;
    }
    std::string_view text(*bytes);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // Text that is not valid UTF-8 is taken to be in Windows-1250 already.
    const std::string decoded = loc::isUtf8(text) ? loc::toCp1250(text) : std::string(text);
    changed();
    lines_.clear();
    std::int32_t row = 0;
    for (std::size_t at = 0; at < decoded.size();) {
        std::size_t end = decoded.find_first_of("\r\n", at);
        if (end == std::string::npos) end = decoded.size();
        const std::string_view line = trim(std::string_view(decoded).substr(at, end - at));
        // A carriage return with its line feed is one line end, so the row numbers in messages
        // count each line once. Behind the last line `at` passes the size, which ends the loop.
        at = end + (decoded.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        ++row;
        if (line.empty()) continue;
        std::size_t digits = 0;
        const std::int64_t number = readNumber(line, digits);
        // A line with a missing or impossible number is told by its row in the file and skipped;
        // the others are still loaded.
        if (number < 1 || number > kMaxNumber) {
            say(message(Error{number < 0 ? ErrorCode::LineNumberExpected : ErrorCode::LineNumberRange, 0, row, {}}));
            continue;
        }
        const std::string rest(trim(line.substr(digits)));
        // Of two lines with the same number the later one stays. A number alone is passed over
        // and, unlike in typing, deletes nothing.
        if (!rest.empty()) lines_[static_cast<std::int32_t>(number)] = rest;
    }
    name_ = name;
    unsaved_ = false;
    errorLine_ = 0;
    return true;
}

bool DirectSession::saveCommand(const std::string& arg) {
    save(arg);
    return true;
}

bool DirectSession::save(const std::string& arg) {
    const std::string name = filename(arg, true);
    if (name.empty()) return false;
    const std::string problem = folder_.write(loc::fromCp1250(name), source());
    if (!problem.empty()) {
        say(fill(fill(loc::GetString(kCannotWrite), "%1", name), "%2", loc::toCp1250(problem)));
        return false;
    }
    // The name and the saved mark change only after a successful write, so a failed SAVE leaves
    // the program marked as it was.
    name_ = name;
    unsaved_ = false;
    return true;
}

bool DirectSession::deleteLines(const std::string& arg) {
    // LIST without a range means every line; DELETE asks for one, so that a bare DELETE does not
    // empty the program.
    if (trim(arg).empty()) {
        say(errorText(ErrorCode::LineNumberExpected));
        return true;
    }
    std::int32_t from = 0, to = 0;
    if (!range(arg, from, to)) return true;
    auto first = lines_.lower_bound(from), last = lines_.upper_bound(to);
    if (first == last) {
        // A single line that is missing is told; a range with no lines in it passes in silence.
        if (from == to) say(errorText(ErrorCode::MissingLine, std::to_string(from)));
        return true;
    }
    changed();
    lines_.erase(first, last);
    return true;
}

// RENUM [new][,[old][,step]]: the lines from old on (all by default) become new, new + step, ...; every line
// that names one of them names its new number.
bool DirectSession::renum(const std::string& arg) {
    // The new start, the first old line (-1: the program's first) and the step. A field left empty
    // keeps its default: "RENUM ,,5" numbers the whole program from 10 in steps of 5.
    std::int64_t values[3] = {10, -1, 10};
    std::string_view a = trim(arg);
    std::size_t at = 0;
    for (int k = 0; k < 3; ++k) {
        while (at < a.size() && blank(a[at])) ++at;
        const std::int64_t n = readNumber(a, at);
        if (n >= 0) values[k] = n;
        while (at < a.size() && blank(a[at])) ++at;
        if (at >= a.size()) break;
        if (a[at] != ',' || k == 2) {
            say(errorText(ErrorCode::LineNumberExpected));
            return true;
        }
        ++at;
    }
    const std::int64_t start = values[0], step = values[2];
    const std::int64_t old = values[1] < 0 ? (lines_.empty() ? 0 : lines_.begin()->first) : values[1];
    if (start < 1 || step < 1) {
        say(errorText(ErrorCode::LineNumberRange));
        return true;
    }
    auto moved = lines_.lower_bound(static_cast<std::int32_t>(std::min<std::int64_t>(old, kMaxNumber + 1)));
    const auto count = static_cast<std::int64_t>(std::distance(moved, lines_.end()));
    if (count == 0) return true;
    // Looks at the last new number before anything is changed: three lines from 99980 in steps of
    // 10 would end at 100000 and are refused. In 64 bits the product of count and step cannot
    // overflow.
    if (start + (count - 1) * step > kMaxNumber) {
        say(errorText(ErrorCode::LineNumberRange));
        return true;
    }
    // The lines before old keep their numbers and their place before the renumbered ones.
    if (moved != lines_.begin() && std::prev(moved)->first >= start) {
        say(errorText(ErrorCode::LineNumberOrder));
        return true;
    }
    // The table is complete before any text is rewritten, because a line may jump forward to one
    // that comes later.
    std::map<std::int32_t, std::int32_t> table;
    std::int64_t next = start;
    for (auto it = moved; it != lines_.end(); ++it, next += step) table[it->first] = static_cast<std::int32_t>(next);
    std::map<std::int32_t, std::string> renumbered;
    for (const auto& [number, text] : lines_) {
        auto it = table.find(number);
        // Lines that keep their number are rewritten too, since they may jump to lines that move.
        renumbered[it != table.end() ? it->second : number] = renumbertargets(text, table);
    }
    // "EDIT ." then still opens the line of the last error under its new number.
    if (auto it = table.find(errorLine_); it != table.end()) errorLine_ = it->second;
    changed();
    lines_ = std::move(renumbered);
    return true;
}

bool DirectSession::autoNumber(const std::string& arg) {
    std::int64_t values[2] = {10, 10};
    std::string_view a = trim(arg);
    std::size_t at = 0;
    for (int k = 0; k < 2; ++k) {
        while (at < a.size() && blank(a[at])) ++at;
        const std::int64_t n = readNumber(a, at);
        if (n >= 0) values[k] = n;
        while (at < a.size() && blank(a[at])) ++at;
        if (at >= a.size()) break;
        if (a[at] != ',' || k == 1) {
            say(errorText(ErrorCode::LineNumberExpected));
            return true;
        }
        ++at;
    }
    if (values[0] < 1 || values[0] > kMaxNumber || values[1] < 1) {
        say(errorText(ErrorCode::LineNumberRange));
        return true;
    }
    autoNext_ = static_cast<std::int32_t>(values[0]);
    // The cap keeps the sum of a line number and the step well within 32 bits when handle works
    // out the next offer.
    autoStep_ = static_cast<std::int32_t>(std::min<std::int64_t>(values[1], kMaxNumber));
    offer_ = Offer::number;
    offered_ = std::to_string(autoNext_) + " ";
    return false;
}

bool DirectSession::edit(const std::string& arg) {
    const std::string_view a = trim(arg);
    // 0 when no error has named a line. No line has that number, so "EDIT ." then ends in the
    // message that a line number is expected.
    std::int64_t number = errorLine_;
    if (a != ".") {
        std::size_t at = 0;
        number = readNumber(a, at);
        if (number < 0 || at != a.size()) {
            say(errorText(ErrorCode::LineNumberExpected));
            return true;
        }
    }
    auto it = lines_.find(static_cast<std::int32_t>(number));
    if (it == lines_.end()) {
        say(number > 0 ? errorText(ErrorCode::MissingLine, std::to_string(number))
                       : errorText(ErrorCode::LineNumberExpected));
        return true;
    }
    // The edited text comes back through handle like any numbered line. With its number changed it
    // is stored as a second line, and the original stays.
    offer_ = Offer::line;
    offered_ = std::to_string(it->first) + " " + it->second;
    return false;
}

bool DirectSession::cont(const std::string&) {
    if (!stopped_) {
        say(loc::GetString(kCannotContinue));
        return true;
    }
    // Both are taken out of the session first: a program that runs to its end cannot be continued
    // again, and one that stops again is put back by execute.
    std::unique_ptr<Program> program = std::move(stoppedProgram_);
    std::unique_ptr<Executor> executor = std::move(stopped_);
    // Typed statements since the stop count: after STOP, A=5 and then CONT, the program goes on
    // with A at 5.
    executor->recall(memory_);
    // Read before the call, as the executor is moved away in the same argument list.
    const std::int32_t pc = executor->continuePoint();
    execute(std::move(program), std::move(executor), pc);
    return true;
}

bool DirectSession::files(const std::string&) {
    const std::vector<std::string> names = folder_.programs();
    if (names.empty()) say(loc::GetString(kNoPrograms));
    // As in LIST, only a key pressed from here on may end the list.
    rt_.clearkeys();
    for (const std::string& name : names)
        if (!listLine(loc::toCp1250(name))) break;
    return true;
}

bool DirectSession::leave(const std::string&) {
    // Only marks the end; returning false keeps a last prompt from being said.
    ended_ = true;
    return false;
}

} // namespace basic
