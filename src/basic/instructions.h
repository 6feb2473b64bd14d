// Every instruction of the interpreter, listed once. The enum Op, the stack effects the loader sums, the names
// and the executor's table of handlers are all made from this list: a new instruction is one line here and its
// handler in executor.cpp, and the build stops while either is missing.
#pragma once

#include <cstddef>
#include <cstdint>

// X(NAME, EFFECT) for every instruction, in the order of Op. EFFECT is how it changes the two stacks: numbers
// popped, numbers pushed, texts popped, texts pushed; or kFromOperands when its operands decide that (the
// loader's operandEffect() says how). After it, what the operands a, b and c hold.
//
// Values live on two stacks, one of numbers and one of texts; every expression's type is known when it is
// loaded, so each instruction knows which stack it takes from and gives to.
#define VKL_INSTRUCTIONS(X)                                                                                            \
    /* expressions */                                                                                                  \
    X(NumConst, 0, 1, 0, 0)   /* a: index into numbers */                                                              \
    X(NumVar, 0, 1, 0, 0)     /* a: number slot */                                                                     \
    X(NumElem, kFromOperands) /* a: number array, b: count of indices (popped) */                                      \
    /* a: number array, b: the number slot of its one index, c: a whole number added to it (I - 1) */                  \
    X(NumElemV, 0, 1, 0, 0)                                                                                            \
    X(StrConst, 0, 0, 0, 1)   /* a: index into texts */                                                                \
    X(StrVar, 0, 0, 0, 1)     /* a: text slot */                                                                       \
    X(StrElem, kFromOperands) /* a: text array, b: count of indices (popped) */                                        \
    X(Neg, 1, 1, 0, 0)                                                                                                 \
    /* The operators on two numbers take the right operand from the stack; those with a C after their name take        \
       the constant a instead, those with a V the variable a. The rest (MOD, "\", "^", AND, OR, XOR) say it in         \
       b: 0 the stack, 1 the constant a, 2 the variable a; MOD and "\" with b not 0 may take their left operand        \
       from the variable c - 1 (c not 0) rather than the stack. AddE and SubE take the element of the number           \
       array a at the variable b plus c, as NumElemV finds it. */                                                      \
    X(Add, 2, 1, 0, 0)                                                                                                 \
    X(AddC, 1, 1, 0, 0)                                                                                                \
    X(AddV, 1, 1, 0, 0)                                                                                                \
    X(AddE, 1, 1, 0, 0)                                                                                                \
    X(Sub, 2, 1, 0, 0)                                                                                                 \
    X(SubC, 1, 1, 0, 0)                                                                                                \
    X(SubV, 1, 1, 0, 0)                                                                                                \
    X(SubE, 1, 1, 0, 0)                                                                                                \
    X(Mul, 2, 1, 0, 0)                                                                                                 \
    X(MulC, 1, 1, 0, 0)                                                                                                \
    X(MulV, 1, 1, 0, 0)                                                                                                \
    X(Div, 2, 1, 0, 0)                                                                                                 \
    X(DivC, 1, 1, 0, 0)                                                                                                \
    X(DivV, 1, 1, 0, 0)                                                                                                \
    X(Mod, kFromOperands)                                                                                              \
    X(IntDiv, kFromOperands) /* "\": whole division of the operands cut to whole numbers */                            \
    X(Pow, kFromOperands)                                                                                              \
    X(Eq, 2, 1, 0, 0)                                                                                                  \
    X(EqC, 1, 1, 0, 0)                                                                                                 \
    X(EqV, 1, 1, 0, 0)                                                                                                 \
    X(Ne, 2, 1, 0, 0)                                                                                                  \
    X(NeC, 1, 1, 0, 0)                                                                                                 \
    X(NeV, 1, 1, 0, 0)                                                                                                 \
    X(Lt, 2, 1, 0, 0)                                                                                                  \
    X(LtC, 1, 1, 0, 0)                                                                                                 \
    X(LtV, 1, 1, 0, 0)                                                                                                 \
    X(Gt, 2, 1, 0, 0)                                                                                                  \
    X(GtC, 1, 1, 0, 0)                                                                                                 \
    X(GtV, 1, 1, 0, 0)                                                                                                 \
    X(Le, 2, 1, 0, 0)                                                                                                  \
    X(LeC, 1, 1, 0, 0)                                                                                                 \
    X(LeV, 1, 1, 0, 0)                                                                                                 \
    X(Ge, 2, 1, 0, 0)                                                                                                  \
    X(GeC, 1, 1, 0, 0)                                                                                                 \
    X(GeV, 1, 1, 0, 0)                                                                                                 \
    X(StrEq, 0, 1, 2, 0)                                                                                               \
    X(StrNe, 0, 1, 2, 0)                                                                                               \
    X(StrLt, 0, 1, 2, 0)                                                                                               \
    X(StrGt, 0, 1, 2, 0)                                                                                               \
    X(StrLe, 0, 1, 2, 0)                                                                                               \
    X(StrGe, 0, 1, 2, 0)                                                                                               \
    X(Not, 1, 1, 0, 0)                                                                                                 \
    X(And, kFromOperands)                                                                                              \
    X(Or, kFromOperands)                                                                                               \
    X(Xor, kFromOperands)                                                                                              \
    X(ToInt, 1, 1, 0, 0) /* rounds the top number for a whole-number variable (a name ending in "%") */                \
    X(Concat, 0, 0, 2, 1)                                                                                              \
    X(FnInkey, 0, 0, 0, 1)                                                                                             \
    X(FnRnd, 1, 1, 0, 0)                                                                                               \
    X(FnTime, 0, 0, 0, 1)                                                                                              \
    X(FnLeft, 1, 0, 1, 1)                                                                                              \
    X(FnRight, 1, 0, 1, 1)                                                                                             \
    /* b 1: the text is the variable a rather than the stack's top (also FnMid3, FnLen, FnAsc) */                      \
    X(FnMid2, kFromOperands)                                                                                           \
    X(FnMid3, kFromOperands)                                                                                           \
    X(FnLen, kFromOperands)                                                                                            \
    X(FnVal, 0, 1, 1, 0)                                                                                               \
    X(FnStr, 1, 0, 0, 1)                                                                                               \
    X(FnChr, 1, 0, 0, 1)                                                                                               \
    X(FnAsc, kFromOperands)                                                                                            \
    X(FnInt, 1, 1, 0, 0)                                                                                               \
    X(FnAbs, 1, 1, 0, 0)                                                                                               \
    X(FnSgn, 1, 1, 0, 0)                                                                                               \
    X(FnSqr, 1, 1, 0, 0)                                                                                               \
    X(FnPeek, 1, 1, 0, 0)                                                                                              \
    X(FnRnd1, 0, 1, 0, 0) /* RND without an argument */                                                                \
    X(FnSin, 1, 1, 0, 0)                                                                                               \
    X(FnCos, 1, 1, 0, 0)                                                                                               \
    X(FnTan, 1, 1, 0, 0)                                                                                               \
    X(FnAtn, 1, 1, 0, 0)                                                                                               \
    X(FnExp, 1, 1, 0, 0)                                                                                               \
    X(FnLog, 1, 1, 0, 0)                                                                                               \
    X(FnFix, 1, 1, 0, 0)                                                                                               \
    X(FnCint, 1, 1, 0, 0)                                                                                              \
    X(FnSpace, 1, 0, 0, 1)                                                                                             \
    X(FnString, 2, 0, 0, 1)  /* STRING$(n, code) */                                                                    \
    X(FnStringS, 1, 0, 1, 1) /* STRING$(n, text) */                                                                    \
    X(FnInstr2, 0, 1, 2, 0)                                                                                            \
    X(FnInstr3, 1, 1, 2, 0)                                                                                            \
    X(FnPos, 1, 1, 0, 0)                                                                                               \
    X(FnUcase, 0, 0, 1, 1)                                                                                             \
    X(FnLcase, 0, 0, 1, 1)                                                                                             \
    /* a: user function's name (DEF FN); b: its number arguments + 256 * its text arguments (popped) + 65536           \
       when it gives a text */                                                                                         \
    X(FnCall, kFromOperands)                                                                                           \
    X(FnReturn, 0, 0, 0, 0) /* a: definition; the result stays on its stack */                                         \
    X(Skip, 0, 0, 0, 0)     /* a: target instruction (the end of an IF's THEN part); not a jump of the program */      \
    X(Def, 0, 0, 0, 0)      /* a: definition: from here on its name calls it; on past its body */                      \
    /* statements */                                                                                                   \
    X(LetNum, 1, 0, 0, 0)        /* a: number slot */                                                                  \
    X(LetStr, 0, 0, 1, 0)        /* a: text slot */                                                                    \
    X(AppendStr, 0, 0, 1, 0)     /* a: text slot; v$ = v$ + e$ without copying v$ */                                   \
    X(LetAdd, 1, 0, 0, 0)        /* a: number slot; v = v + e with only e on the stack */                              \
    X(LetSub, 1, 0, 0, 0)        /* a: number slot; v = v - e with only e on the stack */                              \
    X(LetNumElem, kFromOperands) /* a: number array, b: count of indices; the value is above the indices */            \
    X(LetNumElemV, 1, 0, 0, 0)   /* a: number array, b: the number slot of its one index */                            \
    X(LetStrElem, kFromOperands) /* a: text array, b: count of indices */                                              \
    X(DimNum, kFromOperands)     /* a: number array, b: count of bounds */                                             \
    X(DimStr, kFromOperands)     /* a: text array, b: count of bounds */                                               \
    X(PrintNum, 1, 0, 0, 0)      /* appends to the line being built */                                                 \
    X(PrintStr, 0, 0, 1, 0)                                                                                            \
    X(PrintZone, 0, 0, 0, 0) /* pads the line being built to the next print zone */                                    \
    X(PrintTab, 1, 0, 0, 0)  /* TAB(n): pads the line being built to column n (popped) */                              \
    X(PrintSpc, 1, 0, 0, 0)  /* SPC(n): n blanks (popped), never a new line before them */                             \
    X(PrintEnd, 0, 0, 0, 0)  /* a: print mode */                                                                       \
    X(Sound, kFromOperands)  /* a: count of tones; wave, duration and the tones were pushed in that order */           \
    X(Beep, 0, 0, 0, 0)                                                                                                \
    X(Click, 1, 0, 0, 0)                                                                                               \
    X(Goto, 0, 0, 0, 0)    /* a: target instruction, or -1 when line b does not exist */                               \
    X(IfFalse, 1, 0, 0, 0) /* a: target instruction (the end of the line) */                                           \
    X(Gosub, 0, 0, 0, 0)   /* a: target or -1, b: line */                                                              \
    X(Return, 0, 0, 0, 0)                                                                                              \
    /* a: counter slot, b: the instruction after its NEXT or -1; limit and step popped (step on top) */                \
    X(ForPush, 2, 0, 0, 0)                                                                                             \
    X(Next, 0, 0, 0, 0)   /* a: counter slot, or -1 for the innermost loop */                                          \
    X(OnGoto, 1, 0, 0, 0) /* a: first entry of the jump table, b: count of entries */                                  \
    X(OnGosub, 1, 0, 0, 0)                                                                                             \
    X(Input, 0, 0, 0, 0)     /* a: entry of inputs; asks until the answer fits the variables */                        \
    X(InputNum, 0, 1, 0, 0)  /* a: field of the last answer; pushes it */                                              \
    X(InputStr, 0, 0, 0, 1)  /* a: field of the last answer; pushes it */                                              \
    X(LineInput, 0, 0, 0, 1) /* b: prompt text index or -1; pushes the whole line */                                   \
    X(Read, kFromOperands)   /* a: 1 for a text, 0 for a number; pushes the value */                                   \
    X(Restore, 0, 0, 0, 0)   /* a: DATA item index, or -1 when line b does not exist */                                \
    X(Randomize, 0, 0, 0, 0)                                                                                           \
    X(RandomizeN, 1, 0, 0, 0) /* seeds from the popped number */                                                       \
    X(Stop, 0, 0, 0, 0)                                                                                                \
    X(Cls, 0, 0, 0, 0)                                                                                                 \
    X(Poke, 2, 0, 0, 0) /* address and value popped (value on top) */                                                  \
    X(Tron, 0, 0, 0, 0)                                                                                                \
    X(Troff, 0, 0, 0, 0)                                                                                               \
    X(Clear, 0, 0, 0, 0) /* every variable 0 or "", no array, no open loop or GOSUB */                                 \
    X(Run, 0, 0, 0, 0)   /* CLEAR, RESTORE, then on at a: the first line, or line b */                                 \
    X(End, 0, 0, 0, 0)                                                                                                 \
    X(Fail, 0, 0, 0, 0) /* a: entry of faults: a statement that did not load stops the run here */

