// sources: src/basic/loader.cpp src/basic/executor.cpp src/runtime/commands.cpp src/runtime/screen.cpp
// sources: src/localization/cp1250.cpp src/localization/string_table.cpp
// seeds: tests/basic/cases examples
// Fuzz target: the program loader on arbitrary bytes; the program refers only to what it has, and then runs
// under a budget of jumps and answers without crashing, hanging or undefined behaviour, its mistakes and all.
#include "basic/executor.h"
#include "basic/loader.h"
#include "runtime/commands.h"
#include "runtime/host.h"
#include "sound/wave_bank.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The run has had its share of answers, or reached a sound: enough for one input.
struct Enough {};

// A host that neither waits nor touches a device. The clock and the seed are fixed, so the same
// input gives the same run, and Enough, thrown from inside a callback, is how the host ends a run
// early.
class FuzzHost : public vkl::Host {
public:
    explicit FuzzHost(vkl::Runtime& runtime) : runtime_(runtime) {}
    void checkInput() override {}
    // Calls 7, 14, 21 and so on put "a" in the key buffer; the others leave it alone, so a program
    // meets both an empty buffer and a key.
    void idle() override {
        if (++polls_ % 7 == 0) runtime_.keybuffer = "a";
    }
    void sleepMs(int) override {}
    void waitForTone(snd::ToneJob&, int) override {}
    void speak(const std::string&) override {}
    std::string inputLine() override {
        // The answers mix lists, text, blanks, quotes and a number too large for a double. The
        // counter goes up before it is used, so the first answer is "YES" and "3,2" comes eighth.
        // Forty answers are five rounds of the eight; the next request throws.
        static const char* const kAnswers[] = {"3,2", "YES", "", " 42 ", "\"a,b\", 1", "1E400", "x", "-7"};
        if (++asked_ > 40) throw Enough{};
        return kAnswers[asked_ % (sizeof kAnswers / sizeof *kAnswers)];
    }
    snd::WaveList& waves() override { throw Enough{}; }
    std::tm localTime() override { return {}; }
    std::uint32_t clockSeed() override { return 1; }
    void screenChanged() override {}

private:
    vkl::Runtime& runtime_;
    unsigned asked_ = 0, polls_ = 0;
};

// Only Enough is caught: any other exception leaves the fuzz target and counts as a failure. The
// host is detached after the catch, so this happens on an early end too, and the runtime, which
// outlives the host, keeps no pointer to it.
void run(const basic::Program& p) {
    vkl::Runtime runtime;
    FuzzHost host(runtime);
    runtime.sethost(&host);
    basic::Executor executor(p, runtime);
    executor.limitJumps(20); // about 20,000 jumps
    try {
        executor.run();
    } catch (const Enough&) {}
    runtime.sethost(nullptr);
}

} // namespace

// Every operand checked here is an index that the executor will rely on, so the whole program is
// examined before run() starts. A broken rule aborts, which the fuzzer reports with the input that
// caused it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    basic::LoadResult r = basic::load(std::string_view(reinterpret_cast<const char*>(data), size));
    const basic::Program& p = r.program;
    // This holds for any input, even an empty one: the code ends with End and has one line entry
    // per instruction.
    if (p.code.empty() || p.code.back().op != basic::Op::End || p.lineOf.size() != p.code.size()) std::abort();
    const auto n = static_cast<std::int32_t>(p.code.size());
    for (const basic::Instr& in : p.code) {
        switch (in.op) {
        case basic::Op::Goto:
        case basic::Op::Gosub:
        case basic::Op::IfFalse:
        case basic::Op::Skip:
        case basic::Op::Run:
            // With 10 instructions, -1 to 9 pass; -1 is the only value allowed that is not a place
            // in the code.
            if (in.a < -1 || in.a >= n) std::abort();
            break;
        case basic::Op::NumConst:
            if (in.a < 0 || static_cast<std::size_t>(in.a) >= p.numbers.size()) std::abort();
            break;
        case basic::Op::AddC:
        case basic::Op::LtC:
            if (in.a < 0 || static_cast<std::size_t>(in.a) >= p.numbers.size()) std::abort();
            break;
        case basic::Op::AddV:
        case basic::Op::LtV:
            if (in.a < 0 || static_cast<std::size_t>(in.a) >= p.numNames.size()) std::abort();
            break;
        case basic::Op::Mod:
        case basic::Op::Pow:
            // A right operand in the instruction: a constant or a variable that exists.
            if (in.b < 0 || in.b > 2) std::abort();
            if (in.b == 1 && (in.a < 0 || static_cast<std::size_t>(in.a) >= p.numbers.size())) std::abort();
            if (in.b == 2 && (in.a < 0 || static_cast<std::size_t>(in.a) >= p.numNames.size())) std::abort();
            break;
        case basic::Op::FnMid3:
        case basic::Op::FnAsc:
            if (in.b == 1 && (in.a < 0 || static_cast<std::size_t>(in.a) >= p.strNames.size())) std::abort();
            break;
        case basic::Op::AppendStr:
            if (in.a < 0 || static_cast<std::size_t>(in.a) >= p.strNames.size()) std::abort();
            break;
        case basic::Op::FnCall:
            if (in.a < 0 || static_cast<std::size_t>(in.a) >= p.fnNames.size()) std::abort();
            break;
        case basic::Op::Def:
        case basic::Op::FnReturn:
            if (in.a < 0 || static_cast<std::size_t>(in.a) >= p.functions.size()) std::abort();
            // The function's end must come after its entry, with both inside the code, so an entry
            // and end of 4 are rejected.
            if (const basic::Function& f = p.functions[static_cast<std::size_t>(in.a)];
                f.entry < 0 || f.entry >= n || f.end <= f.entry || f.end >= n ||
                static_cast<std::size_t>(f.name) >= p.fnNames.size())
                std::abort();
            break;
        case basic::Op::Fail:
            if (in.a < 0 || static_cast<std::size_t>(in.a) >= p.faults.size()) std::abort();
            break;
        case basic::Op::ForPush:
            // A positive b must point just behind a Next: 12 needs a Next at 11. Zero is refused
            // first, as it would make the lookup read before the start of the code.
            if (in.b < -1 || in.b == 0 || in.b >= n ||
                (in.b > 0 && p.code[static_cast<std::size_t>(in.b - 1)].op != basic::Op::Next))
                std::abort();
            break;
        case basic::Op::StrConst:
            if (in.a < 0 || static_cast<std::size_t>(in.a) >= p.texts.size()) std::abort();
            break;
        case basic::Op::OnGoto:
        case basic::Op::OnGosub:
            // The instruction uses b targets from a on, so the sum may equal the table's size: of
            // 3 targets, a = 1 with b = 2 passes and b = 3 does not.
            if (in.a < 0 || static_cast<std::size_t>(in.a + in.b) > p.targets.size()) std::abort();
            break;
        case basic::Op::Restore:
            // Equal to the size is allowed here, unlike in the other tables: it is the position
            // after the last data item.
            if (in.a < -1 || (in.a >= 0 && static_cast<std::size_t>(in.a) > p.data.size())) std::abort();
            break;
        default:
            break;
        }
    }
    for (const basic::Target& t : p.targets)
        if (t.pc < -1 || t.pc >= n) std::abort();
    run(p);
    return 0;
}
