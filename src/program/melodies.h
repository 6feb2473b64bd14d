// The ten melodies of the melody key, written with their repeats and expanded to notes at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace vkl::melodies {

// Turns compact scores with repeat brackets into flat lists of notes during compilation. Each
// score goes through walk twice: notecount runs it with a Sink that only counts, and that count
// becomes the array size with which expand runs it again to store the notes. Bracket marks use the
// same Note type as real notes and are told apart by a negative tone. kTunes gathers the finished
// arrays for the player, and the assertions at the end hold each tune to a fixed length and
// playing time.
struct Note {
    int tone; // 0 is the pause tone
    // Length in milliseconds; in an opening mark the same field holds the number of passes.
    int ms;
};

// A score is notes plus bracket marks, so that it reads like the tune's notation: times(n) opens n×[ ... ],
// close ends it, and lastpassends cuts the rest of the enclosing bracket's body on its last pass.
constexpr int kOpen = -1;
// The marks have distinct negative values, so no tone from 0 upwards can be taken for one.
constexpr int kClose = -2;
constexpr int kLastPassEnds = -3;
// n must be at least 1: walk learns where the bracket ends by going through its body, and with no
// pass it would carry on right behind the opening mark.
constexpr Note times(int n) { return {kOpen, n}; }
constexpr Note close{kClose, 0};
// Acts on the bracket it stands in directly. Outside brackets it has no effect, because the
// outermost walk starts with lastpass false.
constexpr Note lastpassends{kLastPassEnds, 0};

namespace detail {

// Passed by reference through the whole recursion, so nested brackets append to the same list and
// share one count.
struct Sink {
    Note* out; // nullptr while only counting
    std::size_t count = 0;
    // Counts whether or not it stores, which keeps the counting run and the storing run in step.
    constexpr void put(Note n) {
        if (out) out[count] = n;
        ++count;
    }
};

// Plays items from i until the close of the bracket it is in (or the end); returns the index after that
// close. A bracket that is not sounding is still walked once, to find where it ends.
constexpr std::size_t walk(std::span<const Note> items, std::size_t i, Sink& sink, bool sounding, bool lastpass) {
    while (i < items.size()) {
        Note n = items[i];
        // Ends this level only. The outermost level has no bracket to close, so a surplus close
        // would cut off the rest of the score.
        if (n.tone == kClose) return i + 1;
        if (n.tone == kLastPassEnds) {
            // Changes this call's own copy. The remaining items are still walked in silence to
            // find the close, and the caller goes on sounding after it.
            if (lastpass) sounding = false;
            ++i;
        } else if (n.tone == kOpen) {
            std::size_t end = i + 1;
            // A silent bracket needs one pass just to find its end; more would add nothing.
            int passes = sounding ? n.ms : 1;
            // Each pass restarts behind the opening mark and returns the same end index. Only the
            // final pass gets lastpass true, and that is for this bracket alone, not for the
            // brackets around it.
            for (int pass = 1; pass <= passes; ++pass) end = walk(items, i + 1, sink, sounding, pass == passes);
            i = end;
        } else {
            if (sounding) sink.put(n);
            ++i;
        }
    }
    // Reached when the items run out without a close, the normal end of the outermost level.
    return i;
}

} // namespace detail

// Gives the number of notes after the repeats, not the number of items written. The result is a
// constant expression, so it can serve as the N of expand.
constexpr std::size_t notecount(std::span<const Note> score) {
    detail::Sink sink{nullptr};
    detail::walk(score, 0, sink, true, false);
    return sink.count;
}

// N must be the notecount of the same score. A smaller N would make put write past the array,
// which stops compilation in a constant expression; a larger one would leave zero notes at the
// end.
template <std::size_t N> constexpr std::array<Note, N> expand(std::span<const Note> score) {
    std::array<Note, N> notes{};
    detail::Sink sink{notes.data()};
    detail::walk(score, 0, sink, true, false);
    return notes;
}

constexpr int totalms(std::span<const Note> notes) {
    int sum = 0;
    for (Note n : notes) sum += n.ms;
    return sum;
}

// clang-format off
inline constexpr Note kScore1[] = {
    times(2), {405, 130}, times(3), {541, 130}, close, {541, 260}, {607, 260}, {680, 130}, {680, 380},
        times(3), {607, 130}, close, {680, 130}, {721, 260}, {680, 260}, {607, 130}, {541, 260}, {0, 130}, close,
    {680, 520}, {541, 520}, {680, 130}, {680, 130}, {607, 260}, {607, 130}, {680, 130}, {607, 130}, {541, 130},
    {510, 130}, {454, 130}, {405, 260}, {405, 130}, times(3), {541, 130}, close, {541, 260}, {607, 260}, {680, 130},
    {680, 380}, times(3), {607, 130}, close, {680, 130}, {721, 260}, {680, 260}, {607, 130}, {541, 260}, {0, 130},
};

