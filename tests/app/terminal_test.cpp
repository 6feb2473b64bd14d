// The keys and lines in the bytes of a terminal or a pipe, as INKEY$ and INPUT get them.
#include "app/terminal.h"

#include <gtest/gtest.h>

namespace {

// Every key of the bytes in order, as takekey hands them out (empty keys included).
std::vector<std::string> keys(std::string bytes, bool complete) {
    std::vector<std::string> out;
    while (std::optional<std::string> key = app::takekey(bytes, complete)) out.push_back(*key);
    if (!bytes.empty()) out.push_back("<waits for " + std::to_string(bytes.size()) + ">");
    return out;
}

TEST(TerminalKeys, AsTheWindowsKeysReachInkey) {
    struct Case {
        const char* name;
        std::string bytes;
        bool complete;
        std::vector<std::string> keys;
    } cases[] = {
        {"letters and a Czech letter (UTF-8 to Windows-1250)", "a\xC4\x8D", false, {"a", "\xE8"}},
        {"Enter from a terminal, a pipe, and CR LF as one", "\r\n\n\r", false, {"\r", "\r", "\r"}},
        {"Backspace as a terminal sends it, and Ctrl+H", "\x7F\x08", false, {"\x08", "\x08"}},
        {"arrows, also in application mode", "\x1B[A\x1B[B\x1BOD\x1BOC", false, {"\x81", "\x82", "\x84", "\x88"}},
        {"Shift+Up", "\x1B[1;2A", false, {"\x91"}},
        {"F6, Shift+F6, F7, F8", "\x1B[17~\x1B[17;2~\x1B[18~\x1B[19~", false, {"\x08", "\x19", "\x07", "\r"}},
        {"keys without a code give nothing", "\t\x1B[H\x1B[3~\x01", false, {"", "", "", ""}},
        {"Escape then a letter", "\x1Bx", false, {"\x1B", "x"}},
        {"a lone Escape waits for what may follow", "\x1B", false, {"<waits for 1>"}},
        {"a lone Escape with nothing more coming", "\x1B", true, {"\x1B"}},
        {"half a sequence waits", "\x1B[1;", false, {"<waits for 4>"}},
        {"half a UTF-8 letter waits", "\xC4", false, {"<waits for 1>"}},
        {"a byte that is no UTF-8 stays itself", "\xE8x", false, {"\xE8", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keys(c.bytes, c.complete), c.keys);
    }
}

TEST(TerminalLines, TakeOneLineAtATime) {
    std::string bytes = "first\r\nsecond \xC4\x8D\nthird";
    EXPECT_EQ(app::takeline(bytes, false), "first");
    EXPECT_EQ(app::takeline(bytes, false), "second \xE8");
    EXPECT_EQ(app::takeline(bytes, false), std::nullopt); // "third" may still go on
    EXPECT_EQ(bytes, "third");
    EXPECT_EQ(app::takeline(bytes, true), "third"); // the input's end ends it
    EXPECT_EQ(app::takeline(bytes, true), std::nullopt);
    std::string empty = "\n";
    EXPECT_EQ(app::takeline(empty, false), "");
}

} // namespace
