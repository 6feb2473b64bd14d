// A loaded program: one instruction stream for the whole source, with the constants, variable slots,
// DATA items and jump tables it refers to. The loader builds it; the executor only reads it.
#pragma once

#include "runtime/error.h"

#include "basic/instructions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace basic {

constexpr int kMaxDims = 8; // indices of an array

struct Instr {
    Op op;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0; // a third operand, for the few instructions that say so
};

struct DataItem {
    bool number = false; // the item reads as a number
    double value = 0;
    std::string text; // as written (unquoted), Windows-1250
};

// A jump table entry of ON ... GOTO/GOSUB.
struct Target {
    std::int32_t pc = -1; // -1: the line does not exist
    std::int32_t line = 0;
};

// What one INPUT statement asks for.
struct InputSpec {
    std::int32_t prompt = -1; // text index, or -1
    bool question = true;     // "? " follows the prompt
    std::string kinds;        // one letter per variable: 'n' a number, 's' a text
};

// One DEF FN of a function: its body is an expression in the code that ends with FnReturn. A name may be
// defined again further on; the definition that ran last is the one a call uses.
struct Function {
    std::int32_t name = 0;            // entry of fnNames
    std::int32_t entry = -1;          // the body's first instruction
    std::int32_t end = -1;            // the instruction after the body
    std::string kinds;                // the parameters' kinds, 'n' or 's'
    std::vector<std::int32_t> params; // the parameters' variable slots
    int numStack = 0, strStack = 0;   // how deep the body takes each stack
};

// The engine's one error (runtime/error.h): the loader's mistakes and a run's errors alike.
using ErrorCode = vkl::ErrorCode;
using Error = vkl::Error;

struct Program {
    std::vector<Instr> code;
    std::vector<std::int32_t> lineOf; // the BASIC line of each instruction
    std::vector<double> numbers;
    std::vector<std::string> texts; // Windows-1250
    std::vector<DataItem> data;
    std::vector<Target> targets;
    std::vector<InputSpec> inputs;
    std::vector<Function> functions;     // every definition, in the order of the source
    std::vector<std::string> fnNames;    // upper case, "FNA" or "FNA$"
    std::vector<std::uint8_t> lineStart; // 1 where an instruction begins a BASIC line (for TRON)
    std::vector<std::string> numNames, strNames, numArrayNames, strArrayNames; // upper case, by slot
    int numStack = 0;                                                          // the deepest each stack gets
    int strStack = 0;
    std::vector<Error> faults; // what each Fail instruction reports
};

} // namespace basic