// The first bracket holds 17 notes and the second 19, which makes 2 × 17 + 2 × 19 = 72.
inline constexpr Note kScore2[] = {
    times(2), {405, 130}, {405, 130}, {541, 260}, {541, 260}, {680, 130}, {680, 130}, {607, 130}, {541, 130},
        {510, 260}, {454, 260}, {405, 130}, {405, 130}, {607, 260}, {607, 260}, {680, 260}, {680, 260}, {541, 380},
    close,
    times(2), {405, 130}, {541, 130}, {680, 260}, {809, 520}, {721, 130}, {680, 130}, {607, 130}, {541, 130},
        {510, 260}, {454, 260}, {405, 130}, {405, 130}, {541, 260}, {541, 260}, {607, 130}, {607, 130}, {680, 130},
        {680, 130}, {541, 390},
    close,
};

// The passage after the two opening phrases sounds twice; the four notes that link its two plays are
// inside the same loop and are cut on its second pass.
inline constexpr Note kScore3[] = {
    times(2), {607, 260}, {510, 130}, {541, 130}, {607, 260}, {1019, 260}, {809, 260}, {680, 260}, {607, 260},
        {0, 260},
    close,
    {1024, 130}, {1024, 260}, {1082, 130}, {1024, 260}, {910, 260}, {910, 130}, {910, 260}, {1024, 130}, {910, 260},
    {809, 260}, {607, 260}, {510, 130}, {541, 130}, {607, 260}, {1019, 260}, {809, 260}, {680, 260}, {607, 260},
    {0, 260}, {1024, 130}, {1024, 260}, {1082, 130}, {1024, 260}, {910, 260}, {680, 260}, {764, 260}, {809, 260},
    {0, 260},
    times(2),
        {607, 130}, {510, 260}, {541, 130}, times(3), {607, 130}, close, {0, 130}, {809, 130}, {809, 260}, {910, 130},
        times(3), {1024, 130}, close, {0, 130}, {1082, 130}, {1082, 260}, {1024, 130}, times(3), {910, 130}, close,
        {0, 130}, {1024, 130}, {1024, 260}, {910, 130},
        lastpassends,
        {809, 130}, {764, 130}, {680, 130}, {607, 130},
    close,
    {809, 520}, {1024, 520}, {809, 520},
};

// Brackets nest: the inner three notes sound twice in each of two outer passes, four times in all.
inline constexpr Note kScore4[] = {
    times(2), times(2), {607, 150}, {510, 150}, {541, 150}, close, {607, 450}, {809, 450}, {680, 150}, {680, 150},
        {764, 150}, {809, 150}, {764, 150}, {680, 150}, {607, 450},
    close,
    times(2), {509, 150}, {809, 150}, {809, 150}, {809, 150}, {764, 150}, {809, 150}, {910, 150}, {910, 150},
        {809, 150}, {764, 150}, {764, 150}, {680, 150}, times(3), {607, 150}, close, {680, 150}, {607, 150},
        {541, 150}, {510, 450},
    close,
};

// The last 13 notes of the second bracket repeat the first bracket's body, so a change to that
// phrase has to be made in both places.
inline constexpr Note kScore5[] = {
    times(2), {607, 150}, {1019, 150}, {910, 150}, {809, 150}, {764, 150}, {680, 150}, {607, 450}, {510, 450},
        {607, 300}, {680, 150}, {541, 300}, {607, 150}, {510, 450},
    close,
    times(2), times(4), {910, 150}, close, {809, 150}, {910, 150}, {1024, 450}, {809, 450}, {1082, 300}, {1024, 150},
        {910, 300}, {809, 150}, {607, 450}, {607, 150}, {1019, 150}, {910, 150}, {809, 150}, {764, 150}, {680, 150},
        {607, 450}, {510, 450}, {607, 300}, {680, 150}, {541, 300}, {607, 150}, {510, 450},
    close,
};

// The second bracket's body ends with the 12 notes of the first, its closing pause included.
inline constexpr Note kScore6[] = {
    times(2), {607, 150}, {809, 150}, {764, 150}, {809, 150}, {910, 450}, {1019, 150}, {1082, 150}, {1019, 150},
        {910, 150}, {1019, 150}, {809, 300}, {0, 300},
    close,
    times(2), {1082, 300}, {1082, 300}, {1082, 150}, {1082, 150}, {1024, 150}, {910, 150}, {1024, 300}, {1024, 300},
        {1024, 150}, {1024, 150}, {910, 150}, {809, 150}, {607, 150}, {809, 150}, {764, 150}, {809, 150}, {910, 450},
        {1019, 150}, {1082, 150}, {1019, 150}, {910, 150}, {1019, 150}, {809, 300}, {0, 300},
    close,
};

// Both brackets end with a 400 ms pause, so the silence also falls between the passes.
inline constexpr Note kScore7[] = {
    times(2), {721, 300}, {809, 100}, times(3), {910, 200}, close, {721, 200}, {809, 200}, {910, 200}, {963, 200},
        {910, 200}, {809, 400}, {721, 400}, {0, 400},
    close,
    times(2), {1442, 200}, {1365, 200}, {1212, 400}, {1082, 600}, {0, 200}, {1212, 200}, {1082, 200}, {963, 400},
        {910, 600}, {0, 200}, {721, 300}, {809, 100}, times(3), {910, 200}, close, {721, 200}, {809, 200},
        {910, 200}, {963, 200}, {910, 200}, {809, 400}, {721, 400}, {0, 400},
    close,
};

