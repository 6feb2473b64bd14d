// A loaded program: one instruction stream for the whole source, with the constants, variable slots,
// DATA items and jump tables it refers to. The loader builds it; the executor only reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace basic {

// Values live on two stacks, one of numbers and one of texts; every expression's type is known when it
// is loaded, so each instruction knows which stack it takes from and gives to.
enum class Op : std::uint8_t {
    // expressions
    NumConst, // a: index into numbers
    NumVar,   // a: number slot
    NumElem,  // a: number array, b: count of indices (popped)
    StrConst, // a: index into texts
    StrVar,   // a: text slot
    StrElem,  // a: text array, b: count of indices (popped)
    Neg,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Pow,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    StrEq,
    StrNe,
    StrLt,
    StrGt,
    StrLe,
    StrGe,
    Not,
    And,
    Or,
    Concat,
    FnInkey,
    FnRnd,
    FnTime,
    FnLeft,
    FnRight,
    FnMid2,
    FnMid3,
    FnLen,
    FnVal,
    FnStr,
    FnChr,
    FnAsc,
    FnInt,
    FnAbs,
    FnSgn,
    FnSqr,
    FnPeek,
    // statements
    LetNum,     // a: number slot
    LetStr,     // a: text slot
    LetNumElem, // a: number array, b: count of indices; the value is above the indices
    LetStrElem, // a: text array, b: count of indices
    DimNum,     // a: number array, b: count of bounds
    DimStr,     // a: text array, b: count of bounds
    PrintNum,   // appends to the line being built
    PrintStr,
    PrintZone, // pads the line being built to the next print zone
    PrintEnd,  // a: print mode
    Sound,     // a: count of tones; wave, duration and the tones were pushed in that order
    Beep,
    Click,
    Goto,    // a: target instruction, or -1 when line b does not exist
    IfFalse, // a: target instruction (the end of the line)
    Gosub,   // a: target or -1, b: line
    Return,
    ForPush, // a: counter slot; limit and step popped (step on top)
    Next,    // a: counter slot, or -1 for the innermost loop
    OnGoto,  // a: first entry of the jump table, b: count of entries
    OnGosub,
    Input,   // a: 1 for a text, 0 for a number; b: prompt text index or -1; pushes the value
    Read,    // a: 1 for a text, 0 for a number; pushes the value
    Restore, // a: DATA item index, or -1 when line b does not exist
    Randomize,
    End,
};

struct Instr {
    Op op;
    std::int32_t a = 0;
    std::int32_t b = 0;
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

struct Program {
    std::vector<Instr> code;
    std::vector<std::int32_t> lineOf; // the BASIC line of each instruction
    std::vector<double> numbers;
    std::vector<std::string> texts; // Windows-1250
    std::vector<DataItem> data;
    std::vector<Target> targets;
    std::vector<std::string> numNames, strNames, numArrayNames, strArrayNames; // upper case, by slot
    int numStack = 0;                                                          // the deepest each stack gets
    int strStack = 0;
};

// Every error the interpreter reports, at loading or at run time.
enum class ErrorCode : std::uint8_t {
    LineNumberExpected,
    LineNumberOrder,
    LineNumberRange,
    Expected,   // arg: what was expected (a keyword or a sign)
    Unexpected, // arg: what was found
    ExpressionExpected,
    VariableExpected,
    UnknownStatement,
    TextForNumber, // a text where a number belongs
    NumberForText, // a number where a text belongs
    QuoteMissing,
    ArgumentCount, // arg: the function
    TooComplex,
    ReturnWithoutGosub,
    NextWithoutFor,
    MissingLine, // arg: the line number
    OutOfData,
    BadIndex,
    DivisionByZero,
    MissingWave, // arg: the wave's name
    BadArgument, // arg: the function
    AlreadyDimensioned,
    TooLarge,
    TooManyGosubs,
    Failure, // arg: the runtime's own message (a malformed hexadecimal number given to VAL)
};

struct Error {
    ErrorCode code;
    std::int32_t line = 0; // the BASIC line; 0 when the source line has no usable number
    std::int32_t row = 0;  // the line of the file, from 1
    std::string arg;       // Windows-1250
};

} // namespace basic
