// sources: src/basic/loader.cpp src/localization/cp1250.cpp
// Fuzz target: the program loader on arbitrary bytes; a program that loads refers only to what it has.
#include "basic/loader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    basic::LoadResult r = basic::load(std::string_view(reinterpret_cast<const char*>(data), size));
    const basic::Program& p = r.program;
    if (p.code.empty() || p.code.back().op != basic::Op::End || p.lineOf.size() != p.code.size()) std::abort();
    if (!r.errors.empty()) return 0;
    const auto n = static_cast<std::int32_t>(p.code.size());
    for (const basic::Instr& in : p.code) {
        switch (in.op) {
        case basic::Op::Goto:
        case basic::Op::Gosub:
        case basic::Op::IfFalse:
            if (in.a < -1 || in.a >= n) std::abort();
            break;
        case basic::Op::NumConst:
            if (in.a < 0 || static_cast<std::size_t>(in.a) >= p.numbers.size()) std::abort();
            break;
        case basic::Op::StrConst:
            if (in.a < 0 || static_cast<std::size_t>(in.a) >= p.texts.size()) std::abort();
            break;
        case basic::Op::OnGoto:
        case basic::Op::OnGosub:
            if (in.a < 0 || static_cast<std::size_t>(in.a + in.b) > p.targets.size()) std::abort();
            break;
        case basic::Op::Restore:
            if (in.a < -1 || (in.a >= 0 && static_cast<std::size_t>(in.a) > p.data.size())) std::abort();
            break;
        default:
            break;
        }
    }
    for (const basic::Target& t : p.targets)
        if (t.pc < -1 || t.pc >= n) std::abort();
    return 0;
}
