// Errors: every syntax error of a program with its line, run-time errors that end a run, the texts in the
// interface language; and the source encodings.
#include "basic/interpreter.h"
#include "basic/loader.h"
#include "localization/string_table.h"
#include "localization/cp1250.h"
#include "support/transcript.h"

#include <gtest/gtest.h>

#include <thread>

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
        host.state.runreset();
        return host.record([&] { basic::runsource(host.state, source); }).prints();
    }
};

TEST_F(Errors, EverySyntaxErrorIsListedWithItsLineAndTheRunStopsAtTheFirstReached) {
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
                    "100 WEND\n"
                    "105 GOTO 77: ON 1 GOSUB 90, 78\n"
                    "110 PRINT FNQ(1)\n"
                    "115 DEF FNA(x) = x: PRINT FNA(1, 2)\n"
                    "120 WHILE 1\n"
                    "125 PRINT \"→\"\n"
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
        "line 100: WEND without WHILE",
        "line 105: line 77 does not exist", // a jump to a missing line is found when the program loads
        "line 110: function FNQ not defined",
        "line 115: wrong number of arguments to FNA",
        "line 120: WHILE without WEND",
        "line 125: character U+2192 is not in Windows-1250",
        "line 130: a line number must be from 1 to 99999",
        "line 135: a line number must be from 1 to 99999",
        "line 140: wrong number of arguments to MID$",
        "line 150: expression too complex",
        "file line 22: a line number must be from 1 to 99999",
    };
    EXPECT_EQ(utf8(basic::check(source)), expected);
    // Said together as the program starts; then it runs up to the first line at fault.
    std::string all;
    for (const std::string& e : expected) all += (all.empty() ? "" : "; ") + e;
    EXPECT_EQ(run(source), (Lines{"21 mistakes; " + all, "ok", "Syntax error in 20"}));
}

// A mistake in a line that never runs does not keep the program from running; the statements before the
// one at fault run, and a mistake in the part of an IF that is not taken is never met.
TEST_F(Errors, AMistakeStopsTheRunOnlyWhereItIsReached) {
    const std::string source = "10 PRINT \"a\": IF 1 = 2 THEN PRINT (\n"
                               "20 IF 1 = 1 THEN 40 ELSE x = \"t\"\n"
                               "30 GOTO 540\n"
                               "40 PRINT \"b\": PRINT x$ + 1: PRINT \"c\"\n";
    EXPECT_EQ(run(source), (Lines{"4 mistakes; line 10: expression expected; line 20: a text where a number "
                                  "belongs; line 30: line 540 does not exist; line 40: a number where a text belongs",
                                  "a", "b", "Type mismatch in 40"}));
    EXPECT_EQ((run("10 GOSUB 30: PRINT \"back\": END\n20 GOTO 540\n30 RETURN\n")),
              (Lines{"1 mistake; line 20: line 540 does not exist", "back"}));
}

// The classic message in the interface language, and the count of mistakes with its plural.
TEST_F(Errors, AMistakeReachedIsSaidTheClassicWay) {
    const std::string two = "10 GOTO 610\n610 GOTO 540\n620 GOTO 1\n";
    const std::string five = two + "630 GOTO 2\n640 GOTO 3\n650 GOTO 4\n";
    EXPECT_EQ(run(two), (Lines{"2 mistakes; line 610: line 540 does not exist; line 620: line 1 does not exist",
                               "Undefined line number in 610"}));
    loc::language = loc::kCzech;
    EXPECT_EQ(run(five), (Lines{"5 chyb; řádek 610: řádek 540 neexistuje; řádek 620: řádek 1 neexistuje; řádek 630: "
                                "řádek 2 neexistuje; řádek 640: řádek 3 neexistuje; řádek 650: řádek 4 neexistuje",
                                "Nedefinované číslo řádku na řádku 610"}));
    EXPECT_EQ(run("10 PRINT FNA(1)\n20 DEF FNA(x) = x\n"), (Lines{"Nedefinovaná uživatelská funkce na řádku 10"}));
    loc::language = loc::kSlovak;
    EXPECT_EQ(run(two), (Lines{"2 chyby; riadok 610: riadok 540 neexistuje; riadok 620: riadok 1 neexistuje",
                               "Nedefinované číslo riadku na riadku 610"}));
    EXPECT_EQ(run("10 PRINT 1 +\n"), (Lines{"1 chyba; riadok 10: chýba výraz", "Chýba operand na riadku 10"}));
}