inline constexpr Note kScore8[] = {
    times(2), times(3), {607, 140}, close, {809, 140}, {809, 140}, {910, 140}, {1019, 280}, {1019, 140}, {910, 280},
        {1019, 140}, {809, 420}, {809, 420},
    close,
    times(2), {1024, 280}, {809, 140}, {1082, 280}, {1024, 140}, {910, 420}, {910, 420}, {910, 280}, {1082, 140},
        {1024, 280}, {910, 140}, {809, 420}, {809, 420}, times(3), {607, 140}, close, {809, 140}, {809, 140},
        {910, 140}, {1019, 280}, {1019, 140}, {910, 280}, {1019, 140}, {809, 420}, {809, 420},
    close,
};

// Three notes in the second bracket last 150 ms among others of 140 ms; the asserted total counts
// on that difference.
inline constexpr Note kScore9[] = {
    times(2), {541, 140}, {721, 140}, {809, 140}, {910, 140}, {963, 140}, {809, 140}, {680, 140}, {809, 140},
        {721, 280}, {721, 280},
    close,
    times(2), {943, 280}, {910, 280}, {809, 280}, {541, 280}, {721, 140}, {809, 150}, {910, 150}, {943, 150},
        {910, 280}, {809, 280}, {541, 140}, {721, 140}, {809, 140}, {910, 140}, {963, 140}, {809, 140}, {680, 140},
        {809, 140}, {721, 280}, {721, 280},
    close,
};

// The 75 ms pause fills up the shortened 205 ms note before it to 280 ms, the same sum as the 205
// and 75 ms notes that open the bracket.
inline constexpr Note kScore10[] = {
    times(2), {910, 130}, {680, 130}, {910, 130}, {859, 130}, {764, 130}, {680, 130}, {510, 260}, {510, 130},
        {573, 130}, {454, 260},
    close,
    times(2), {607, 205}, {680, 75}, times(3), {764, 130}, close, {859, 130}, {910, 260}, {1024, 130}, {910, 130},
        {680, 205}, {0, 75}, {910, 130}, {680, 130}, {910, 130}, {859, 130}, {764, 130}, {680, 130}, {510, 260},
        {510, 130}, {573, 130}, {454, 260},
    close,
};
// clang-format on

inline constexpr auto kTune1 = expand<notecount(kScore1)>(kScore1);
inline constexpr auto kTune2 = expand<notecount(kScore2)>(kScore2);
inline constexpr auto kTune3 = expand<notecount(kScore3)>(kScore3);
inline constexpr auto kTune4 = expand<notecount(kScore4)>(kScore4);
inline constexpr auto kTune5 = expand<notecount(kScore5)>(kScore5);
inline constexpr auto kTune6 = expand<notecount(kScore6)>(kScore6);
inline constexpr auto kTune7 = expand<notecount(kScore7)>(kScore7);
inline constexpr auto kTune8 = expand<notecount(kScore8)>(kScore8);
inline constexpr auto kTune9 = expand<notecount(kScore9)>(kScore9);
inline constexpr auto kTune10 = expand<notecount(kScore10)>(kScore10);

// Indexed by the melody number minus one.
inline constexpr std::array<std::span<const Note>, 10> kTunes{kTune1, kTune2, kTune3, kTune4, kTune5,
                                                              kTune6, kTune7, kTune8, kTune9, kTune10};

// A bracket mark that slipped into the wrong place changes a tune's length; these catch it at build time.
static_assert(kTune1.size() == 63 && totalms(kTune1) == 11930);
static_assert(kTune2.size() == 72 && totalms(kTune2) == 14540);
// The last bracket gives 28 notes on its first pass and 24 on its second, with the four linking
// notes cut: 18 + 28 + 28 + 24 + 3 = 101.
static_assert(kTune3.size() == 101 && totalms(kTune3) == 19760);
static_assert(kTune4.size() == 68 && totalms(kTune4) == 12600);
static_assert(kTune5.size() == 78 && totalms(kTune5) == 18900);
static_assert(kTune6.size() == 72 && totalms(kTune6) == 14400);
static_assert(kTune7.size() == 72 && totalms(kTune7) == 19200);
static_assert(kTune8.size() == 72 && totalms(kTune8) == 16800);
// One pass takes 1680 ms in the first bracket and 3950 ms in the second: 2 × 1680 + 2 × 3950 =
// 11260.
static_assert(kTune9.size() == 60 && totalms(kTune9) == 11260);
// Here the passes take 1560 and 3160 ms, twice each, which gives 9440.
static_assert(kTune10.size() == 62 && totalms(kTune10) == 9440);

} // namespace vkl::melodies
