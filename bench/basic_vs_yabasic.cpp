// The interpreter against yabasic on the same compute-heavy program (nested loops, arithmetic, text
// building, arrays); prints both times and their ratio (goal: ours at most 1.0 of yabasic's).
//   bench_basic_vs_yabasic [SCALE]   SCALE is the outer loop's count (default 1000)
// yabasic is installed for this benchmark only (apt-get install yabasic); without it only our time prints.
#include "basic/interpreter.h"
#include "runtime/host.h"
#include "runtime/commands.h"
#include "sound/wave_bank.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// What the program prints goes to the standard output; nothing waits, nothing sounds.
class BenchHost : public vkl::Host {
public:
    void processEvents() override {}
    void waitForEvents() override {}
    void idle() override {}
    void sleepMs(int) override {}
    void waitForTone(snd::ToneJob&, int) override {}
    void speak(const std::string& text) override { std::printf("  ours:    %s\n", text.c_str()); }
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

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

} // namespace

int main(int argc, char** argv) {
    const int scale = argc > 1 ? std::atoi(argv[1]) : 1000;
    BenchHost host;
    vkl::sethost(&host);
    vkl::RuntimeState runtime; // a fresh start's screen, keys and sound settings
    vkl::setstate(&runtime);

    const std::string program = ours(scale);
    auto start = std::chrono::steady_clock::now();
    basic::runsource(program);
    const double oursSeconds = seconds(std::chrono::steady_clock::now() - start);
    std::printf("ours:    %.3f s\n", oursSeconds);

    char path[] = "/tmp/vokala-bench-XXXXXX.yab";
    int fd = mkstemps(path, 4);
    if (fd < 0) return 1;
    const std::string source = yabasic(scale);
    if (write(fd, source.data(), source.size()) != static_cast<ssize_t>(source.size())) return 1;
    close(fd);
    std::fflush(stdout);
    start = std::chrono::steady_clock::now();
    const int status = std::system(("yabasic " + std::string(path) + " | sed 's/^/  yabasic: /'").c_str());
    const double theirs = seconds(std::chrono::steady_clock::now() - start);
    unlink(path);
    if (status != 0) {
        std::printf("yabasic did not run (install it: apt-get install yabasic)\n");
        return 0;
    }
    std::printf("yabasic: %.3f s\nratio ours/yabasic: %.2f\n", theirs, oursSeconds / theirs);
    vkl::setstate(nullptr);
    vkl::sethost(nullptr);
    return 0;
}