// How a run ended reaches the caller (the console's exit status); STOP says where, in the interface language.
TEST_F(Errors, RunsReportHowTheyEnded) {
    TranscriptHost host;
    basic::RunEnd end{};
    auto prints = [&](const std::string& source) {
        return host.record([&] { end = basic::runsource(host.state, source); }).prints();
    };
    EXPECT_EQ(prints("10 PRINT \"a\";\n20 STOP\n30 PRINT \"b\"\n"), (Lines{"a", "Break in line 20"}));
    EXPECT_EQ(end, basic::RunEnd::stopped);
    loc::language = loc::kCzech;
    EXPECT_EQ(prints("10 STOP\n"), Lines{"Přerušeno na řádku 10"});
    loc::language = loc::kSlovak;
    host.inputs = {"1", "1,2"};
    EXPECT_EQ(prints("10 INPUT a, b\n"), (Lines{"? ", "?Zadajte znova od začiatku", "? "}));
    EXPECT_EQ(end, basic::RunEnd::ended);
    loc::language = loc::kEnglish;
    EXPECT_EQ(prints("10 END\n20 STOP\n"), Lines{});
    EXPECT_EQ(end, basic::RunEnd::ended);
    prints("10 PRINT 1 / 0\n");
    EXPECT_EQ(end, basic::RunEnd::runtimeError);
    EXPECT_EQ(prints("10 PRINT (\n"), (Lines{"1 mistake; line 10: expression expected", "Missing operand in 10"}));
    EXPECT_EQ(end, basic::RunEnd::runtimeError);
    EXPECT_EQ(prints("10 END\n20 PRINT (\n"), Lines{"1 mistake; line 20: expression expected"});
    EXPECT_EQ(end, basic::RunEnd::ended);
}

struct RunCase {
    const char* source;
    Lines prints; // what the run printed, its error message last
};

class RunTimeErrors : public Errors, public testing::WithParamInterface<RunCase> {};

TEST_P(RunTimeErrors, EndTheRunWithTheirMessage) { EXPECT_EQ(run(GetParam().source), GetParam().prints); }

