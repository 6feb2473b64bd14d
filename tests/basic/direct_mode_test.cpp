// Direct mode through its session: typed lines in, what is printed (and so said) out; RENUM's rewrite of
// every kind of target; SAVE and LOAD through a folder held in memory.
#include "basic/direct_mode.h"
#include "basic/loader.h"
#include "localization/cp1250.h"
#include "localization/string_table.h"
#include "support/transcript.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TranscriptHost;
using Lines = std::vector<std::string>;

// Strips spaces only, so a tab stays, and text that is all spaces gives an empty view. The result
// points into the caller's text, so that text has to outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Files by name, and a write that can be made to fail.
class MemoryFolder : public basic::ProgramFolder {
public:
    // The map keeps names sorted, which is why FILES lists a.bas before b.bas although b.bas was
    // saved first.
    std::map<std::string, std::string> files;
    std::string failure; // set: every write fails with it

    // A missing file gives nullopt, which keeps it apart from a file that exists but is empty.
    std::optional<std::string> read(const std::string& name) override {
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    // An empty answer means the write worked; other text is the reason it did not, and
    // DirectSession puts it into its message. A write that fails leaves the stored files as they
    // were.
    std::string write(const std::string& name, const std::string& bytes) override {
        if (!failure.empty()) return failure;
        files[name] = bytes;
        return {};
    }
    std::vector<std::string> programs() override {
        std::vector<std::string> out;
        for (const auto& f : files) out.push_back(f.first);
        return out;
    }
};

// The language is a global, so the fixture sets English for the expected messages and puts Czech
// back for the tests that follow. GoogleTest builds a new fixture for each test, so host, folder
// and session start fresh.
class DirectMode : public testing::Test {
protected:
    void SetUp() override { loc::language = loc::kEnglish; }
    void TearDown() override { loc::language = loc::kCzech; }

    // The prints (UTF-8) while the lines are typed one after another.
    Lines type(const Lines& lines) {
        // Only the prints come back, not other events or whether the script ended; a test that
        // needs those calls host.record itself. The session lives on between calls, so a program
        // can be typed in one call and run in the next.
        return host
            .record([&] {
                for (const std::string& l : lines) session.enter(loc::toCp1250(l));
            })
            .prints();
    }
    Lines listing() {
        Lines out;
        for (const std::string& l : session.listing()) out.push_back(loc::fromCp1250(l));
        return out;
    }

