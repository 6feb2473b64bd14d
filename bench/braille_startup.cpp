// How long the program's own Braille display holds start-up up when no BrlAPI server answers (goal: at most
// 100 ms), when its worker begins to try, and how long it holds the program's end.
//   bench_braille_startup [ROUNDS]
#include "braille/brlapi_display.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void measure(const char* what, const char* host, int rounds) {
    if (host) setenv("BRLAPI_HOST", host, 1);
    else unsetenv("BRLAPI_HOST");
    std::vector<double> held, attempt, ended;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        auto display = std::make_unique<braille::BrlapiDisplay>();
        display->setActive(true);
        display->show(U"hotovo", braille::LineOutput::kNoCursor);
        held.push_back(ms(Clock::now() - start));
        while (display->attempts() == 0 && Clock::now() - start < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        attempt.push_back(ms(Clock::now() - start));
        const auto end = Clock::now();
        display.reset();
        ended.push_back(ms(Clock::now() - end)); // the program's end waits a little for the worker
    }
    std::sort(held.begin(), held.end());
    std::sort(attempt.begin(), attempt.end());
    std::sort(ended.begin(), ended.end());
    std::printf("%-36s start-up held: median %.3f ms, max %.3f ms; first attempt begun after %.2f ms; "
                "end held: median %.1f ms, max %.1f ms\n",
                what, held[held.size() / 2], held.back(), attempt[attempt.size() / 2], ended[ended.size() / 2],
                ended.back());
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    measure("local server (none running)", nullptr, rounds);
    measure("closed TCP port (127.0.0.1:59000)", "127.0.0.1:59000", rounds);
    // A host that never answers: the connection attempt hangs on the worker, never on the caller.
    measure("unreachable host (10.255.255.1:0)", "10.255.255.1:0", std::min(rounds, 3));
    return 0;
}
