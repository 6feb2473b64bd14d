// Processor time over wall time while a program polls INKEY$ with no key pending (goal: at most 0.01). The
// program runs on a thread of its own while the main thread runs the event loop, as in the window; the
// figure is the whole process's.
#include "program_thread.h"
#include "runtime/commands.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    bench::ProgramThread program({});

    auto cpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    };
    auto wallStart = std::chrono::steady_clock::now();
    double cpuStart = cpu();
    long polls = 0;
    program.run([&] {
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count() < seconds) {
            if (!program.runtime().inkey().empty()) std::puts("unexpected key");
            ++polls;
        }
    });
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    double used = cpu() - cpuStart;
    std::printf("inkey polling for %.1f s: %ld polls, processor time %.3f s, processor/wall %.4f (goal <= 0.01)\n",
                wall, polls, used, used / wall);
    return 0;
}