    // The declaration order matters: members are built from top to bottom, and the session is
    // constructed from the host's state and the folder.
    TranscriptHost host;
    MemoryFolder folder;
    basic::DirectSession session{host.state, folder};
};

// The cases share one session, so each must start from the clean state that the loop below sets
// up. "Ok" follows a direct command, but a numbered line that is stored without a mistake prints
// nothing.
TEST_F(DirectMode, Sessions) {
    struct Case {
        const char* name;
        Lines in, out;
    } cases[] = {
        {"a line without a number runs at once", {"PRINT 2+2"}, {" 4 ", "Ok"}},
        {"variables stay from line to line, also those the line does not name",
         {"A=5: N$=\"hi\"", "B=2", "PRINT A+B; N$"},
         {"Ok", "Ok", " 7 hi", "Ok"}},
        {"arrays stay too", {"DIM X(3): X(2)=9", "PRINT X(2)"}, {"Ok", " 9 ", "Ok"}},
        {"CLEAR in a typed line clears them", {"A=5", "CLEAR", "PRINT A"}, {"Ok", "Ok", " 0 ", "Ok"}},
        {"numbered lines go in quietly, in order, replaced and deleted by number",
         {"20 PRINT \"b\"", "10 PRINT \"a\"", "20 PRINT \"c\"", "LIST", "10", "LIST"},
         {"10 PRINT \"a\"", "20 PRINT \"c\"", "Ok", "20 PRINT \"c\"", "Ok"}},
        {"LIST a-b, a-, -b and one line",
         {"10 A=1", "20 A=2", "30 A=3", "40 A=4", "LIST 20-30", "LIST 30-", "LIST -20", "LIST 40"},
         {"20 A=2", "30 A=3", "Ok", "30 A=3", "40 A=4", "Ok", "10 A=1", "20 A=2", "Ok", "40 A=4", "Ok"}},
        {"RUN runs the program; its variables are there after it",
         {"10 X=7", "20 PRINT \"run\"", "RUN", "PRINT X"},
         {"run", "Ok", " 7 ", "Ok"}},
        {"RUN n starts at that line; RUN clears the variables",
         {"10 PRINT \"ten\"", "20 PRINT \"twenty\"; Y", "Y=3", "RUN 20"},
         {"Ok", "twenty 0 ", "Ok"}},
        {"GOTO from a typed line jumps into the program, which ends at its last line",
         {"10 PRINT \"ten\"", "20 END", "30 PRINT \"thirty\"", "GOTO 30"},
         {"thirty", "Ok"}},
        {"GOSUB from a typed line comes back to it",
         {"100 PRINT \"sub\": RETURN", "GOSUB 100: PRINT \"back\""},
         {"sub", "back", "Ok"}},
        {"STOP, a variable changed by a typed line, CONT, and no second CONT",
         {"10 A=1", "20 STOP", "30 PRINT A", "RUN", "A=42", "CONT", "CONT"},
         {"Break in line 20", "Ok", "Ok", " 42 ", "Ok", "can't continue", "Ok"}},
        {"a changed line ends the chance to continue, and the variables",
         {"10 A=1: STOP", "20 PRINT A", "RUN", "20 PRINT A+1", "CONT", "PRINT A"},
         {"Break in line 10", "Ok", "can't continue", "Ok", " 0 ", "Ok"}},
        {"STOP in a typed line", {"PRINT 1: STOP: PRINT 2"}, {" 1 ", "Break", "Ok"}},
        {"a run-time error names the program's line", {"10 PRINT 1/0", "RUN"}, {"line 10: division by zero", "Ok"}},
        {"a typed line's mistakes name no line",
         {"PRINT \"open", "PRINT 1/0"},
         {"closing quote missing", "Ok", "division by zero", "Ok"}},
        {"a numbered line's mistake is told as it goes in, and it goes in",
         {"10 PRINT \"open", "20 GOTO 500", "LIST"},
         {"line 10: closing quote missing", "10 PRINT \"open", "20 GOTO 500", "Ok"}},
        {"a program with mistakes does not RUN, but typed lines that do not need it do",
         {"10 PRINT \"open", "20 PRINT \"fine\"", "RUN", "PRINT 5", "GOTO 20"},
         {"line 10: closing quote missing", "line 10: closing quote missing", "Ok", " 5 ", "Ok",
          "line 10: closing quote missing", "Ok"}},
        {"a typed line cannot jump to a line that is not there",
         {"10 PRINT 1", "GOTO 50"},
         {"line 50 does not exist", "Ok"}},
        {"the program's end does not run into the typed line", {"10 PRINT \"x\"", "GOTO 10"}, {"x", "Ok"}},
        {"RUN of no program", {"RUN"}, {"Ok"}},
        {"NEW", {"10 PRINT 1", "A=3", "NEW", "LIST", "PRINT A"}, {"Ok", "Ok", "Ok", " 0 ", "Ok"}},
        {"DELETE a-b, and a line that is not there",
         {"10 A=1", "20 A=2", "30 A=3", "40 A=4", "DELETE 20-30", "DELETE 25", "DELETE", "LIST"},
         {"Ok", "line 25 does not exist", "Ok", "line number expected", "Ok", "10 A=1", "40 A=4", "Ok"}},
        {"a line number out of range", {"100000 PRINT 1"}, {"a line number must be from 1 to 99999"}},
        {"a blank line does nothing", {"", "   "}, {}},
        {"FILES lists the programs of the folder",
         {"SAVE \"b\"", "SAVE \"a.bas\"", "FILES"},
         {"Ok", "Ok", "a.bas", "b.bas", "Ok"}},
        {"LOAD of a missing file",
         {"LOAD \"nope\"", "LOAD"},
         {"Can't find the file nope.bas", "Ok", "file name expected", "Ok"}},
        {"INPUT in a typed line", {"INPUT \"n\"; N", "PRINT N*2"}, {"n? ", "Ok", " 14 ", "Ok"}},
        {"a line that ends open is ended before Ok", {"PRINT \"a\";"}, {"a", "", "Ok"}},
    };
    for (const Case& c : cases) {
        // Programs saved by an earlier case would otherwise turn up in the FILES case.
        folder.files.clear();
        // NEW drops the previous case's program and variables. It is entered outside type(), so
        // its own "Ok" does not get into the compared prints.
        session.enter("NEW");
        // The answer for the one case with INPUT: N becomes 7 and PRINT N*2 shows 14. It is set
        // anew each time, so no case depends on what an earlier one consumed.
        host.inputs = {"7"};
        EXPECT_EQ(type(c.in), c.out) << c.name;
    }
}

TEST_F(DirectMode, WhatIsSaidAndWhatStandsOnTheScreen) {
    // Prints the first "Ok", which is why both the spoken list and the screen begin with one.
    session.prompt();
    type({"10 PRINT \"hi\"", "PRINT 2+2", "RUN"});
    // The typed lines stand on the screen but are not said again: the typist has heard them.
    EXPECT_EQ(host.spoken, (Lines{"Ok", " 4 ", "Ok", "hi", "Ok"}));
    const auto& screen = host.state.screen.lines();
    Lines shown;
    // Eight rows hold the whole session: the first Ok, the two typed lines, 4 and its Ok, RUN, hi
    // and its Ok. Trimming takes the blanks around a row, so the spoken " 4 " is compared here as
    // "4".
    for (int row = 0; row < 8; ++row) {
        std::string line(trim(screen[static_cast<std::size_t>(row)]));
        shown.push_back(line);
    }
    EXPECT_EQ(shown, (Lines{"Ok", "10 PRINT \"hi\"", "PRINT 2+2", "4", "Ok", "RUN", "hi", "Ok"}));
}

TEST_F(DirectMode, AutoOffersNumbersUntilAnEmptyLine) {
    // Start at 100, in steps of 5. The offered text ends in a space, ready for the statement to be
    // typed behind it.
    type({"AUTO 100,5"});
    EXPECT_EQ(session.offer(), basic::DirectSession::Offer::number);
    EXPECT_EQ(session.offered(), "100 ");
    EXPECT_EQ(type({"100 PRINT 1"}), Lines{});
    EXPECT_EQ(session.offered(), "105 ");
    // The editor may change the number: the next one follows the line typed.
    type({"200 PRINT 2"});
    // 200 + 5, not 105 + 5: the step is added to the number that was really typed.
    EXPECT_EQ(session.offered(), "205 ");
    EXPECT_EQ(type({"205 "}), Lines{"Ok"});
    EXPECT_EQ(session.offer(), basic::DirectSession::Offer::none);
    EXPECT_EQ(listing(), (Lines{"100 PRINT 1", "200 PRINT 2"}));
    // Without arguments the numbers start at 10 again, not where the last AUTO stopped.
    type({"AUTO"});
    EXPECT_EQ(session.offered(), "10 ");
    EXPECT_EQ(type({""}), Lines{"Ok"});
}

TEST_F(DirectMode, EditOffersTheLineAndEditDotTheLastErrorsLine) {
    type({"10 PRINT 1", "20 PRINT 1/0", "EDIT 10"});
    EXPECT_EQ(session.offer(), basic::DirectSession::Offer::line);
    EXPECT_EQ(session.offered(), "10 PRINT 1");
    // Entering the edited line uses up the offer, so the next prompt starts empty.
    type({"10 PRINT 2"});
    EXPECT_EQ(session.offer(), basic::DirectSession::Offer::none);
    EXPECT_EQ(type({"EDIT ."}), (Lines{"line number expected", "Ok"})); // no error yet
    type({"RUN", "EDIT ."});
    EXPECT_EQ(session.offered(), "20 PRINT 1/0");
    EXPECT_EQ(type({"EDIT 15"}), (Lines{"line 15 does not exist", "Ok"}));
}

TEST_F(DirectMode, ListStopsWhenTheHostSaysSoOrAKeyIsPressed) {
    // Five lines, so that a listing that did not stop would show four more prints than expected.
    for (int n = 1; n <= 5; ++n) type({std::to_string(n) + " PRINT " + std::to_string(n)});
    // A key pressed while the first line is said.
    host.scheduled.emplace_back(0, [this] { host.state.keybuffer = "x"; });
    EXPECT_EQ(type({"LIST"}), (Lines{"1 PRINT 1", "Ok"}));
    EXPECT_TRUE(host.state.keybuffer.empty()) << "the key that stopped the listing is no program's";
    // The time is the host's present one, so the request is due as soon as the host next handles
    // its events.
    host.scheduled.emplace_back(host.now, [&] { host.state.requeststop(); });
    EXPECT_EQ(type({"LIST"}), (Lines{"1 PRINT 1", "Ok"})) << "Stop ends a listing too";
    // The listing has used up the request; if it stayed set, it could break into the next command.
    EXPECT_FALSE(host.state.stoprequested());

    Lines heard;
    MemoryFolder other;
    basic::DirectSession counted(host.state, other, [&heard](const std::string& line) {
        heard.push_back(line);
        return heard.size() < 2;
    });
    host.record([&] {
        for (int n = 1; n <= 5; ++n) counted.enter(std::to_string(n) + " A=1");
        counted.enter("LIST");
    });
    EXPECT_EQ(heard, (Lines{"1 A=1", "2 A=1"}));
}

TEST_F(DirectMode, SaveThenLoadGivesTheSameTextAsUtf8) {
    // The accented letters make the encoding visible: type() hands them over as Windows-1250, and
    // the file must hold them as UTF-8.
    const Lines program = {"10 PRINT \"Dobrý den, čtenáři\"", "20 INPUT \"Jméno\"; J$", "30 IF J$ = \"\" THEN 20",
                           "40 PRINT J$: REM konec"};
    type(program);
    EXPECT_TRUE(session.unsaved());
    EXPECT_EQ(type({"SAVE \"pozdrav\""}), Lines{"Ok"});
    EXPECT_FALSE(session.unsaved());
    EXPECT_EQ(session.name(), "pozdrav.bas");
    // The file is the listing with a bare line feed after each line, the last one included.
    std::string expected;
    for (const std::string& l : program) expected += l + "\n";
    EXPECT_EQ(folder.files["pozdrav.bas"], expected);

    // NEW empties the program first, so the listing can only come from the file.
    type({"NEW", "LOAD \"pozdrav\""});
    EXPECT_EQ(listing(), program);
    EXPECT_FALSE(session.unsaved());
    // SAVE without a name saves under the program's own.
    type({"50 END", "SAVE"});
    EXPECT_EQ(folder.files["pozdrav.bas"], expected + "50 END\n");
}

TEST_F(DirectMode, LoadReadsWindows1250AndReportsLinesWithoutNumbers) {
    // A UTF-8 mark at the start, CR LF line ends, numbers out of order, a blank line and a line
    // without a number, all in one file.
    folder.files["old.bas"] = "\xEF\xBB\xBF"
                              "20 PRINT \"b\"\r\n10 PRINT \"a\"\r\n\r\nhello\r\n";
    EXPECT_EQ(type({"LOAD \"old\""}), (Lines{"file line 4: line number expected", "Ok"}));
    EXPECT_EQ(listing(), (Lines{"10 PRINT \"a\"", "20 PRINT \"b\""}));
    // The byte E8 followed by a quote is not valid UTF-8, so the file is read as Windows-1250.
    folder.files["cp.bas"] = "10 PRINT \"\xE8\"\n"; // "č" in Windows-1250
    type({"LOAD \"cp\""});
    EXPECT_EQ(listing(), Lines{"10 PRINT \"č\""});
}

TEST_F(DirectMode, AFailedSaveSaysWhyAndKeepsTheChanges) {
    type({"10 PRINT 1"});
    folder.failure = "No space left on device";
    EXPECT_EQ(type({"SAVE \"x\""}), (Lines{"Can't write the file x.bas: No space left on device", "Ok"}));
    EXPECT_TRUE(session.unsaved());
    // The name is taken over only when the write succeeds, so the plain SAVE below still has no
    // name to use.
    EXPECT_EQ(session.name(), "");
    EXPECT_EQ(type({"SAVE"}), (Lines{"file name expected", "Ok"}));
}

// The host ends a run from outside (Ctrl+C in the console) by an exception through enter().
TEST_F(DirectMode, ARunEndedByTheHostKeepsItsVariables) {
    type({"10 A = A + 1: IF INKEY$ = \"\" THEN 10"});
    // Three polls find no key and the loop goes round. The fourth finds the list used up, and the
    // host ends the script by its exception; A has been raised four times by then, hence the 4
    // below.
    host.keys = {"", "", ""};
    // Recorded directly and not through type(), because scriptEnded is needed to prove that the
    // run ended by the exception.
    const testing_support::Transcript t = host.record([&] { session.enter("RUN"); });
    ASSERT_TRUE(t.scriptEnded);
    // The exception skipped the rest of enter(), so the caller has to report the break itself;
    // this call prints "Break" and the prompt.
    EXPECT_EQ(host.record([&] { session.interrupted(); }).prints(), (Lines{"Break", "Ok"}));
    EXPECT_EQ(type({"PRINT A"}), (Lines{" 4 ", "Ok"}));
}

// Stop (the window's Ctrl+Break) breaks into a run; what the run set stays, but it cannot go on.
TEST_F(DirectMode, StopBreaksARunThatCannotThenContinue) {
    type({"10 A = A + 1: IF INKEY$ = \"\" THEN 10"});
    // Spare empty polls, so that Stop ends the run before the script runs out of keys.
    host.keys = {"", "", "", "", ""};
    host.scheduled.emplace_back(0, [&] { host.state.requeststop(); });
    EXPECT_EQ(type({"RUN"}), (Lines{"Break in line 10", "Ok"}));
    EXPECT_FALSE(host.state.stoprequested());
    // The test asks only whether A is above 0, as the number of rounds before the stop does not
    // matter. True is -1, and CONT is refused although the variable is kept.
    EXPECT_EQ(type({"PRINT A > 0", "CONT"}), (Lines{"-1 ", "Ok", "can't continue", "Ok"}));
}

TEST_F(DirectMode, SystemEndsTheSession) {
    // No "Ok" follows, since there is no next line to prompt for.
    EXPECT_EQ(type({"SYSTEM"}), Lines{});
    EXPECT_TRUE(session.ended());
}

// Every kind of target, and the places where a number is no target.
const Lines kTargets = {
    "10 INPUT A",
    "20 IF A = 1 THEN 50 ELSE 60",
    "30 ON A GOTO 50, 60,70",
    "40 ON A GOSUB 70,80",
    "50 GOTO 90",
    "60 GO TO 80: GO SUB 70",
    "70 GOSUB 80: RETURN",
    "80 RESTORE 100: RUN 10",
    "90 PRINT \"GOTO 50\": REM GOTO 50",
    "100 DATA 50, GOTO 60: IF A THEN PRINT 60 ELSE GOTO 10 ' GOTO 10",
    "110 IFA=1THEN80ELSE90",
    "120 GOTO 999: REMARK = 70: GOTO 70",
};

TEST_F(DirectMode, RenumRewritesEveryTarget) {
    struct Case {
        const char* command;
        Lines listing;
        Lines out;
    } cases[] = {
        {"RENUM 100",
         {
             "100 INPUT A",
             "110 IF A = 1 THEN 140 ELSE 150",
             "120 ON A GOTO 140, 150,160",
             "130 ON A GOSUB 160,170",
             "140 GOTO 180",
             "150 GO TO 170: GO SUB 160",
             "160 GOSUB 170: RETURN",
             "170 RESTORE 190: RUN 100",
             "180 PRINT \"GOTO 50\": REM GOTO 50",
             "190 DATA 50, GOTO 60: IF A THEN PRINT 60 ELSE GOTO 100 ' GOTO 10",
             "200 IFA=1THEN170ELSE180",
             "210 GOTO 999: REMARK = 70: GOTO 160",
         },
         {"Ok"}},
        {"RENUM 1000,80,5",
         {
             "10 INPUT A",
             "20 IF A = 1 THEN 50 ELSE 60",
             "30 ON A GOTO 50, 60,70",
             "40 ON A GOSUB 70,1000",
             "50 GOTO 1005",
             "60 GO TO 1000: GO SUB 70",
             "70 GOSUB 1000: RETURN",
             "1000 RESTORE 1010: RUN 10",
             "1005 PRINT \"GOTO 50\": REM GOTO 50",
             "1010 DATA 50, GOTO 60: IF A THEN PRINT 60 ELSE GOTO 10 ' GOTO 10",
             "1015 IFA=1THEN1000ELSE1005",
             "1020 GOTO 999: REMARK = 70: GOTO 70",
         },
         {"Ok"}},
        {"RENUM 15,30", kTargets, {"line numbers must ascend", "Ok"}},
        {"RENUM 99990", kTargets, {"a line number must be from 1 to 99999", "Ok"}},
        {"RENUM ,,x", kTargets, {"line number expected", "Ok"}},
    };
    for (const Case& c : cases) {
        session.enter("NEW");
        // Typed in again for each case, because a successful RENUM changes both the numbers and
        // the text.
        type(kTargets);
        EXPECT_EQ(type({c.command}), c.out) << c.command;
        EXPECT_EQ(listing(), c.listing) << c.command;
    }
    // RENUM with no arguments numbers from 10 in tens; the program it gives loads as the old one did.
    session.enter("NEW");
    // 5, 7 and 9 become 10, 20 and 30, and the two jumps follow their lines.
    type({"5 GOTO 7", "7 GOSUB 9: END", "9 RETURN", "RENUM"});
    EXPECT_EQ(listing(), (Lines{"10 GOTO 20", "20 GOSUB 30: END", "30 RETURN"}));
    std::string text;
    for (const std::string& l : listing()) text += l + "\n";
    // The loader reports jumps to lines that do not exist, so an empty list shows that no target
    // was left behind.
    EXPECT_TRUE(basic::load(text).errors.empty());
}

TEST_F(DirectMode, RenumTargetsLeaveTextsCommentsAndUnknownNumbersAlone) {
    // Old number to new. 30 is left out on purpose: in "10 , 20 , 30" the first two change, and 30
    // stays with the spacing intact.
    const std::map<std::int32_t, std::int32_t> table{{10, 100}, {20, 200}};
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"GOTO 10", "GOTO 100"},
        {"goto 10", "goto 100"},
        {"GOTO10", "GOTO100"},
        {"IF X THEN 10 ELSE 20", "IF X THEN 100 ELSE 200"},
        {"ON X GOTO 10 , 20 , 30", "ON X GOTO 100 , 200 , 30"},
        {"PRINT \"GOTO 10\"; 10: GOTO 20", "PRINT \"GOTO 10\"; 10: GOTO 200"},
        {"RUNS = 10: GOTOX = 20", "RUNS = 10: GOTOX = 20"},
        {"DATA \"a:b\", 10: RESTORE 10", "DATA \"a:b\", 10: RESTORE 100"},
        {"PRINT \"open GOTO 10", "PRINT \"open GOTO 10"},
    };
    // The function works on one line's text and needs no session. GOTO10 is a jump even without a
    // space, but RUNS and GOTOX are variable names, so the numbers assigned to them stay. An open
    // quote protects everything up to the end of the line.
    for (const Case& c : cases) EXPECT_EQ(basic::renumbertargets(c.in, table), c.out) << c.in;
}

} // namespace
