// The language as data: its keywords, and its functions with their argument and result types.
#pragma once

#include "basic/program.h"

#include <string_view>

namespace basic {

// Ties the spelling of each BASIC word to the value the rest of the program works with. Keywords
// map to an enumerator plus a flag for where they may stand, and functions map to an instruction
// plus a signature. Both tables are constant data with no lookup code here, so a new keyword needs
// an enumerator and a row in the keyword table, since the enumerator alone has no spelling.
enum class Keyword : std::uint8_t {
    // Zero, so a value-initialized Keyword means no keyword; it has no row in kKeywords.
    None,
    Rem,
    Let,
    Dim,
    Print,
    Sound,
    Beep,
    Click,
    Goto,
    Gosub,
    Return,
    End,
    Stop,
    If,
    Then,
    For,
    To,
    Step,
    Next,
    On,
    Input,
    Data,
    Read,
    Restore,
    Randomize,
    Mod,
    Not,
    And,
    Or,
    Xor,
    Else,
    While,
    Wend,
    Swap,
    Poke,
    Cls,
    Def,
    Defint,
    Defsng,
    Defdbl,
    Defstr,
    Tron,
    Troff,
    Line,
    // Spelled in kKeywords rather than kFunctions, so it has no Op or argument string of its own
    // here.
    Tab,
    Clear,
    Run,
};

struct KeywordEntry {
    std::string_view name;
    Keyword keyword;
    bool statement; // may begin a statement
};

// Rows are not sorted by length: DEF stands before DEFINT, so a search that takes the first
// matching prefix would cut DEFINT into DEF and INT. Names are upper case, and string_view
// compares case-sensitively.
inline constexpr KeywordEntry kKeywords[] = {
    {"REM", Keyword::Rem, true},       {"LET", Keyword::Let, true},         {"DIM", Keyword::Dim, true},
    {"PRINT", Keyword::Print, true},   {"SOUND", Keyword::Sound, true},     {"BEEP", Keyword::Beep, true},
    {"CLICK", Keyword::Click, true},   {"GOTO", Keyword::Goto, true},       {"GOSUB", Keyword::Gosub, true},
    {"RETURN", Keyword::Return, true}, {"END", Keyword::End, true},         {"STOP", Keyword::Stop, true},
    {"IF", Keyword::If, true},         {"THEN", Keyword::Then, false},      {"FOR", Keyword::For, true},
    {"TO", Keyword::To, false},        {"STEP", Keyword::Step, false},      {"NEXT", Keyword::Next, true},
    {"ON", Keyword::On, true},         {"INPUT", Keyword::Input, true},     {"DATA", Keyword::Data, true},
    {"READ", Keyword::Read, true},     {"RESTORE", Keyword::Restore, true}, {"RANDOMIZE", Keyword::Randomize, true},
    {"MOD", Keyword::Mod, false},      {"NOT", Keyword::Not, false},        {"AND", Keyword::And, false},
    {"OR", Keyword::Or, false},        {"XOR", Keyword::Xor, false},        {"ELSE", Keyword::Else, false},
    {"WHILE", Keyword::While, true},   {"WEND", Keyword::Wend, true},       {"SWAP", Keyword::Swap, true},
    {"POKE", Keyword::Poke, true},     {"CLS", Keyword::Cls, true},         {"DEF", Keyword::Def, true},
    {"DEFINT", Keyword::Defint, true}, {"DEFSNG", Keyword::Defsng, true},   {"DEFDBL", Keyword::Defdbl, true},
    {"DEFSTR", Keyword::Defstr, true}, {"TRON", Keyword::Tron, true},       {"TROFF", Keyword::Troff, true},
    {"LINE", Keyword::Line, true},     {"TAB", Keyword::Tab, false},        {"CLEAR", Keyword::Clear, true},
    {"RUN", Keyword::Run, true},
};

// A function's arguments as a string of types, 'n' a number and 's' a text; a function written without
// parentheses has none. One name may appear twice with different argument counts.
struct FunctionEntry {
    std::string_view name;
    // Overloads carry different instructions, so choosing the row also chooses the Op: MID$ with
    // "sn" gives FnMid2, with "snn" FnMid3.
    Op op;
    // The length is the argument count: "nss" for INSTR means three, a number and then two texts.
    std::string_view args;
    // Not derivable from a trailing $ in the name: SPC yields a text without one.
    bool text; // the result is a text
};

// Name and argument count do not always settle the row: STRING$ takes two arguments in both of its
// rows, and only the second one's type separates FnString ("nn") from FnStringS ("ns"). SPACE$ and
// SPC share one instruction.
inline constexpr FunctionEntry kFunctions[] = {
    {"INKEY$", Op::FnInkey, "", true},    {"TIME$", Op::FnTime, "", true},       {"RND", Op::FnRnd, "n", false},
    {"RND", Op::FnRnd1, "", false},       {"LEFT$", Op::FnLeft, "sn", true},     {"RIGHT$", Op::FnRight, "sn", true},
    {"MID$", Op::FnMid2, "sn", true},     {"MID$", Op::FnMid3, "snn", true},     {"LEN", Op::FnLen, "s", false},
    {"VAL", Op::FnVal, "s", false},       {"STR$", Op::FnStr, "n", true},        {"CHR$", Op::FnChr, "n", true},
    {"ASC", Op::FnAsc, "s", false},       {"INT", Op::FnInt, "n", false},        {"ABS", Op::FnAbs, "n", false},
    {"SGN", Op::FnSgn, "n", false},       {"SQR", Op::FnSqr, "n", false},        {"PEEK", Op::FnPeek, "n", false},
    {"SIN", Op::FnSin, "n", false},       {"COS", Op::FnCos, "n", false},        {"TAN", Op::FnTan, "n", false},
    {"ATN", Op::FnAtn, "n", false},       {"EXP", Op::FnExp, "n", false},        {"LOG", Op::FnLog, "n", false},
    {"FIX", Op::FnFix, "n", false},       {"CINT", Op::FnCint, "n", false},      {"SPACE$", Op::FnSpace, "n", true},
    {"SPC", Op::FnSpace, "n", true},      {"STRING$", Op::FnString, "nn", true}, {"STRING$", Op::FnStringS, "ns", true},
    {"INSTR", Op::FnInstr2, "ss", false}, {"INSTR", Op::FnInstr3, "nss", false}, {"POS", Op::FnPos, "n", false},
    {"UCASE$", Op::FnUcase, "s", true},   {"LCASE$", Op::FnLcase, "s", true},
};

} // namespace basic
