// The entry: the command line, the application object, the windows in their order, the message loop.
#include "ui/main_window.h"
#include "ui/input_dialog.h"
#include "ui/environment_dialog.h"
#include "ui/voice_dialog.h"
#include "ui/sounds_dialog.h"
#include "ui/screen_review.h"
#include "ui/about_box.h"
#include "input/keyboard.h"
#include "app/command_line.h"
#include "app/paths.h"
#include "app/program_file.h"
#include "ui/wiring.h"
#include "speech/speech_state.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char** argv) {
    QCommandLineParser parser;
    app::CommandLineOutcome outcome;
    {
        // Parsed before the window system is touched, so that --help, --version and --check need no display.
        QCoreApplication core(argc, argv);
        app::declareoptions(parser);
        outcome = app::parsecommandline(parser, core.arguments());
        if (outcome.exitcode) {
            std::fputs(outcome.out.toLocal8Bit().constData(), stdout);
            std::fputs(outcome.err.toLocal8Bit().constData(), stderr);
            return *outcome.exitcode;
        }
        if (outcome.check) {
            paths::use(paths::layoutfor(paths::fromProcess())); // the settings hold the interface language
            return app::checkprogram(outcome.program);
        }
    }
    // Made before the application object: the engines are released when that goes.
    speech::SpeechState speech;
    speech::setstate(&speech);
    QApplication application(argc, argv);
    // Before the main window reads its settings and data files.
    paths::use(paths::layoutfor(paths::fromProcess()));
    input::installKeyStateTracker(application);
    MainWindow form1;
    form1.programfile = outcome.program;
    app::createDialogs(form1);
    form1.show();
    return application.exec();
}
