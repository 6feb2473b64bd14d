// The engine's one error: a code, what it names and where it happened. The loader lists its mistakes as
// these, a run returns the one that ended it, and inside the engine it is what is thrown, by the loader's
// parse, by an instruction and by the runtime's commands alike.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace vkl {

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

class Error : public std::exception {
public:
    Error(ErrorCode c, std::int32_t l = 0, std::int32_t r = 0, std::string a = {}, bool met = false)
        : code(c), line(l), row(r), arg(std::move(a)), reached(met) {}
    // What it names, raised inside a run or a parse: the place is added where it is caught.
    Error(ErrorCode c, std::string a, bool met = false) : Error(c, 0, 0, std::move(a), met) {}
    // The runtime's own failure (a malformed hexadecimal number given to VAL): its text, Windows-1250 for the
    // program's message and UTF-8 for whoever shows it outside a run.
    static Error failure(std::string cp1250, std::string utf8) {
        Error e(ErrorCode::Failure, std::move(cp1250));
        e.text_ = std::move(utf8);
        return e;
    }

    // The message that the user hears is the interpreter's (basic::describe, in the interface language); this
    // is for whoever catches it outside a run.
    const char* what() const noexcept override { return text_.empty() ? "BASIC error" : text_.c_str(); }

    ErrorCode code;
    std::int32_t line = 0; // the BASIC line; 0 when the source line has no usable number
    std::int32_t row = 0;  // the line of the file, from 1
    std::string arg;       // Windows-1250
    bool reached = false;  // a mistake found when the program loaded, met as it ran: said the classic way

private:
    std::string text_;
};

} // namespace vkl
