// The executor: runs a loaded Program on the runtime. Its whole state is the one object; a new run is a
// new Executor, so every variable starts at 0 or "" and both stacks start empty.
#pragma once

#include "basic/program.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace basic {

// Numbers as PRINT and STR$ write them: the shortest form that reads back as the same double, with an
// exponent only for very large or very small values (5, 0.5, -3, 1E+20).
std::string formatnumber(double v);

class Executor {
public:
    explicit Executor(const Program& program);

    // Seeds the random generator from the clock, runs from the first line until END, STOP or the last
    // line, and returns the run-time error that ended the run early, if one did. Errors of the host that
    // are not the program's (a script of a test running out, say) pass through.
    std::optional<Error> run();

    // Arrays hold at most this many elements and texts at most this many characters.
    static constexpr std::size_t kMaxElements = 4'000'000;
    static constexpr std::size_t kMaxText = 1'000'000;
    static constexpr std::size_t kMaxGosubs = 10'000;

private:
    struct NumArray {
        int dims = 0; // 0: not created yet
        std::int32_t bound[2] = {0, 0};
        std::vector<double> v;
    };
    struct StrArray {
        int dims = 0;
        std::int32_t bound[2] = {0, 0};
        std::vector<std::string> v;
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

    void execute();
    void jump(std::int32_t pc, std::int32_t line);
    void gosub(std::int32_t pc, std::int32_t line);
    void pump();
    template <class Array> std::size_t element(Array& a, int n, const double* index);
    template <class Array> void dim(Array& a, int n, const double* bounds);
    void next(std::int32_t counter);
    void forpush(std::int32_t counter, double limit, double step);
    const DataItem& read();
    std::string input(std::int32_t prompt);

    const Program& p_;
    std::vector<double> nums_;
    std::vector<std::string> strs_;
    std::vector<NumArray> numArrays_;
    std::vector<StrArray> strArrays_;
    std::vector<double> ns_;      // the number stack
    std::vector<std::string> ss_; // the text stack
    std::vector<Loop> loops_;
    std::vector<Call> calls_;
    std::size_t data_ = 0;
    std::string line_; // the PRINT line being built
    std::int32_t pc_ = 0;
    int budget_ = 0; // jumps left before the clock is looked at
    std::chrono::steady_clock::time_point lastPump_;
};

} // namespace basic
