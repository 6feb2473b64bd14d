// The options of the program and what the parse of the command line decides.
#include "app/command_line.h"

#include <QFileInfo>

#ifndef VOKALA_VERSION
#define VOKALA_VERSION "unknown"
#endif

namespace app {

namespace {

// Positional arguments that declareoptions declares (the program file); any further one is refused.
constexpr qsizetype kArguments = 1;

} // namespace

void declareoptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        "Vokala Basic, a talking BASIC: your programs and a built-in game, for blind and partially sighted "
        "people. Without PROGRAM the window runs the built-in talking game of sounds, melodies and tones.");
    // Our own help option: the one Qt adds also offers --help-all with Qt's display options, which this
    // command line does not take.
    parser.addOption(QCommandLineOption({"h", "help"}, "Displays this help and exits."));
    parser.addOption(QCommandLineOption({"v", "version"}, "Displays the version and exits."));
    parser.addOption(QCommandLineOption("check", "Loads PROGRAM, lists its errors and exits (1 with errors)."));
    parser.addOption(QCommandLineOption("console", "Runs PROGRAM without a window, as a command-line interpreter "
                                                   "(- reads it from the standard input): printed lines go to the "
                                                   "standard output, INPUT and INKEY$ read the standard input, "
                                                   "errors go to the standard error as FILE:LINE: message. Exits "
                                                   "with 0 when it ends, 1 after an error or STOP, 2 when the file "
                                                   "cannot be read, 3 when the input ends during INPUT or INKEY$. "
                                                   "Without PROGRAM, direct mode: type lines, LIST, RUN, SAVE; "
                                                   "SYSTEM or the end of the input leaves."));
    parser.addOption(QCommandLineOption("quiet", "With --console: speaks nothing, leaving the output to your own "
                                                 "screen reader."));
    parser.addPositionalArgument("PROGRAM",
                                 "A Vokala Basic program that Start runs instead of the built-in game (with "
                                 "--console or --check, - is the standard input).",
                                 "[PROGRAM]");
}

CommandLineOutcome parsecommandline(QCommandLineParser& parser, const QStringList& arguments) {
    const QString program = arguments.isEmpty() ? QStringLiteral("vokala") : QFileInfo(arguments.first()).fileName();
    QString error;
    if (!parser.parse(arguments)) {
        error = parser.errorText();
    } else if (parser.positionalArguments().size() > kArguments) {
        error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().at(kArguments));
    } else if (parser.isSet("help")) {
        return {0, parser.helpText(), {}, {}, false, false, false};
    } else if (parser.isSet("version")) {
        return {0, program + " " + VOKALA_VERSION + "\n", {}, {}, false, false, false};
    } else if (parser.isSet("check") && parser.isSet("console")) {
        error = QStringLiteral("--check and --console cannot be used together.");
    } else if (parser.isSet("check") && parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("--check needs a PROGRAM.");
    } else if (parser.isSet("quiet") && !parser.isSet("console")) {
        error = QStringLiteral("--quiet works only with --console.");
    } else {
        CommandLineOutcome run;
        run.program = parser.positionalArguments().value(0);
        run.check = parser.isSet("check");
        run.console = parser.isSet("console");
        run.quiet = parser.isSet("quiet");
        return run;
    }
    return {2,     {},   program + ": " + error + "\nTry '" + program + " --help' for more information.\n", {}, false,
            false, false};
}

} // namespace app
