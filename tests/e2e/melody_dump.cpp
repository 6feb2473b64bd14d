// Prints the ten melodies as the built-in game plays them, one per line as "tone:ms" notes (a pause is tone
// 0), for the end-to-end check of the sound log: the game runs on the interpreter against the transcript
// host, each time with a seed that makes its first RND choose the melody.
#include "basic/interpreter.h"
#include "support/transcript.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// The seed after which the first RND(1) of a run gives INT(RND(1) * 10 + 1) = melody.
std::uint32_t seedfor(int melody) {
    for (std::uint32_t s = 1;; ++s) {
        std::uint32_t next = s * 134775813u + 1u;
        if (static_cast<int>(std::trunc(next / 4294967296.0 * 10 + 1)) == melody) return s;
    }
}

} // namespace

int main() {
    using testing_support::Event;
    for (int melody = 1; melody <= 10; ++melody) {
        testing_support::TranscriptHost host;
        host.state.runreset();
        host.keys = {" ", "l", "+"};
        host.seed = seedfor(melody);
        const testing_support::Transcript t = host.record([&] { basic::rungame(host.state); });
        // After "l": the pause before the melody, its notes, then the hint.
        const int l = t.findKey("l");
        if (l < 0) return 1;
        bool pause = true;
        for (auto e = t.events.begin() + l + 1; e != t.events.end() && e->kind != Event::Key; ++e) {
            if (e->kind != Event::Sound || !e->passed) continue;
            if (!pause)
                std::printf("%d:%d ", static_cast<int>(e->passed->tones.at(0)), static_cast<int>(e->passed->duration));
            pause = false;
        }
        std::printf("\n");
    }
    return 0;
}