namespace basic {

#define VKL_ENUMERATOR(NAME, ...) NAME,
enum class Op : std::uint8_t { VKL_INSTRUCTIONS(VKL_ENUMERATOR) };
#undef VKL_ENUMERATOR

#define VKL_ONE(NAME, ...) +1
inline constexpr std::size_t kOpCount = 0 VKL_INSTRUCTIONS(VKL_ONE);
#undef VKL_ONE
static_assert(kOpCount <= 256, "Op is one byte");

// How an instruction changes the depth of the two stacks; the loader sums these to size the stacks once.
struct Effect {
    int numPop = 0, numPush = 0, strPop = 0, strPush = 0;
};

// In the list in place of the four counts: the instruction's operands decide them. The table below then
// holds it as its count of numbers popped.
inline constexpr int kFromOperands = -1;

// Each instruction's effect as the list gives it, by Op.
#define VKL_EFFECT(NAME, ...) Effect{__VA_ARGS__},
inline constexpr Effect kEffects[kOpCount] = {VKL_INSTRUCTIONS(VKL_EFFECT)};
#undef VKL_EFFECT

// Each instruction's name as the list spells it, by Op.
#define VKL_NAME(NAME, ...) #NAME,
inline constexpr const char* kOpNames[kOpCount] = {VKL_INSTRUCTIONS(VKL_NAME)};
#undef VKL_NAME

constexpr const char* opName(Op op) { return kOpNames[static_cast<std::size_t>(op)]; }

} // namespace basic
