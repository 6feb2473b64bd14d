// The fixture of the built-in game's tests: a clean runtime, a transcript host, the game run by the
// interpreter, and the expected pieces of a run.
#pragma once

#include "basic/interpreter.h"
#include "support/transcript.h"
#include "runtime/commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace game_tests {

using testing_support::Event;
using testing_support::Transcript;
using testing_support::TranscriptHost;
using Lines = std::vector<std::string>;

namespace text {
// The leading "," and ";" belong to the expected output, because tests compare printed text
// exactly. host.spoken holds the text without them: ",hra zvuky." is printed and "hra zvuky."
// spoken. Respelling any of these texts breaks the comparison.
inline const std::string title = ",hra zvuky.";
inline const std::string switchkeys = ";prepňi režim vyslovovaňia klávesňice na zvuky.";
inline const std::string question1 = ";chceš pravidlá? stlač hociktorú klávesu okrem medzerníka.";
// The tone game asks the same question without the leading ";", so the two strings can't be
// merged.
inline const std::string question2 = "chceš pravidlá? stlač hociktorú klávesu okrem medzerníka.";
inline const Lines soundrules = {
    ";zahrám ti ruozne zvuky.",
    "vyberať si ich buďeš pomocou kombinácií troch lavých dolných kláves.",
    "okrem nich sa používajú nasledovné kombinácie.",
    "špeciálny podprogram;, medzerník.",
    "ukončeňie hry;, bod číslo štyri.",
    "zopakujem kódy;, body číslo štyri a peť.",
};
inline const std::string soundplay = ";základný program; hraj!";
inline const std::string hint = "stlač ešťe raz tú istú kombináciu.";
inline const std::string farewell = "škoda, že sa už musíme rozlúčiť.";
inline const std::string bye = "tak, ahoj!";
inline const std::string toneplay = ";hra s tónmy; hraj!";
inline const std::string toneintro = ";vstúpil si do špeciálneho podprogramu. volá sa hra s tónmy.";
inline const Lines tonerules = {
    ";v predchádzajúcom podprograme si sa oboznámil s ruoznymy zvukmy.",
    "pri tejto hre buďeš zasa používať tri lavé dolné klávesy.",
    "ich kombináciami muožeš určovať výšku tónu.",
    "aj tu sa používajú ďalšie kombinácie.",
    "bod číslo peť stlačený súčasňe s lavými klávesami zvyšuje tón o oktávu.",
    "bod číslo štyri ukončí hru.",
    "zopakujem kódy;, body číslo štyri a peť.",
    "návrat do puovodnej hry;, medzerník.",
    "skús zahrať durovú stupnicu, alebo jednoduchšiu pesničku.",
};
} // namespace text

// Both operands are std types, so argument-dependent lookup won't find this operator; code that
// uses it must sit inside game_tests.
inline Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Lines print(const std::string& t) { return {"PRINT " + t}; }
inline Lines key(const std::string& k) { return {"KEY " + k}; }

// The subroutines as the transcript shows them: later notes of the fanfare pass wave 10 and keep wave 5.
inline Lines fanfare() {
    // A SOUND line reads tones joined by "+", then wave, then milliseconds.
    return {"SOUND 200+400 / 5 / 150", "SOUND 249+498 / 5 / 150", "SOUND 300+600 / 5 / 150", "SOUND 150+300 / 5 / 150",
            "SOUND 200+400 / 5 / 220"};
}
// It ends on wave 0, which a following sound without its own wave keeps: the melody pause then
// reads "SOUND 2 / 0 / 400".
inline Lines startsignal() {
    return {"SOUND 300 / 0 / 60", "SOUND 350 / 0 / 60", "SOUND 400 / 0 / 60", "SOUND 180 / 0 / 60",
            "SOUND 300 / 0 / 250"};
}
inline Lines beepseparator() { return Lines(8, "BEEP") + print(";"); }
// It stops where the game waits at the first rules question, so a run without keys yields exactly
// these lines. Each empty key adds one more "CLICK 6".
inline Lines opening(const std::string& greeting) {
    return Lines{"SOUND 300+355+400 / 1 / 1200"} + print(text::title) + print(greeting) + print(text::switchkeys) +
           fanfare() + print(text::question1) + Lines{"CLICK 19", "CLICK 6"};
}
inline Lines rules(const Lines& sentences) {
    Lines out;
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        out = out + print(sentences[i]);
        // Separators go between sentences only: six sentences give five. Adding 1 to i, rather
        // than subtracting from size(), avoids unsigned wraparound on an empty list.
        if (i + 1 < sentences.size()) out = out + beepseparator();
    }
    return out;
}
inline Lines soundgame() { return startsignal() + print(text::soundplay); }
inline Lines farewell() {
    Lines out = print(text::farewell);
    // Both ends count, so 2500 down to 100 gives 25 sounds, and farewell() has 27 lines with its
    // two texts.
    for (int t = 2500; t >= 100; t -= 100) out.push_back("SOUND " + std::to_string(t) + " / 8 / 100");
    return out + print(text::bye);
}

