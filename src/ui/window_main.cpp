// The desktop library's entry: the full command line, the application object, the windows in their order,
// the message loop; and the console's speech.
#include "ui/main_window.h"
#include "ui/input_dialog.h"
#include "ui/environment_dialog.h"
#include "ui/voice_dialog.h"
#include "ui/sounds_dialog.h"
#include "ui/screen_review.h"
#include "ui/about_box.h"
#include "input/keyboard.h"
#include "app/command_line.h"
#include "app/console.h"
#include "app/console_speech.h"
#include "app/desktop_library.h"
#include "app/paths.h"
#include "app/program_file.h"
#include "ui/wiring.h"
#include "speech/speech_state.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kNoDisplay[] = "vokala: no display to open the window on; to run a program in this terminal, use "
                              "vokala --console PROGRAM\n";

// Whether the window can be shown at all: a display server, or a platform chosen by hand (offscreen, say).
bool displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

// A display that is named but cannot be reached ends Qt's start-up with a fatal message and an abort;
// the user gets the same one line as without a display, and the status of a failure. Qt's own words (the
// platform plugin's complaints and the fatal message) go before it when VOKALA_QT_LOG is set, for bug
// reports and the end-to-end tests. The handler is Qt's own again once the application object exists.
QtMessageHandler qtHandler = nullptr;

bool qtLog() {
    const char* value = std::getenv("VOKALA_QT_LOG");
    return value && *value;
}

void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool platform = QString(context.category ? context.category : "").startsWith("qt.qpa");
    if (type == QtFatalMsg || platform) {
        if (qtLog()) std::fprintf(stderr, "qt: %s\n", qPrintable(text));
        if (type != QtFatalMsg) return; // says the same at length as the fatal message that follows
        std::fputs(kNoDisplay, stderr);
        std::_Exit(1);
    }
    if (qtHandler) qtHandler(type, context, text);
    else std::fprintf(stderr, "%s\n", qPrintable(text));
}

int windowmain(int argc, char** argv) {
    QCommandLineParser parser;
    app::CommandLineOutcome outcome;
    {
        // Parsed before the window system is touched, so that --help, --version, --check and --console need no
        // display.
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
            return app::checkprogram(outcome.program.toStdString());
        }
        if (outcome.console) {
            // No window and no display: the application object of the parse is all the run needs.
            paths::use(paths::layoutfor(paths::fromProcess()));
            return app::runconsole(outcome.program.toStdString(), outcome.quiet, app::threadspeech);
        }
    }
    if (!displayAvailable()) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }
    // Made before the application object: the engines are released when that goes.
    speech::SpeechState speech;
    speech::setstate(&speech);
    qtHandler = qInstallMessageHandler(startupMessages);
    QApplication application(argc, argv);
    qInstallMessageHandler(qtHandler);
    // Before the main window reads its settings and data files.
    paths::use(paths::layoutfor(paths::fromProcess()));
    MainWindow form1;
    // The held keys of the whole application go into the window's keyboard state; the tracker goes before the
    // window that owns that state.
    input::KeyStateTracker heldKeys(application, form1.session().input());
    form1.programfile = outcome.program;
    form1.showtitle();
    app::createDialogs(form1);
    form1.show();
    return application.exec();
}

} // namespace

extern "C" const app::DesktopLibrary* vokala_desktop_library() {
    static const app::DesktopLibrary library{windowmain, app::threadspeech};
    return &library;
}
