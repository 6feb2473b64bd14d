// Prints the ten melodies, one per line as "tone:ms" notes, for the end-to-end check of the sound log.
#include "program/melodies.h"

#include <cstdio>

int main() {
    for (const auto& tune : vkl::melodies::kTunes) {
        for (const auto& note : tune) std::printf("%d:%d ", note.tone, note.ms);
        std::printf("\n");
    }
    return 0;
}
