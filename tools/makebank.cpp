// Build-time maker of the default sounds.dat from synthesised waves.
#include "sound/bank_file.h"
#include "sound/standard_bank.h"

#include <cstdio>
#include <exception>

// Builds the standard bank in memory and writes it to the one path given, exiting with 2 for a
// wrong call and 1 on an exception.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makebank OUT.dat\n");
        return 2;
    }
    try {
        snd::writeBank(argv[1], snd::makeStandardBank());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "makebank: %s\n", e.what());
        return 1;
    }
    return 0;
}
