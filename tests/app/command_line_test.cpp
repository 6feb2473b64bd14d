// The command line: help and version end the program with 0, anything it does not take with 2 and a message.
#include "app/command_line.h"

#include <gtest/gtest.h>

// Runs a table of argument lists through declareoptions and parsecommandline and checks what each
// outcome tells the caller. An outcome either carries an exit code with text for one of the two
// streams, or has no exit code, and then the program, check, console and quiet fields say how to
// go on. Each row is parsed on its own, so the order of the rows does not matter.
TEST(CommandLine, DecidesBeforeAnyWindow) {
    struct Case {
        QStringList arguments;
        // No value means that the start goes on; 0 and 2 end the program at once.
        std::optional<int> exitcode;
        // Both texts are looked up with contains, so a row needs to give only the telling part of
        // a message.
        const char* outContains;
        const char* errContains;
    } cases[] = {
        {{"/usr/bin/vokala"}, std::nullopt, "", ""},
        {{"/usr/bin/vokala", "--help"}, 0, "--version", ""},
        {{"/usr/bin/vokala", "-h"}, 0, "--help", ""},
        {{"/usr/bin/vokala", "--version"}, 0, "vokala " VOKALA_TEST_VERSION "\n", ""},
        {{"/usr/bin/vokala", "-v"}, 0, "vokala " VOKALA_TEST_VERSION "\n", ""},
        {{"/usr/bin/vokala", "--bogus"}, 2, "", "vokala: Unknown option 'bogus'."},
        {{"/usr/bin/vokala", "--help-all"}, 2, "", "Unknown option 'help-all'."},
        {{"/usr/bin/vokala", "game.bas", "quiz.bas"}, 2, "", "vokala: Unexpected argument 'quiz.bas'."},
        {{"/usr/bin/vokala", "--check"}, 2, "", "vokala: --check needs a PROGRAM."},
        {{"/usr/bin/vokala", "--help"}, 0, "--check", ""},
        {{"/usr/bin/vokala", "game.bas"}, std::nullopt, "", ""},
        {{"/usr/bin/vokala", "--check", "game.bas"}, std::nullopt, "", ""},
        {{"/usr/bin/vokala", "--console", "game.bas"}, std::nullopt, "", ""},
        {{"/usr/bin/vokala", "--console", "--quiet", "game.bas"}, std::nullopt, "", ""},
        {{"/usr/bin/vokala", "--help"}, 0, "--console", ""},
        {{"/usr/bin/vokala", "--console"}, std::nullopt, "", ""}, // direct mode
        {{"/usr/bin/vokala", "--quiet", "game.bas"}, 2, "", "vokala: --quiet works only with --console."},
        {{"/usr/bin/vokala", "--check", "--console", "game.bas"}, 2, "", "cannot be used together"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // A parser keeps its declared options and its last result, so each row gets a fresh one.
        QCommandLineParser parser;
        app::declareoptions(parser);
        const app::CommandLineOutcome o = app::parsecommandline(parser, c.arguments);
        EXPECT_EQ(o.exitcode, c.exitcode);
        EXPECT_TRUE(o.out.contains(c.outContains)) << o.out.toStdString();
        EXPECT_TRUE(o.err.contains(c.errContains)) << o.err.toStdString();
        if (o.exitcode == 2) {
            EXPECT_TRUE(o.err.contains("Try 'vokala --help'")) << o.err.toStdString();
        }
        // When the start goes on, nothing may have been printed, and the fields must mirror the
        // arguments.
        if (!c.exitcode) {
            EXPECT_TRUE(o.out.isEmpty() && o.err.isEmpty());
            // The size check leaves out the executable's own path, and the prefix check leaves out
            // a closing option: "--console" alone names no program, "--console game.bas" names
            // game.bas.
            const bool program = c.arguments.size() > 1 && !c.arguments.last().startsWith("--");
            EXPECT_EQ(o.program, program ? c.arguments.last() : QString());
            EXPECT_EQ(o.check, c.arguments.contains("--check"));
            EXPECT_EQ(o.console, c.arguments.contains("--console"));
            EXPECT_EQ(o.quiet, c.arguments.contains("--quiet"));
        }
    }
}
