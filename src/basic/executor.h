// The executor: runs a loaded Program on the runtime. Its whole state is the one object; a new run is a
// new Executor, so every variable starts at 0 or "" and both stacks start empty.
#pragma once

#include "basic/program.h"
#include "runtime/commands.h"

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace basic {

// Numbers the classic way, as STR$ writes them: a blank or a minus sign, then at most seven significant
// digits without a leading zero (" 5", " .5", "-3", " .1" for 1 - 0.9), with an exponent for values too
// large or too small for that (" 1E+20", " 1.5E-09"). PRINT adds a blank after it.
std::string formatnumber(double v);

// The number at the start of a text, as VAL reads it: blanks skipped, a sign, digits with a point and an
// exponent, or "%" or "&H" before hexadecimal digits; the rest is ignored, and a text without a number
// gives 0. `used`, when given, receives how many characters the number took (blanks included). Throws
// nothing; a value too large for a double is infinite.
double numberat(std::string_view text, std::size_t* used = nullptr);

class Executor {
public:
    // Runs on the runtime it is given: its screen, keys, sounds and host.
    Executor(const Program& program, vkl::Runtime& runtime);

    // Seeds the random generator from the clock, runs from the first line until END, STOP or the last
    // line, and returns the run-time error that ended the run early, if one did. Errors of the host that
    // are not the program's (a script of a test running out, say) pass through.
    std::optional<Error> run();
    // Runs on from an instruction with the variables as they stand and without seeding the generator: a
    // line of direct mode, or CONT from continuePoint() after STOP.
    std::optional<Error> resume(std::int32_t pc);
    // Where a run that STOP ended goes on; -1 when it cannot (it did not end at STOP, or Stop broke into the
    // middle of a statement).
    std::int32_t continuePoint() const { return continueAt_; }

    // The run ended at STOP; the line is the error's line of a Break message.
    bool stopped() const { return stopped_; }
    std::int32_t stopLine() const { return stopLine_; }

    // Bounds a run to about this many thousand jumps; past them it ends as if at END (a fuzzer's budget).
    void limitJumps(long thousands) { jumpLimit_ = thousands; }

    // Errors that the runtime raises (a wave missing from the bank, say) pass out of run() instead of
    // ending it as the program's own run-time errors.
    void passRuntimeErrors() { passRuntimeErrors_ = true; }

    // Arrays hold at most this many elements and texts at most this many characters.
    static constexpr std::size_t kMaxElements = 4'000'000;
    static constexpr std::size_t kMaxText = 1'000'000;
    static constexpr std::size_t kMaxGosubs = 10'000;

private:
    struct NumArray {
        int dims = 0; // 0: not created yet
        std::int32_t bound[kMaxDims] = {};
        double top = -1; // the bound of a one-dimensional array, -1 for any other: an index's test in one comparison
        std::vector<double> v;
    };
    struct StrArray {
        int dims = 0;
        std::int32_t bound[kMaxDims] = {};
        double top = -1;
        std::vector<std::string> v;
    };

public:
    // The variables, arrays and TRON of a run by name: what one line of direct mode leaves to the next,
    // whose program gives the same names other slots.
    struct Memory {
        std::map<std::string, double> numbers;
        std::map<std::string, std::string> texts;
        std::map<std::string, NumArray> numArrays;
        std::map<std::string, StrArray> strArrays;
        bool trace = false;
    };
    Memory memory() const;
    // Each variable and array of the program takes the value of the same name in the memory.
    void recall(const Memory& memory);

private:
    // A call of a DEF FN function: where it returns, and the values its parameters hid.
    struct FnFrame {
        std::int32_t resume;
        std::vector<double> nums;
        std::vector<std::string> strs;
    };
    struct Loop {
        std::int32_t counter;
        double limit, step;
        std::int32_t body;
    };
    struct Call {
        std::int32_t resume;
        std::size_t loops; // loops open at the GOSUB; RETURN closes the ones opened since
    };

    template <bool Trace> bool execute(); // false: TRON or TROFF changed the mode; true: the run ended
    void trace(std::int32_t pc);
    void jump(std::int32_t pc, std::int32_t line);
    void gosub(std::int32_t pc, std::int32_t line);
    void pump();
    void clear(); // CLEAR: every variable 0 or "", no array, no open loop or GOSUB
    template <class Array> std::size_t element(Array& a, int n, const double* index);
    template <class Array> void dim(Array& a, int n, const double* bounds);
    void next(std::int32_t counter);
    void forpush(std::int32_t counter, double limit, double step, std::int32_t after);
    const DataItem& read();
    void input(const InputSpec& spec);
    std::string ask(std::int32_t prompt, bool question);
    // Prints and says the line being built, if any; mode 1 keeps it open on the screen.
    void flush(std::uint8_t mode);
    void printitem(const std::string& item);
    void printzone();
    void printtab(double column);
    void printspc(double count);
    void fncall(std::int32_t f, int n, int s);
    void fnreturn(std::int32_t f, int n, int s);

    const Program& p_;
    vkl::Runtime& rt_;
    // The number variables (by slot) and, right after them, the number stack: one block, so that the two
    // busiest places of a run always lie together (apart, a store to one and a load from the other could
    // land 4 KB apart and stall each other, and how fast a loop ran depended on where memory happened to be).
    std::vector<double> nums_;
    std::vector<std::string> strs_;
    std::vector<NumArray> numArrays_;
    std::vector<StrArray> strArrays_;
    std::vector<std::int32_t> defined_; // by function name: the definition that ran last, or -1
    std::vector<std::string> ss_;       // the text stack
    std::vector<Loop> loops_;
    std::vector<Call> calls_;
    std::vector<FnFrame> frames_;
    std::vector<std::string> fields_; // the items of the last INPUT answer
    bool trace_ = false;
    bool stopped_ = false;
    std::int32_t stopLine_ = 0;
    long jumpLimit_ = -1;
    bool passRuntimeErrors_ = false;
    std::size_t data_ = 0;
    std::int32_t pc_ = 0;
    int budget_ = 0; // jumps left before the clock is looked at
    std::chrono::steady_clock::time_point lastPump_;
    const std::atomic<bool>* stop_; // Stop asked for (the runtime's, looked at on every jump)
    Memory carried_;                // what recall() gave, with the names this program lacks; CLEAR empties it
    std::int32_t continueAt_ = -1;  // after STOP, the instruction after it; -1 after a Break or none
    std::vector<double> inverses_;  // by constant: 1 / a whole constant from 1 to 2^31 - 1 (for MOD), else 0
};

} // namespace basic
