// A loaded program: one instruction stream for the whole source, with the constants, variable slots,
// DATA items and jump tables it refers to. The loader builds it; the executor only reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace basic {

constexpr int kMaxDims = 8; // indices of an array

// Values live on two stacks, one of numbers and one of texts; every expression's type is known when it
// is loaded, so each instruction knows which stack it takes from and gives to.
enum class Op : std::uint8_t {
    // expressions
    NumConst, // a: index into numbers
    NumVar,   // a: number slot
    NumElem,  // a: number array, b: count of indices (popped)
    NumElemV, // a: number array, b: the number slot of its one index, c: a whole number added to it (I - 1)
    StrConst, // a: index into texts
    StrVar,   // a: text slot
    StrElem,  // a: text array, b: count of indices (popped)
    Neg,
    // The operators on two numbers take the right operand from the stack; those with a C after their name take
    // the constant a instead, those with a V the variable a. The rest (MOD, "\", "^", AND, OR, XOR) say it in
    // b: 0 the stack, 1 the constant a, 2 the variable a; MOD and "\" with b not 0 may take their left operand from
    // the variable c - 1 (c not 0) rather than the stack. AddE and SubE take the element of the number array a
    // at the variable b plus c, as NumElemV finds it.
    Add,
    AddC,
    AddV,
    AddE,
    Sub,
    SubC,
    SubV,
    SubE,
    Mul,
    MulC,
    MulV,
    Div,
    DivC,
    DivV,
    Mod,
    IntDiv, // "\": whole division of the operands cut to whole numbers
    Pow,
    Eq,
    EqC,
    EqV,
    Ne,
    NeC,
    NeV,
    Lt,
    LtC,
    LtV,
    Gt,
    GtC,
    GtV,
    Le,
    LeC,
    LeV,
    Ge,
    GeC,
    GeV,
    StrEq,
    StrNe,
    StrLt,
    StrGt,
    StrLe,
    StrGe,
    Not,
    And,
    Or,
    Xor,
    ToInt, // rounds the top number for a whole-number variable (a name ending in "%")
    Concat,
    FnInkey,
    FnRnd,
    FnTime,
    FnLeft,
    FnRight,
    FnMid2, // b 1: the text is the variable a rather than the stack's top (also FnMid3, FnLen, FnAsc)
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
    FnRnd1, // RND without an argument
    FnSin,
    FnCos,
    FnTan,
    FnAtn,
    FnExp,
    FnLog,
    FnFix,
    FnCint,
    FnSpace,
    FnString,  // STRING$(n, code)
    FnStringS, // STRING$(n, text)
    FnInstr2,
    FnInstr3,
    FnPos,
    FnUcase,
    FnLcase,
    FnCall,   // a: user function's name (DEF FN); b: its number arguments + 256 * its text arguments (popped)
              // + 65536 when it gives a text
    FnReturn, // a: definition; the result stays on its stack
    Skip,     // a: target instruction (the end of an IF's THEN part); not a jump of the program
    Def,      // a: definition: from here on its name calls it; on past its body
    // statements
    LetNum,      // a: number slot
    LetStr,      // a: text slot
    AppendStr,   // a: text slot; v$ = v$ + e$ without copying v$
    LetAdd,      // a: number slot; v = v + e with only e on the stack
    LetSub,      // a: number slot; v = v - e with only e on the stack
    LetNumElem,  // a: number array, b: count of indices; the value is above the indices
    LetNumElemV, // a: number array, b: the number slot of its one index
    LetStrElem,  // a: text array, b: count of indices
    DimNum,      // a: number array, b: count of bounds
    DimStr,      // a: text array, b: count of bounds
    PrintNum,    // appends to the line being built
    PrintStr,
    PrintZone, // pads the line being built to the next print zone
    PrintTab,  // TAB(n): pads the line being built to column n (popped)
    PrintSpc,  // SPC(n): n blanks (popped), never a new line before them
    PrintEnd,  // a: print mode
    Sound,     // a: count of tones; wave, duration and the tones were pushed in that order
    Beep,
    Click,
    Goto,    // a: target instruction, or -1 when line b does not exist
    IfFalse, // a: target instruction (the end of the line)
    Gosub,   // a: target or -1, b: line
    Return,
    ForPush, // a: counter slot, b: the instruction after its NEXT or -1; limit and step popped (step on top)
    Next,    // a: counter slot, or -1 for the innermost loop
    OnGoto,  // a: first entry of the jump table, b: count of entries
    OnGosub,
    Input,     // a: entry of inputs; asks until the answer fits the variables
    InputNum,  // a: field of the last answer; pushes it
    InputStr,  // a: field of the last answer; pushes it
    LineInput, // b: prompt text index or -1; pushes the whole line
    Read,      // a: 1 for a text, 0 for a number; pushes the value
    Restore,   // a: DATA item index, or -1 when line b does not exist
    Randomize,
    RandomizeN, // seeds from the popped number
    Stop,
    Cls,
    Poke, // address and value popped (value on top)
    Tron,
    Troff,
    Clear, // every variable 0 or "", no array, no open loop or GOSUB
    Run,   // CLEAR, RESTORE, then on at a: the first line, or line b
    End,
    Fail, // a: entry of faults: a statement that did not load stops the run here
};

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
    Overflow,
    WaveRange, // arg: the wave as the program gave it
    WendWithoutWhile,
    WhileWithoutWend,
    UndefinedFunction, // arg: the function
    BadCharacter,      // arg: the character's code point, U+XXXX
    Failure,           // arg: the runtime's own message (a malformed hexadecimal number given to VAL)
    ForWithoutNext,    // a FOR whose body is to be skipped has no NEXT
};

struct Error {
    ErrorCode code;
    std::int32_t line = 0; // the BASIC line; 0 when the source line has no usable number
    std::int32_t row = 0;  // the line of the file, from 1
    std::string arg;       // Windows-1250
    bool reached = false;  // a mistake found when the program loaded, met as it ran: said the classic way
};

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