INSTANTIATE_TEST_SUITE_P(
    Table, RunTimeErrors,
    testing::Values(
        RunCase{"10 PRINT 1\n20 RETURN\n30 PRINT 2\n", {" 1 ", "line 20: RETURN without GOSUB"}},
        RunCase{"10 FOR i = 1 TO 2: PRINT i\n20 NEXT j\n", {" 1 ", "line 20: NEXT without FOR"}},
        RunCase{"10 GOSUB 100: NEXT\n100 FOR i = 1 TO 2: RETURN\n", {"line 10: NEXT without FOR"}},
        // Found at loading, said as the program starts; they stop it where they are reached.
        RunCase{"10 IF 0 THEN 99\n20 GOTO 50\n",
                {"2 mistakes; line 10: line 99 does not exist; line 20: line 50 does not exist",
                 "Undefined line number in 20"}},
        RunCase{"10 PRINT 1: ON 2 GOSUB 10, 70\n",
                {"1 mistake; line 10: line 70 does not exist", " 1 ", "Undefined line number in 10"}},
        RunCase{"10 RESTORE 5\n", {"1 mistake; line 10: line 5 does not exist", "Undefined line number in 10"}},
        RunCase{"10 WHILE 0\n20 PRINT 1\n", {"1 mistake; line 10: WHILE without WEND", "WHILE without WEND in 10"}},
        // A WEND taken back with the statement at fault opens its WHILE again; no other instruction changes.
        RunCase{"10 PRINT 1: WHILE 0: WEND X\n20 PRINT 2\n",
                {"1 mistake; line 10: unexpected X", " 1 ", "WHILE without WEND in 10"}},
        RunCase{"10 PRINT FNA(1)\n20 DEF FNA(x) = x\n", {"Undefined user function in 10"}},
        RunCase{"10 DEF FNA(x) = x\n20 DEF FNA(x, y) = x\n30 PRINT FNA(1)\n", {"Syntax error in 30"}},
        RunCase{"10 FOR i = 2 TO 1\n", {"line 10: FOR without NEXT"}},
        RunCase{"10 FOR i = 2 TO 1\n20 NEXT j\n", {"line 10: NEXT without FOR"}},
        RunCase{"10 ON -1 GOTO 10\n", {"line 10: bad argument to ON"}},
        RunCase{"10 DIM a(5)\n20 a(5.4) = 1: a(5.5) = 1\n", {"line 20: index out of range"}},
        RunCase{"10 DATA 1\n20 READ a, b\n", {"line 20: out of DATA"}},
        RunCase{"10 DATA x1\n20 READ a\n", {"line 20: a text where a number belongs"}},
        RunCase{"10 DIM a(5)\n20 a(5) = 1: a(6) = 1\n", {"line 20: index out of range"}},
        RunCase{"10 a(-1) = 1\n", {"line 10: index out of range"}},
        RunCase{"10 DIM a(5)\n20 i = 5.4: PRINT a(i - 1); a(i + 1)\n", {" 0 ", "line 20: index out of range"}},
        RunCase{"10 DIM a(5)\n20 i = 5: s = 1 - a(i) + a(i + 1)\n", {"line 20: index out of range"}},
        RunCase{"10 a(1) = 1: PRINT a(1, 1)\n", {"line 10: index out of range"}},
        RunCase{"10 DIM a(2)\n20 DIM a(3)\n", {"line 20: array already dimensioned"}},
        RunCase{"10 DIM a(100000, 100000)\n", {"line 10: array or text too large"}},
        RunCase{"10 a$ = \"x\"\n20 a$ = a$ + a$: GOTO 20\n", {"line 20: array or text too large"}},
        RunCase{"10 PRINT 1 / 0\n", {"line 10: division by zero"}},
        RunCase{"10 PRINT 5 MOD 0.4\n", {"line 10: division by zero"}},
        RunCase{"10 CLICK 99\n", {"line 10: wave click99 missing"}},
        // Overflow and impossible operations stop the run; INF and NAN are never printed.
        RunCase{"10 PRINT 1E300 * 1E10\n", {"line 10: overflow"}},
        RunCase{"10 PRINT 0 ^ -1\n", {"line 10: division by zero"}},
        RunCase{"10 PRINT (-8) ^ (1 / 3)\n", {"line 10: bad argument to ^"}},
        RunCase{"10 a = VAL(\"1E+400\")\n", {"line 10: overflow"}},
        RunCase{"10 PRINT NOT 1E10\n", {"line 10: overflow"}}, RunCase{"10 PRINT EXP(1000)\n", {"line 10: overflow"}},
        RunCase{"10 PRINT LOG(0)\n", {"line 10: bad argument to LOG"}},
        RunCase{"10 a% = 40000\n", {"line 10: overflow"}},
        RunCase{"10 DEF FNA(x) = FNA(x) + 1\n20 PRINT FNA(1)\n", {"line 10: expression too complex"}},
        RunCase{"10 SOUND 11, 10, 100\n", {"line 10: wave 11 does not exist; the waves are 0 to 10"}},
        RunCase{"10 SOUND -1.5, 10, 100\n", {"line 10: wave -1.5 does not exist; the waves are 0 to 10"}},
        RunCase{"10 POKE 1, 256\n", {"line 10: bad argument to POKE"}},
        RunCase{"10 PRINT PEEK(1E10)\n", {"line 10: bad argument to PEEK"}},
        RunCase{"10 PRINT CHR$(256)\n", {"line 10: bad argument to CHR$"}},
        RunCase{"10 PRINT SQR(-1)\n", {"line 10: bad argument to SQR"}},
        RunCase{"10 PRINT ASC(\"\")\n", {"line 10: bad argument to ASC"}},
        RunCase{"10 PRINT MID$(\"abc\", 0)\n", {"line 10: bad argument to MID$"}},
        RunCase{"10 GOSUB 10\n", {"line 10: too many nested GOSUBs"}}));

