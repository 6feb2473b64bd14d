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
    parser.setApplicationDescription("Vokala Basic: a talking desktop runtime for blind and partially sighted "
                                     "people, with a built-in talking game of sounds, melodies and tones.");
    // Our own help option: the one Qt adds also offers --help-all with Qt's display options, which this
    // command line does not take.
    parser.addOption(QCommandLineOption({"h", "help"}, "Displays this help and exits."));
    parser.addOption(QCommandLineOption({"v", "version"}, "Displays the version and exits."));
    parser.addOption(QCommandLineOption("check", "Loads PROGRAM, lists its errors and exits (1 with errors)."));
    parser.addPositionalArgument("PROGRAM", "A Vokala Basic program that Start runs instead of the built-in game.",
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
        return {0, parser.helpText(), {}, {}, false};
    } else if (parser.isSet("version")) {
        return {0, program + " " + VOKALA_VERSION + "\n", {}, {}, false};
    } else if (parser.isSet("check") && parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("--check needs a PROGRAM.");
    } else {
        return {std::nullopt, {}, {}, parser.positionalArguments().value(0), parser.isSet("check")};
    }
    return {2, {}, program + ": " + error + "\nTry '" + program + " --help' for more information.\n", {}, false};
}

} // namespace app
