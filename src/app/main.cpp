// The entry: a command-line run and a program's check need nothing but the interpreter; everything else
// (the window, the full command line, speech) is in the desktop library, loaded when it is needed.
#include "app/console.h"
#include "app/desktop_library.h"
#include "app/paths.h"
#include "app/program_file.h"
#include "app/terminal.h"
#include "sound/openal_device.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

struct SimpleRun {
    std::string program;
    bool check = false;
    bool console = false;
    bool quiet = false;
};

// The command lines that need no help text and no error: --console, --quiet and --check with at most one
// program ("-" among them). Any other, right or wrong, is the full parser's.
std::optional<SimpleRun> simplerun(int argc, char** argv) {
    SimpleRun run;
    int programs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--console") run.console = true;
        else if (a == "--quiet") run.quiet = true;
        else if (a == "--check") run.check = true;
        else if (a == "-" || (!a.empty() && a[0] != '-')) {
            run.program = a;
            ++programs;
        } else return std::nullopt;
    }
    if (programs > 1 || (run.check && run.console) || (run.check && programs == 0) || (run.quiet && !run.console))
        return std::nullopt;
    if (!run.check && !run.console) return std::nullopt;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    app::keepstandardstreams();
    // Before any thread exists: it sets the environment that the sound library reads.
    snd::prepareOutputLibrary();
    if (const std::optional<SimpleRun> run = simplerun(argc, argv)) {
        paths::use(paths::layoutfor(paths::fromProcess()));
        if (run->check) return app::checkprogram(run->program); // the settings hold the interface language
        // Without the desktop library the program still runs, and says nothing.
        return app::runconsole(run->program, run->quiet, [] {
            std::string problem;
            if (const app::DesktopLibrary* library = app::desktoplibrary(problem)) return library->speech();
            std::fprintf(stderr, "%s\n", problem.c_str());
            return app::ConsoleSpeech{};
        });
    }
    std::string problem;
    const app::DesktopLibrary* library = app::desktoplibrary(problem);
    if (!library) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    return library->windowmain(argc, argv);
}
