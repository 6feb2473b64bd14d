// The console interpreter beside yabasic and Lua 5.4, as a terminal user meets them: the start-up of a
// one-line program, 100,000 lines printed to a file, and work of each kind (arrays, floating point,
// strings, subroutine calls, printing). Prints each figure with its ratios to both peers and whether the
// limits hold: start-up at most twice yabasic's and 100,000 lines at most twice Lua's (whole processes),
// the engine at or below Lua's on work of every kind.
//   bench_console_vs_peers [RUNS [VOKALA]]   RUNS rounds (default 15), each of which runs every contender once;
//   VOKALA is the executable (default: the ready folder's). Exit status 1 when a limit is missed.
// Times are CPU times (user + system, from the kernel's accounting of the child), their medians over the
// rounds; a ratio is the median of the rounds' own ratios, ours to the peer's in the same round.
// Whole process: each program run as its own process, output to a file. Engine alone: each contender's
// whole time less its median time for an empty program, measured alike for all three. Beside them, for
// reference: ours run in this process (load and run, no process at all), and the best runs' ratio.
// This machine is a shared virtual one: every program on it (ours, Lua and a plain loop in C alike) now
// and then runs up to twice as slow for a second or so. Pairing the runs of a round rides that out where
// separate medians may not; a figure in this process also depends on where this process's earlier work
// left the heap, which is why it is shown but not judged.
// yabasic and lua5.4 are installed for the benchmarks (scripts/setup.sh lists them).
#include "basic/interpreter.h"
#include "runtime/commands.h"
#include "runtime/host.h"
#include "sound/wave_bank.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef VOKALA_READY_DIR
#define VOKALA_READY_DIR "build/ready"
#endif

