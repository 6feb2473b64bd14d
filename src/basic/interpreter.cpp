// Messages from the string table, and the load-then-run sequence of a user's program.
#include "basic/interpreter.h"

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
    std::string arg = e.arg;
    if (e.code == ErrorCode::Unexpected && arg.empty()) arg = loc::GetString(kEndOfLine);
    const auto code = static_cast<int>(e.code);
    const int entry = code <= static_cast<int>(ErrorCode::TooManyGosubs)
                          ? kFirstMessage + code
                          : kFirstLaterMessage + code - static_cast<int>(ErrorCode::Overflow);
    return fill(loc::GetString(entry), "%1", arg);
}

std::string message(const Error& e) {
    std::string text = e.line > 0 ? loc::GetString(kLineMessage) : loc::GetString(kFileLineMessage);
    text = fill(std::move(text), "%1", std::to_string(e.line > 0 ? e.line : e.row));
    return fill(std::move(text), "%2", describe(e));
}

std::vector<std::string> check(std::string_view bytes) {
    std::vector<std::string> out;
    for (const Error& e : load(bytes).errors) out.push_back(message(e));
    return out;
}

RunEnd runsource(std::string_view bytes, const Report& report) {
    const Report say = report ? report : [](const std::string& m) { vkl::printtext(m, 0); };
    LoadResult loaded = load(bytes);
    if (!loaded.errors.empty()) {
        for (const Error& e : loaded.errors) say(message(e));
        return RunEnd::syntaxErrors;
    }
    Executor executor(loaded.program);
    if (std::optional<Error> e = executor.run()) {
        say(message(*e));
        return RunEnd::runtimeError;
    }
    if (executor.stopped()) {
        say(fill(loc::GetString(kBreakMessage), "%1", std::to_string(executor.stopLine())));
        return RunEnd::stopped;
    }
    return RunEnd::ended;
}

} // namespace basic