TEST(Encoding, Utf8AndWindows1250SourcesReadAlikeWithAnyLineEnd) {
    loc::language = loc::kEnglish;
    const std::string utf8 = "\xEF\xBB\xBF"
                             "10 PRINT \"čaj\"\r\n20 PRINT LEN(\"čaj\")\r\n";
    const std::string cp1250 = "10 PRINT \"\xE8"
                               "aj\"\n20 PRINT LEN(\"\xE8"
                               "aj\")\n";
    const std::string cr = "10 PRINT \"čaj\"\r20 PRINT LEN(\"čaj\")\r";
    for (const std::string& source : {utf8, cp1250, cr}) {
        TranscriptHost host;
        EXPECT_EQ(host.record([&] { basic::runsource(host.state, source); }).prints(), (Lines{"čaj", " 3 "}));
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
    Transcript t = host.record([&] { basic::runsource(host.state, "10 x = x + 1: GOTO 10\n"); });
    EXPECT_TRUE(handled);
    EXPECT_TRUE(t.scriptEnded);
}

TEST(Loader, SizesBothStacksForTheDeepestExpression) {
    basic::LoadResult r = basic::load("10 PRINT 1 + (2 * (3 - (4 / 5)))\n20 a$ = \"x\" + (\"y\" + \"z\")\n");
    ASSERT_TRUE(r.errors.empty());
    EXPECT_EQ(r.program.numStack, 6); // five values at once, and one slot to spare
    EXPECT_EQ(r.program.strStack, 4);
}

TEST(Loader, AFunctionWithABrokenBodyLeavesTheStacksTheirSize) {
    // A DEF whose body is a mistake is left half-loaded; the lines before it still need their stacks.
    for (const char* def : {"DEF FNT=", "DEF FNT$=1", "DEF FNT(X)=X+", "DEF FNC(x) = x + @"}) {
        basic::LoadResult r =
            basic::load(std::string("10 PRINT 1 + (2 * (3 - (4 / 5))): a$ = \"x\" + (\"y\" + \"z\"): ") + def + "\n");
        EXPECT_EQ(r.errors.size(), 1u) << def;
        EXPECT_GE(r.program.numStack, 6) << def;
        EXPECT_GE(r.program.strStack, 4) << def;
    }
}

} // namespace

// Two runtimes run two programs side by side, each on a thread of its own: each screen holds its own program's
// text only, and neither run sees the other's keys, screen or sounds.
TEST(Executor, TwoRuntimesRunSideBySideOnTwoThreads) {
    testing_support::FakeHost first, second;
    const auto program = [](const char* name) {
        return std::string("10 FOR I = 1 TO 500\n20 PRINT \"") + name + "\"; I\n30 SOUND 1, 5, 300 + I\n40 NEXT I\n";
    };
    std::thread one([&] { basic::runsource(first.state, program("ONE")); });
    std::thread two([&] { basic::runsource(second.state, program("TWO")); });
    one.join();
    two.join();
    const std::string a = first.state.screen.text(), b = second.state.screen.text();
    EXPECT_NE(a.find("ONE 500"), std::string::npos) << a;
    EXPECT_NE(b.find("TWO 500"), std::string::npos) << b;
    EXPECT_EQ(a.find("TWO"), std::string::npos);
    EXPECT_EQ(b.find("ONE"), std::string::npos);
    EXPECT_EQ(first.recorder().events.size(), 1000u) << "500 tones, each played and stopped";
    EXPECT_EQ(second.recorder().events.size(), 1000u);
}
