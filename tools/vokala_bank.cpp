// vokala-bank: packs WAV files into a wave bank, lists a bank, and unpacks it into WAV files.
#include "sound/bank_file.h"
#include "sound/wav_file.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#ifndef VOKALA_VERSION
// Command-line front end that turns WAV files into a bank and back. main picks a command by its
// first word and its argument count, and each command loads what it reads into memory before it
// writes or prints. Errors travel as exceptions up to main, which prints them and sets the exit
// code.
#define VOKALA_VERSION "unknown"
#endif

namespace {

constexpr char kUsage[] = "usage:\n"
                          "  vokala-bank pack OUT.dat IN1.wav [IN2.wav ...]   (wave name = file base name)\n"
                          "  vokala-bank list BANK.dat\n"
                          "  vokala-bank unpack BANK.dat DIR\n"
                          "  vokala-bank --help | --version\n";

constexpr char kHelp[] = "vokala-bank packs WAV files into a wave bank for Vokala Basic, a talking BASIC, lists the\n"
                         "waves of a bank, and unpacks a bank into WAV files.\n\n";

// The output is written last, so an input that cannot be read or has a bad name stops the run
// before writeBank is called. A path such as snd/ding.wav gives the wave name ding.
void pack(const std::string& out, const std::vector<std::string>& inputs) {
    std::vector<snd::WaveData> waves;
    for (const std::string& in : inputs) {
        snd::WaveData w = snd::readWav(in);
        w.name = std::filesystem::path(in).stem().string();
        try {
            snd::checkWaveName(w.name);
        } catch (const snd::BankError& e) {
            // Puts the input's path before the message, since one call may pack many files.
            throw snd::BankError(in + ": " + e.what());
        }
        waves.push_back(std::move(w));
    }
    snd::writeBank(out, waves);
}

void list(const std::string& bank) {
    const std::vector<snd::WaveData> waves = snd::readBank(bank);
    std::printf("%-24s %8s %8s %4s %10s\n", "name", "rate", "channels", "bits", "samples");
    for (const snd::WaveData& w : waves) {
        // One frame holds a sample for each channel: 16-bit stereo takes 2 * 16 / 8 = 4 bytes, so
        // 4000 bytes list as 1000.
        const std::size_t frames = w.pcm.size() / static_cast<std::size_t>(w.channels * w.bitsPerSample / 8);
        std::printf("%-24s %8d %8d %4d %10zu\n", w.name.c_str(), w.sampleRate, w.channels, w.bitsPerSample, frames);
    }
}

void unpack(const std::string& bank, const std::string& dir) {
    const std::vector<snd::WaveData> waves = snd::readBank(bank);
    // Makes missing parent directories too, and accepts one that already exists. It comes after
    // readBank, so an exception there leaves no new directory behind.
    std::filesystem::create_directories(dir);
    for (const snd::WaveData& w : waves) snd::writeWav((std::filesystem::path(dir) / (w.name + ".wav")).string(), w);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Asked for, help and the version go to the standard output and are no error; a wrong call's usage is.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::printf("%s%s", kHelp, kUsage);
        return 0;
    }
    if (args.size() == 1 && (args[0] == "--version" || args[0] == "-v")) {
        std::printf("vokala-bank %s\n", VOKALA_VERSION);
        return 0;
    }
    try {
        if (args.size() >= 3 && args[0] == "pack") {
            pack(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
        } else if (args.size() == 2 && args[0] == "list") {
            list(args[1]);
        } else if (args.size() == 3 && args[0] == "unpack") {
            unpack(args[1], args[2]);
        } else {
            // Also reached by a known command with the wrong number of arguments, such as pack
            // without an input.
            std::fputs(kUsage, stderr);
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vokala-bank: %s\n", e.what());
        return 1;
    }
    return 0;
}
