// Processor time over wall time while a program polls INKEY$ with no key pending (goal: at most 0.01).
#include "app/qt_host.h"
#include "runtime/commands.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    app::QtHost host({nullptr, nullptr, nullptr});
    vkl::RuntimeState runtime; // a fresh start's screen, keys and sound settings
    vkl::setstate(&runtime);
    vkl::sethost(&host);

    auto cpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    };
    auto wallStart = std::chrono::steady_clock::now();
    double cpuStart = cpu();
    long polls = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count() < seconds) {
        if (!vkl::inkey().empty()) std::puts("unexpected key");
        ++polls;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    double used = cpu() - cpuStart;
    std::printf("inkey polling for %.1f s: %ld polls, processor time %.3f s, processor/wall %.4f (goal <= 0.01)\n",
                wall, polls, used, used / wall);
    vkl::sethost(nullptr);
    vkl::setstate(nullptr);
    return 0;
}
