// The command line: what it accepts, and the answers that end the program before any window opens.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// Declares every option and argument of the program; a new one is declared here.
void declareoptions(QCommandLineParser& parser);

struct CommandLineOutcome {
    std::optional<int> exitcode; // set: print out and err, then end with this code; unset: the program goes on
    QString out;
    QString err;
    QString program;      // the user's program that Start runs instead of the built-in game; empty: the game
    bool check = false;   // only load the program and list its errors
    bool console = false; // run the program without a window, on the standard input and output (none: direct mode)
    bool quiet = false;   // the console says nothing: the user's own screen reader reads the output
};

// Parses the arguments (the first one is the executable). --help and --version give their text and 0; an
// unknown option, a second program file, --check without one, --check and --console together, or --quiet
// without --console gives a message and 2.
CommandLineOutcome parsecommandline(QCommandLineParser& parser, const QStringList& arguments);

} // namespace app
