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
    QString program;    // the user's program that Start runs instead of the built-in game; empty: the game
    bool check = false; // only load the program and list its errors
};

// Parses the arguments (the first one is the executable). --help and --version give their text and 0; an
// unknown option, a second program file, or --check without one gives a message and 2.
CommandLineOutcome parsecommandline(QCommandLineParser& parser, const QStringList& arguments);

} // namespace app