// The melody that the n-th RND(1) of a run chooses, given the seed the run starts from: each RND(1) draws
// twice and uses the first draw.
inline std::vector<int> choicesFromSeed(std::uint32_t seed, int calls) {
    std::vector<int> out;
    for (int i = 0; i < calls; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
        seed = seed * 134775813u + 1u;
        // Scales the draw to 1..10. Seed 1 becomes 134775814, about 0.031 of the range, so 1.31
        // truncates to melody 1.
        out.push_back(static_cast<int>(std::trunc(seed / 4294967296.0 * 10 + 1)));
        seed = seed * 134775813u + 1u;
    }
    return out;
}
// Returns the smallest matching seed from 1 to 99999, so a test gets the same one each time;
// throws if none fits.
inline std::uint32_t findSeed(int calls, const std::function<bool(const std::vector<int>&)>& wanted) {
    for (std::uint32_t s = 1; s < 100000; ++s)
        if (wanted(choicesFromSeed(s, calls))) return s;
    throw std::logic_error("no seed found");
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.state.keybuffer.clear();
        host.state.vokalasounds = true;
        host.state.sndvolume = 0;
        host.state.tonewait = false;
        host.state.screen.clear();
        host.state.screen.moveto(0, 0);
        host.state.runreset();
    }
    // Runs even after a failed ASSERT, so a test that switched the sounds off can't leave them
    // off.
    void TearDown() override {
        host.state.vokalasounds = true;
        host.state.keybuffer.clear();
    }

    // Replaces keys left from an earlier run but doesn't reset the state. After a run that was cut
    // off, call host.state.runreset() first.
    Transcript run(const Lines& keys) {
        host.keys.assign(keys.begin(), keys.end());
        return host.record([&] { basic::rungame(host.state); });
    }

    // The events from just after the first delivery of `k` at or after event `from` to the next key.
    static std::vector<Event> after(const Transcript& t, const std::string& k, int from = 0) {
        int i = t.findKey(k, from);
        // ASSERT can't be used in a function that returns a value, so a missing key is recorded
        // here and an empty section returned.
        EXPECT_GE(i, 0) << "key " << k << " never delivered";
        std::vector<Event> out;
        if (i < 0) return out;
        for (auto e = t.events.begin() + i + 1; e != t.events.end() && e->kind != Event::Key; ++e) out.push_back(*e);
        return out;
    }
    static Lines describe(const std::vector<Event>& events) {
        Lines out;
        for (const Event& e : events) out.push_back(e.describe());
        return out;
    }

    // The notes of a melody section (after "l"): every SOUND after the pause, as passed to playtones.
    static std::vector<std::pair<double, double>> melodyNotes(const std::vector<Event>& section) {
        std::vector<std::pair<double, double>> out;
        // The first SOUND is the pause and is dropped; other events, such as the closing hint, are
        // skipped. Melody 1 has 65 events and yields 63 notes.
        bool pause = true;
        for (const Event& e : section) {
            if (e.kind != Event::Sound) continue;
            if (!pause) out.emplace_back(e.passed->tones.at(0), e.passed->duration);
            pause = false;
        }
        return out;
    }

    TranscriptHost host;
};

} // namespace game_tests