namespace {

// One program in the three languages.
struct Workload {
    const char* name;
    std::string ours, yabasic, lua;
    // The limit of ours/lua (the printing figure's) or of ours/yabasic (the start-up's); 0: ours/lua <= 1.
    double limit = 1.0;
    bool againstYabasic = false;
};

std::string n(int v) { return std::to_string(v); }

std::vector<Workload> workloads() {
    std::vector<Workload> w;
    w.push_back({"start-up (one line)", "10 PRINT \"hi\"\n", "print \"hi\"\n", "print(\"hi\")\n", 2.0, true});
    w.push_back({"100,000 lines to a file", "10 FOR I = 1 TO 100000: PRINT \"line \"; I: NEXT I\n",
                 "for i = 1 to 100000 : print \"line \", i : next i\n",
                 "for i = 1, 100000 do print(\"line \" .. i) end\n", 2.0});
    const int rounds = 300, size = 10000;
    w.push_back({"arrays",
                 "10 DIM A(" + n(size) + "): S = 0\n20 FOR R = 1 TO " + n(rounds) + "\n30 FOR I = 1 TO " + n(size) +
                     ": A(I) = A(I - 1) + I MOD 13: NEXT I\n40 FOR I = 1 TO " + n(size) +
                     ": S = S + A(I) - A(I - 1): NEXT I\n50 NEXT R\n60 PRINT S\n",
                 "dim a(" + n(size) + ") : s = 0\nfor r = 1 to " + n(rounds) + "\n  for i = 1 to " + n(size) +
                     " : a(i) = a(i - 1) + mod(i, 13) : next i\n  for i = 1 to " + n(size) +
                     " : s = s + a(i) - a(i - 1) : next i\nnext r\nprint s\n",
                 "local a = {}\nfor i = 0, " + n(size) + " do a[i] = 0 end\nlocal s = 0\nfor r = 1, " + n(rounds) +
                     " do\n  for i = 1, " + n(size) + " do a[i] = a[i - 1] + i % 13 end\n  for i = 1, " + n(size) +
                     " do s = s + a[i] - a[i - 1] end\nend\nprint(s)\n"});
    const int steps = 2000000;
    w.push_back({"floating point",
                 "10 S = 0: X = 0\n20 FOR I = 1 TO " + n(steps) +
                     "\n30 X = X + 0.5: S = S + SQR(X) * 1.0001 / (X + 1) - SIN(X) * 0.5\n40 NEXT I\n50 PRINT INT(S)\n",
                 "s = 0 : x = 0\nfor i = 1 to " + n(steps) +
                     "\n  x = x + 0.5 : s = s + sqrt(x) * 1.0001 / (x + 1) - sin(x) * 0.5\nnext i\nprint int(s)\n",
                 "local s, x = 0, 0\nlocal sqrt, sin = math.sqrt, math.sin\nfor i = 1, " + n(steps) +
                     " do\n  x = x + 0.5\n  s = s + sqrt(x) * 1.0001 / (x + 1) - sin(x) * 0.5\nend\n"
                     "print(math.floor(s))\n"});
    const int texts = 2500, length = 300;
    w.push_back({"strings",
                 "10 C = 0\n20 FOR R = 1 TO " + n(texts) + "\n30 T$ = \"\": FOR I = 1 TO " + n(length) +
                     ": T$ = T$ + CHR$(65 + I MOD 26): NEXT I\n40 FOR I = 1 TO " + n(length) +
                     ": C = C + ASC(MID$(T$, I, 1)) + LEN(LEFT$(T$, I MOD 10)): NEXT I\n50 NEXT R\n60 PRINT C\n",
                 "c = 0\nfor r = 1 to " + n(texts) + "\n  t$ = \"\" : for i = 1 to " + n(length) +
                     " : t$ = t$ + chr$(65 + mod(i, 26)) : next i\n  for i = 1 to " + n(length) +
                     " : c = c + asc(mid$(t$, i, 1)) + len(left$(t$, mod(i, 10))) : next i\nnext r\nprint c\n",
                 "local c = 0\nfor r = 1, " + n(texts) + " do\n  local t = ''\n  for i = 1, " + n(length) +
                     " do t = t .. string.char(65 + i % 26) end\n  for i = 1, " + n(length) +
                     " do c = c + string.byte(t, i) + #string.sub(t, 1, i % 10) end\nend\nprint(c)\n"});
    const int calls = 2500000;
    w.push_back({"subroutine calls (GOSUB)",
                 "10 S = 0\n20 FOR I = 1 TO " + n(calls) +
                     ": GOSUB 100: NEXT I\n30 PRINT S\n40 END\n"
                     "100 S = S + I MOD 7: RETURN\n",
                 "s = 0\nfor i = 1 to " + n(calls) +
                     " : gosub add : next i\nprint s\nend\nlabel add\n"
                     "  s = s + mod(i, 7)\nreturn\n",
                 "local s = 0\nlocal function add(i) s = s + i % 7 end\nfor i = 1, " + n(calls) +
                     " do add(i) end\nprint(s)\n"});
    const int lines = 100000;
    w.push_back({"printing (numbers and texts)", "10 FOR I = 1 TO " + n(lines) + ": PRINT I; \"x\"; I * 0.5: NEXT I\n",
                 "for i = 1 to " + n(lines) + " : print i, \"x\", i * 0.5 : next i\n",
                 "for i = 1, " + n(lines) + " do print(i, 'x', i * 0.5) end\n"});
    return w;
}

// Nothing waits, nothing sounds: the engine alone.
class BenchHost : public vkl::Host {
public:
    void checkInput() override {}
    void idle() override {}
    void sleepMs(int) override {}
    void waitForTone(snd::ToneJob&, int) override {}
    void speak(const std::string&) override {}
    std::string inputLine() override { return {}; }
    snd::WaveList& waves() override { throw std::logic_error("the benchmark plays no sound"); }
    std::tm localTime() override { return {}; }
    std::uint32_t clockSeed() override { return 1; }
    void screenChanged() override {}
};

double cpu(const rusage& r) {
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Runs the command with its output to `out` and returns its CPU time, or a negative time when it failed.
double runprocess(const std::vector<std::string>& argv, const std::string& out, const std::string& folder) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        if (fd < 0 || in < 0) _exit(126);
        dup2(fd, STDOUT_FILENO);
        dup2(in, STDIN_FILENO);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return cpu(usage);
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string writefile(const std::string& folder, const std::string& name, const std::string& text) {
    const std::string path = folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

struct Contender {
    const char* name;
    std::vector<std::string> command; // the program's path is appended
    const char* suffix;
};

// Ours in this process: load and run, its CPU time.
double engineOnce(const std::string& source) {
    vkl::Runtime runtime;
    BenchHost host;
    runtime.sethost(&host);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    basic::runsource(runtime, source, [&](const std::string& m) { std::fprintf(stderr, "ours: %s\n", m.c_str()); });
    getrusage(RUSAGE_SELF, &after);
    runtime.sethost(nullptr);
    return cpu(after) - cpu(before);
}

// The CPU times of each contender on one program, and of ours in this process (when `source` is given), in
// rounds: each round runs every contender once, one after the other, so that a busy spell of the machine
// disturbs a whole round rather than one contender.
struct Times {
    std::vector<std::vector<double>> runs; // by contender, then ours in this process; empty for one that failed

    double median(std::size_t c) const { return runs[c].empty() ? -1 : ::median(runs[c]); }
    double best(std::size_t c) const {
        return runs[c].empty() ? -1 : *std::min_element(runs[c].begin(), runs[c].end());
    }
    // The median over the rounds of ours's time to the peer's in the same round, each less its own start-up.
    double ratio(std::size_t peer, double oursStart = 0, double peerStart = 0) const {
        if (runs[0].empty() || runs[peer].size() != runs[0].size()) return -1;
        std::vector<double> r;
        for (std::size_t i = 0; i < runs[0].size(); ++i) {
            const double theirs = runs[peer][i] - peerStart;
            if (theirs > 0) r.push_back((runs[0][i] - oursStart) / theirs);
        }
        return r.size() == runs[0].size() ? ::median(r) : -1;
    }
};

Times measure(const std::vector<Contender>& contenders, const std::vector<std::string>& programs,
              const std::string& folder, int runs, const std::string* source = nullptr) {
    Times times{std::vector<std::vector<double>>(contenders.size() + 1)};
    std::vector<bool> failed(contenders.size(), false);
    for (int r = 0; r < runs; ++r) {
        // Ours first, then the peers from the last (Lua), so that ours and Lua run side by side: yabasic's long
        // runs between them would leave a slow spell room to fall on one of the two alone.
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            const std::size_t c = i == 0 ? 0 : contenders.size() - i;
            if (failed[c]) continue;
            std::vector<std::string> argv = contenders[c].command;
            argv.push_back(programs[c]);
            const double t = runprocess(argv, folder + "/out-" + contenders[c].name + ".txt", folder);
            if (t < 0) failed[c] = true;
            else times.runs[c].push_back(t);
        }
        if (source) times.runs.back().push_back(engineOnce(*source));
    }
    for (std::size_t c = 0; c < contenders.size(); ++c)
        if (failed[c]) times.runs[c].clear();
    return times;
}

void ratio(const char* label, double r) {
    if (r < 0) std::printf("  %-14s  -    ", label);
    else std::printf("  %-14s %5.2f", label, r);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string vokala = argc > 2 ? argv[2] : std::string(VOKALA_READY_DIR) + "/vokala";
    char folderTemplate[] = "/tmp/vokala-peers-XXXXXX";
    if (!mkdtemp(folderTemplate)) return 2;
    const std::string folder = folderTemplate;
    const std::vector<Contender> contenders = {{"ours", {vokala, "--console", "--quiet"}, ".bas"},
                                               {"yabasic", {"yabasic"}, ".yab"},
                                               {"lua", {"lua5.4"}, ".lua"}};

    // Each contender's start-up, taken off its whole time for its engine alone.
    const Times empty = measure(contenders,
                                {writefile(folder, "empty.bas", "10 END\n"), writefile(folder, "empty.yab", "end\n"),
                                 writefile(folder, "empty.lua", "\n")},
                                folder, runs);

    std::printf("CPU seconds, medians of %d rounds; ratios are ours to the peer's, medians of the rounds' ratios\n",
                runs);
    std::printf("%-30s %8s %8s %8s %8s   %-37s %-37s %-13s %s\n", "", "ours", "yabasic", "lua5.4", "ours in",
                "whole process", "engine alone", "best /lua", "limit");
    const auto start = [&](std::size_t c) { return empty.median(c); };
    bool allMet = true;
    for (const Workload& w : workloads()) {
        const std::vector<std::string> programs = {writefile(folder, "w.bas", w.ours),
                                                   writefile(folder, "w.yab", w.yabasic),
                                                   writefile(folder, "w.lua", w.lua)};
        const Times t = measure(contenders, programs, folder, runs, &w.ours);
        std::printf("%-30s %8.4f %8.4f %8.4f %8.4f ", w.name, t.median(0), t.median(1), t.median(2), t.median(3));
        const double wholeYabasic = t.ratio(1), wholeLua = t.ratio(2);
        const double aloneLua = t.ratio(2, start(0), start(2));
        const double bestOurs = t.best(0) - empty.best(0), bestLua = t.best(2) - empty.best(2);
        ratio("/yabasic", wholeYabasic);
        ratio("/lua", wholeLua);
        // The one-line program is all start-up: what is left of it after the start-up is noise.
        const bool work = !w.againstYabasic;
        ratio(" /yabasic", work ? t.ratio(1, start(0), start(1)) : -1);
        ratio("/lua", work ? aloneLua : -1);
        ratio(" ", work && bestOurs > 0 && bestLua > 0 ? bestOurs / bestLua : -1);
        // Start-up and printing are the whole process's; work of each kind is the engine's, at or below Lua's.
        const bool engine = !w.againstYabasic && w.limit == 1.0;
        const double judged = engine ? aloneLua : w.againstYabasic ? wholeYabasic : wholeLua;
        const bool met = judged > 0 && judged <= w.limit;
        allMet = allMet && met;
        std::printf("  %s <= %.0fx %s: %s\n", engine ? "engine" : "whole", w.limit,
                    w.againstYabasic ? "yabasic" : "lua", met ? "met" : "MISSED");
    }
    std::printf("an empty program's whole process: ours %.4f, yabasic %.4f, lua5.4 %.4f\n", start(0), start(1),
                start(2));
    std::printf("ours in: our engine run in this benchmark's process; best /lua: engine alone, the best runs' ratio\n");
    std::system(("rm -rf '" + folder + "'").c_str());
    return allMet ? 0 : 1;
}
