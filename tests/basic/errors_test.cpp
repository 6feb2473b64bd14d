// Errors: every syntax error of a program with its line, run-time errors that end a run, the texts in the
// interface language; and the source encodings.
#include "basic/interpreter.h"
#include "basic/loader.h"
#include "localization/string_table.h"
#include "localization/cp1250.h"
#include "support/transcript.h"

#include <gtest/gtest.h>

namespace {

using testing_support::Transcript;
using testing_support::TranscriptHost;
using Lines = std::vector<std::string>;

Lines utf8(const Lines& cp) {
    Lines out;
    for (const std::string& s : cp) out.push_back(loc::fromCp1250(s));
    return out;
}

class Errors : public testing::Test {
protected:
    void SetUp() override { loc::language = loc::kEnglish; }
    void TearDown() override { loc::language = loc::kCzech; }

    // The prints of a run of the source.
    Lines run(const std::string& source) {
        TranscriptHost host;
        vkl::runreset();
        return host.record([&] { basic::runsource(source); }).prints();
    }
};

TEST_F(Errors, EverySyntaxErrorIsListedWithItsLineAndNothingRuns) {
    const std::string source =
        std::string("10 PRINT \"ok\"\n"
                    "20 IF a = 1 PRINT 5\n"
                    "30 FOR i = 1 10\n"
                    "40 GOTO\n"
                    "50 x = \"a\"\n"
                    "60 PRINT \"open\n"
                    "70 y = 1 +\n"
                    "80 z = LEFT$(1, 2)\n"
                    "80 PRINT \"again\"\n"
                    "hello\n"
                    "90 DIM\n"
                    "100 ? 1\n"
                    "110 PRINT 1 2\n"
                    "120 WHILE 1\n"
                    "130 GOTO 0\n") +
        // Too large for any integer type: refused without converting it.
        "135 GOSUB 1" + std::string(106, '0') + "\n" +
        "140 PRINT MID$(\"a\")\n"
        "150 PRINT (((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
        "((((((((((((((((((((((((((((((((1\n"
        "100000 END\n";
    const Lines expected = {
        "line 20: THEN expected",
        "line 30: TO expected",
        "line 40: line number expected",
        "line 50: a text where a number belongs",
        "line 60: closing quote missing",
        "line 70: expression expected",
        "line 80: a number where a text belongs",
        "line 80: line numbers must ascend",
        "file line 10: line number expected",
        "line 90: variable expected",
        "line 100: unexpected ?",
        "line 110: unexpected 2",
        "line 120: unknown statement",
        "line 130: a line number must be from 1 to 99999",
        "line 135: a line number must be from 1 to 99999",
        "line 140: wrong number of arguments to MID$",
        "line 150: expression too complex",
        "file line 19: a line number must be from 1 to 99999",
    };
    EXPECT_EQ(utf8(basic::check(source)), expected);
    EXPECT_EQ(run(source), expected); // printed (and spoken) one by one; "ok" is never printed
}

TEST_F(Errors, MessagesFollowTheInterfaceLanguage) {
    const std::string source = "120 IF x PRINT\n";
    EXPECT_EQ(utf8(basic::check(source)), Lines{"line 120: THEN expected"});
    loc::language = loc::kCzech;
    EXPECT_EQ(utf8(basic::check(source)), Lines{"řádek 120: očekávám THEN"});
    loc::language = loc::kSlovak;
    EXPECT_EQ(utf8(basic::check(source)), Lines{"riadok 120: očakávam THEN"});
}

struct RunCase {
    const char* source;
    Lines prints; // what the run printed, its error message last
};

class RunTimeErrors : public Errors, public testing::WithParamInterface<RunCase> {};

TEST_P(RunTimeErrors, EndTheRunWithTheirMessage) { EXPECT_EQ(run(GetParam().source), GetParam().prints); }

INSTANTIATE_TEST_SUITE_P(
    Table, RunTimeErrors,
    testing::Values(RunCase{"10 PRINT 1\n20 RETURN\n30 PRINT 2\n", {"1", "line 20: RETURN without GOSUB"}},
                    RunCase{"10 FOR i = 1 TO 2: PRINT i\n20 NEXT j\n", {"1", "line 20: NEXT without FOR"}},
                    RunCase{"10 GOSUB 100: NEXT\n100 FOR i = 1 TO 2: RETURN\n", {"line 10: NEXT without FOR"}},
                    RunCase{"10 IF 0 THEN 99\n20 GOTO 50\n", {"line 20: line 50 does not exist"}},
                    RunCase{"10 ON 2 GOSUB 10, 70\n", {"line 10: line 70 does not exist"}},
                    RunCase{"10 RESTORE 5\n", {"line 10: line 5 does not exist"}},
                    RunCase{"10 DATA 1\n20 READ a, b\n", {"line 20: out of DATA"}},
                    RunCase{"10 DATA x1\n20 READ a\n", {"line 20: a text where a number belongs"}},
                    RunCase{"10 DIM a(5)\n20 a(5) = 1: a(6) = 1\n", {"line 20: index out of range"}},
                    RunCase{"10 a(-1) = 1\n", {"line 10: index out of range"}},
                    RunCase{"10 a(1) = 1: PRINT a(1, 1)\n", {"line 10: index out of range"}},
                    RunCase{"10 DIM a(2)\n20 DIM a(3)\n", {"line 20: array already dimensioned"}},
                    RunCase{"10 DIM a(100000, 100000)\n", {"line 10: array or text too large"}},
                    RunCase{"10 a$ = \"x\"\n20 a$ = a$ + a$: GOTO 20\n", {"line 20: array or text too large"}},
                    RunCase{"10 PRINT 1 / 0\n", {"line 10: division by zero"}},
                    RunCase{"10 PRINT 5 MOD 0.5\n", {"line 10: division by zero"}},
                    RunCase{"10 CLICK 99\n", {"line 10: wave click99 missing"}},
                    RunCase{"10 a = VAL(\"%G\")\n", {"line 10: '$G' is not a valid integer value"}},
                    RunCase{"10 PRINT CHR$(256)\n", {"line 10: bad argument to CHR$"}},
                    RunCase{"10 PRINT SQR(-1)\n", {"line 10: bad argument to SQR"}},
                    RunCase{"10 PRINT ASC(\"\")\n", {"line 10: bad argument to ASC"}},
                    RunCase{"10 PRINT MID$(\"abc\", 0)\n", {"line 10: bad argument to MID$"}},
                    RunCase{"10 GOSUB 10\n", {"line 10: too many nested GOSUBs"}}));

TEST(Encoding, Utf8AndWindows1250SourcesReadAlikeWithEitherLineEnd) {
    loc::language = loc::kEnglish;
    const std::string utf8 = "\xEF\xBB\xBF"
                             "10 PRINT \"čaj\"\r\n20 PRINT LEN(\"čaj\")\r\n";
    const std::string cp1250 = "10 PRINT \"\xE8"
                               "aj\"\n20 PRINT LEN(\"\xE8"
                               "aj\")\n";
    for (const std::string& source : {utf8, cp1250}) {
        TranscriptHost host;
        EXPECT_EQ(host.record([&] { basic::runsource(source); }).prints(), (Lines{"čaj", "3"}));
    }
    loc::language = loc::kCzech;
}

TEST(Executor, ALoopThatNeverWaitsStillHandlesEvents) {
    TranscriptHost host;
    bool handled = false;
    // Due at once: it runs the first time the executor lets the host handle its events.
    host.scheduled.emplace_back(0, [&handled] {
        handled = true;
        throw testing_support::ScriptEnded();
    });
    Transcript t = host.record([] { basic::runsource("10 x = x + 1: GOTO 10\n"); });
    EXPECT_TRUE(handled);
    EXPECT_TRUE(t.scriptEnded);
}

TEST(Loader, SizesBothStacksForTheDeepestExpression) {
    basic::LoadResult r = basic::load("10 PRINT 1 + (2 * (3 - (4 / 5)))\n20 a$ = \"x\" + (\"y\" + \"z\")\n");
    ASSERT_TRUE(r.errors.empty());
    EXPECT_EQ(r.program.numStack, 6); // five values at once, and one slot to spare
    EXPECT_EQ(r.program.strStack, 4);
}

} // namespace
