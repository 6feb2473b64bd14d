// Messages from the string table, and the load-then-run sequence of a user's program.
#include "basic/interpreter.h"

#include "basic/builtin_game.h"
#include "basic/executor.h"
#include "basic/loader.h"
#include "localization/string_table.h"
#include "runtime/commands.h"

namespace basic {

namespace {

// The string table's entry for each error code; the codes' order is the table's.
constexpr int kFirstMessage = 49;
constexpr int kLineMessage = 47;
constexpr int kFileLineMessage = 48;
constexpr int kEndOfLine = 73;
constexpr int kFirstLaterMessage = 74; // the codes from Overflow on, in order
constexpr int kBreakMessage = 80;
constexpr int kMistakesOne = 95, kMistakesFew = 96, kMistakesMany = 97;
constexpr int kClassicMessage = 98;
constexpr int kSyntaxError = 99, kTypeMismatch = 100, kUndefinedLine = 101, kUndefinedFunction = 102;
constexpr int kWendWithoutWhile = 76, kWhileWithoutWend = 77;
constexpr int kForWithoutNext = 103, kMissingOperand = 104;
static_assert(kFirstLaterMessage + static_cast<int>(ErrorCode::BadCharacter) - static_cast<int>(ErrorCode::Overflow) ==
                  79,
              "one message per code, in order");
static_assert(kFirstMessage + static_cast<int>(ErrorCode::TooManyGosubs) == 72, "one message per code, in order");

std::string fill(std::string text, std::string_view marker, const std::string& value) {
    std::size_t at = text.find(marker);
    if (at != std::string::npos) text.replace(at, marker.size(), value);
    return text;
}

} // namespace

std::string describe(const Error& e) {
    if (e.code == ErrorCode::Failure) return e.arg;
    if (e.code == ErrorCode::ForWithoutNext) return loc::GetString(kForWithoutNext);
    std::string arg = e.arg;
    if (e.code == ErrorCode::Unexpected && arg.empty()) arg = loc::GetString(kEndOfLine);
    const auto code = static_cast<int>(e.code);
    const int entry = code <= static_cast<int>(ErrorCode::TooManyGosubs)
                          ? kFirstMessage + code
                          : kFirstLaterMessage + code - static_cast<int>(ErrorCode::Overflow);
    return fill(loc::GetString(entry), "%1", arg);
}

namespace {

// The classic interpreters' name of a mistake: every one that is not of the kinds below is a syntax error.
int classicentry(ErrorCode code) {
    switch (code) {
    case ErrorCode::MissingLine:
        return kUndefinedLine;
    case ErrorCode::ExpressionExpected:
        return kMissingOperand;
    case ErrorCode::TextForNumber:
    case ErrorCode::NumberForText:
        return kTypeMismatch;
    case ErrorCode::UndefinedFunction:
        return kUndefinedFunction;
    case ErrorCode::WhileWithoutWend:
        return kWhileWithoutWend;
    case ErrorCode::WendWithoutWhile:
        return kWendWithoutWhile;
    default:
        return kSyntaxError;
    }
}

// "2 mistakes; line 610: line 540 does not exist; line 700: THEN expected"
std::string summary(const std::vector<Error>& errors) {
    const std::size_t n = errors.size();
    const int entry = n == 1 ? kMistakesOne : n <= 4 ? kMistakesFew : kMistakesMany;
    std::string list;
    for (const Error& e : errors) list += (list.empty() ? "" : "; ") + message(e);
    return fill(fill(loc::GetString(entry), "%1", std::to_string(n)), "%2", list);
}

} // namespace

std::string message(const Error& e) {
    if (e.reached)
        return fill(fill(loc::GetString(kClassicMessage), "%1", loc::GetString(classicentry(e.code))), "%2",
                    std::to_string(e.line));
    std::string text = e.line > 0 ? loc::GetString(kLineMessage) : loc::GetString(kFileLineMessage);
    text = fill(std::move(text), "%1", std::to_string(e.line > 0 ? e.line : e.row));
    return fill(std::move(text), "%2", describe(e));
}

std::vector<std::string> check(std::string_view bytes) {
    std::vector<std::string> out;
    for (const Error& e : load(bytes).errors) out.push_back(message(e));
    return out;
}

namespace {

// `summarise`: the mistakes found at load said as one message (the window), or one by one with each error.
RunEnd run(vkl::Runtime& runtime, std::string_view bytes, const ErrorReport& say, bool passRuntimeErrors,
           bool summarise) {
    LoadResult loaded = load(bytes);
    // A mistake stops the run only where it is reached: the program runs, told first what is wrong in it.
    if (!loaded.errors.empty() && summarise) say(summary(loaded.errors), nullptr);
    if (!summarise)
        for (const Error& e : loaded.errors) say(message(e), &e);
    Executor executor(loaded.program, runtime);
    if (passRuntimeErrors) executor.passRuntimeErrors();
    if (std::optional<Error> e = executor.run()) {
        say(message(*e), &*e);
        return RunEnd::runtimeError;
    }
    if (executor.stopped()) {
        say(fill(loc::GetString(kBreakMessage), "%1", std::to_string(executor.stopLine())), nullptr);
        return RunEnd::stopped;
    }
    return RunEnd::ended;
}

// Without a report, the messages are printed (and so spoken).
ErrorReport messagesOnly(vkl::Runtime& runtime, const Report& report) {
    return [say = report ? report : [&runtime](const std::string& m) { runtime.printtext(m, 0); }](
               const std::string& m, const Error*) { say(m); };
}

} // namespace

RunEnd runsource(vkl::Runtime& runtime, std::string_view bytes, const Report& report) {
    return run(runtime, bytes, messagesOnly(runtime, report), false, true);
}

RunEnd runsource(vkl::Runtime& runtime, std::string_view bytes, const ErrorReport& report) {
    return run(runtime, bytes, report, false, false);
}

RunEnd rungame(vkl::Runtime& runtime, const Report& report) {
    return run(runtime, builtinGame(), messagesOnly(runtime, report), true, true);
}

} // namespace basic
