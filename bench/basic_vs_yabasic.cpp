// The interpreter against yabasic and Lua 5.4 on the same compute-heavy program (nested loops, arithmetic,
// text building, arrays); prints the times and their ratios (goals: ours at most 0.3 of yabasic's, and at
// or below Lua's).
//   bench_basic_vs_yabasic [SCALE [RUNS]]   SCALE is the outer loop's count (default 1000); each program runs
//   RUNS times (default 5) and its best time counts, so that a busy machine disturbs the ratios less.
// yabasic and lua5.4 are installed for this benchmark only (scripts/setup.sh lists them); without one, its
// time is left out.
#include "basic/interpreter.h"
#include "runtime/host.h"
#include "runtime/commands.h"
#include "sound/wave_bank.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// What the program prints goes to the standard output; nothing waits, nothing sounds.
class BenchHost : public vkl::Host {
public:
    void checkInput() override {}
    void idle() override {}
    void sleepMs(int) override {}
    void waitForTone(snd::ToneJob&, int) override {}
    void speak(const std::string& text) override {
        if (!quiet) std::printf("  ours:    %s\n", text.c_str());
    }
    bool quiet = false;
    std::string inputLine() override { return {}; }
    snd::WaveList& waves() override { throw std::logic_error("the benchmark plays no sound"); }
    std::tm localTime() override { return {}; }
    std::uint32_t clockSeed() override { return 1; }
    void screenChanged() override {}
};

// The same program twice: our dialect with line numbers, and yabasic's (mod() for MOD, block IFs).
std::string ours(int scale) {
    return "10 DIM a(1000): s = 0: c = 0\n"
           "20 FOR r = 1 TO " +
           std::to_string(scale) +
           "\n"
           "30 FOR i = 0 TO 1000: a(i) = i * r / 3 + a(i) * 0.5: NEXT i\n"
           "40 FOR i = 1 TO 1000: s = s + a(i) - a(i - 1) * 0.25 + (i MOD 7)\n"
           "50 IF s > 1000000 THEN s = s / 7\n"
           "60 NEXT i\n"
           "70 t$ = \"\": FOR i = 1 TO 200: t$ = t$ + CHR$(65 + i - INT(i / 26) * 26): NEXT i\n"
           "80 FOR j = 1 TO 20: FOR k = 1 TO 20: c = c + ASC(MID$(t$, j * k / 4 + 1, 1)) MOD 3: NEXT k: NEXT j\n"
           "90 NEXT r\n"
           "100 PRINT INT(s); \" \"; c; \" \"; LEN(t$)\n";
}

std::string yabasic(int scale) {
    return "dim a(1000)\ns = 0 : c = 0\n"
           "for r = 1 to " +
           std::to_string(scale) +
           "\n"
           "  for i = 0 to 1000 : a(i) = i * r / 3 + a(i) * 0.5 : next i\n"
           "  for i = 1 to 1000\n"
           "    s = s + a(i) - a(i - 1) * 0.25 + mod(i, 7)\n"
           "    if s > 1000000 then\n      s = s / 7\n    endif\n"
           "  next i\n"
           "  t$ = \"\" : for i = 1 to 200 : t$ = t$ + chr$(65 + i - int(i / 26) * 26) : next i\n"
           "  for j = 1 to 20 : for k = 1 to 20 : c = c + mod(asc(mid$(t$, int(j * k / 4) + 1, 1)), 3) : next k : "
           "next j\n"
           "next r\n"
           "print int(s), \" \", c, \" \", len(t$)\n";
}

// The same work in Lua, written as a Lua programmer would: local variables, a table from index 0.
std::string lua(int scale) {
    return "local a = {}\nfor i = 0, 1000 do a[i] = 0 end\nlocal s, c, t = 0, 0, ''\n"
           "for r = 1, " +
           std::to_string(scale) +
           " do\n"
           "  for i = 0, 1000 do a[i] = i * r / 3 + a[i] * 0.5 end\n"
           "  for i = 1, 1000 do\n"
           "    s = s + a[i] - a[i - 1] * 0.25 + i % 7\n"
           "    if s > 1000000 then s = s / 7 end\n"
           "  end\n"
           "  t = '' for i = 1, 200 do t = t .. string.char(65 + i - (i // 26) * 26) end\n"
           "  for j = 1, 20 do for k = 1, 20 do c = c + string.byte(t, j * k // 4 + 1) % 3 end end\n"
           "end\n"
           "print(math.floor(s), c, #t)\n";
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs the source with an installed interpreter and returns its best time of `runs`, or a negative time when it
// did not run. Only the first run's output is shown.
double external(const char* interpreter, const std::string& source, const char* suffix, int runs) {
    std::string path = std::string("/tmp/vokala-bench-XXXXXX") + suffix;
    int fd = mkstemps(path.data(), static_cast<int>(std::strlen(suffix)));
    if (fd < 0) return -1;
    const bool written = write(fd, source.data(), source.size()) == static_cast<ssize_t>(source.size());
    close(fd);
    if (!written) return -1;
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        const std::string command = std::string(interpreter) + " " + path +
                                    (i == 0 ? " | sed 's/^/  " + std::string(interpreter) + ": /'" : " >/dev/null");
        const int status = std::system(command.c_str());
        const double t = seconds(std::chrono::steady_clock::now() - start);
        if (status != 0) break;
        if (best < 0 || t < best) best = t;
    }
    unlink(path.c_str());
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const int scale = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    BenchHost host;
    vkl::Runtime runtime; // a fresh start's screen, keys and sound settings
    runtime.sethost(&host);

    const std::string program = ours(scale);
    double oursSeconds = -1;
    for (int i = 0; i < runs; ++i) {
        host.quiet = i > 0;
        auto start = std::chrono::steady_clock::now();
        basic::runsource(runtime, program);
        const double t = seconds(std::chrono::steady_clock::now() - start);
        if (oursSeconds < 0 || t < oursSeconds) oursSeconds = t;
    }
    std::printf("ours:    %.3f s\n", oursSeconds);

    const double yab = external("yabasic", yabasic(scale), ".yab", runs);
    if (yab < 0) std::printf("yabasic did not run (install it: apt-get install yabasic)\n");
    else std::printf("yabasic: %.3f s\nratio ours/yabasic: %.2f\n", yab, oursSeconds / yab);
    const double lu = external("lua5.4", lua(scale), ".lua", runs);
    if (lu < 0) std::printf("lua5.4 did not run (install it: apt-get install lua5.4)\n");
    else std::printf("lua5.4:  %.3f s\nratio ours/lua: %.2f\n", lu, oursSeconds / lu);
    runtime.sethost(nullptr);
    return 0;
}
