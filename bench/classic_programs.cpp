// Classic BASIC programs by the folder: how many load, and how many run for a few seconds on a script of
// answers without a run-time error. bench/classic_programs.sh runs it over the shared folder of programs.
//   bench_classic_programs FOLDER [SECONDS] [-v]   (-v: the message of each program that fails)
//   bench_classic_programs FILE.bas [SECONDS]        (one program, with what it says and the answers)
#include "basic/interpreter.h"
#include "localization/cp1250.h"
#include "localization/string_table.h"
#include "runtime/commands.h"
#include "runtime/host.h"
#include "sound/wave_bank.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The run's time or its answers are used up: the program ran this far without an error.
struct Enough {};

// The answers a player gives, in turn: words, numbers and pairs. An answer that does not fit is asked
// again, so the next one in the list is tried.
const std::vector<std::string> kAnswers = {"YES", "5", "3,2", "NO", "1", "2", "4,4,4", "10", "Y", "3", "N", "0,0"};

class ScriptHost : public vkl::Host {
public:
    explicit ScriptHost(double seconds) : end_(std::chrono::steady_clock::now() + toDuration(seconds)) {}
    void checkInput() override { check(); }
    void idle() override {
        check();
        // A program that polls for a key gets one now and then.
        if (++polls_ % 50 == 0) runtime->keybuffer = kAnswers[polls_ / 50 % kAnswers.size()].substr(0, 1);
    }
    void sleepMs(int) override {}
    void waitForTone(snd::ToneJob&, int) override {}
    void speak(const std::string& text) override {
        last_ = text;
        if (echo) std::printf("%s\n", loc::fromCp1250(text).c_str());
    }
    bool echo = false;
    vkl::Runtime* runtime = nullptr; // whose keys the answers are
    std::string inputLine() override {
        check();
        if (++asked_ > 2000) throw Enough{};
        const std::string& answer = kAnswers[asked_ % kAnswers.size()];
        if (echo) std::printf("> %s\n", answer.c_str());
        return answer;
    }
    snd::WaveList& waves() override { throw Enough{}; }
    std::tm localTime() override { return {}; }
    std::uint32_t clockSeed() override { return 12345; }
    void screenChanged() override {}
    const std::string& last() const { return last_; }

private:
    static std::chrono::steady_clock::duration toDuration(double s) {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
    }
    void check() const {
        if (std::chrono::steady_clock::now() > end_) throw Enough{};
    }
    std::chrono::steady_clock::time_point end_;
    std::size_t asked_ = 0, polls_ = 0;
    std::string last_;
};

std::string readfile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [SECONDS] [-v]\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    const double seconds = argc > 2 && argv[2][0] != '-' ? std::atof(argv[2]) : 3.0;
    const bool verbose = std::string(argv[argc - 1]) == "-v";
    loc::language = loc::kEnglish;
    std::vector<fs::path> files;
    const bool one = fs::is_regular_file(folder);
    if (one) files.push_back(folder);
    else
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".bas") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int loaded = 0, ran = 0;
    for (const fs::path& file : files) {
        const std::string source = readfile(file);
        const std::vector<std::string> errors = basic::check(source);
        // A program with mistakes runs all the same: they stop it only where they are reached.
        if (!errors.empty()) {
            if (verbose)
                std::printf("%-20s has mistakes: %s (and %zu more)\n", file.filename().c_str(),
                            loc::fromCp1250(errors.front()).c_str(), errors.size() - 1);
        } else {
            ++loaded;
        }
        ScriptHost host(seconds);
        host.echo = one;
        vkl::Runtime runtime; // each program starts as on a fresh start
        runtime.sethost(&host);
        host.runtime = &runtime;
        basic::RunEnd end = basic::RunEnd::ended;
        try {
            end = basic::runsource(runtime, source);
        } catch (const Enough&) {}
        runtime.sethost(nullptr);
        if (end == basic::RunEnd::runtimeError) {
            if (verbose)
                std::printf("%-20s stops: %s\n", file.filename().c_str(), loc::fromCp1250(host.last()).c_str());
            continue;
        }
        ++ran;
    }
    std::printf("programs: %zu\nload without a mistake: %d\nrun %.0f s without an error: %d\n", files.size(), loaded,
                seconds, ran);
    return 0;
}
