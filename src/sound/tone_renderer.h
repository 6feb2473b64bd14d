// Pure signal code of the sound device: resampling a wave by octaves, volumes as gains, and the tone renderer
// that mixes looped waves placed on exact sample positions. Nothing here touches an audio interface.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace snd {

// The resampled copy chosen for a playback rate: its length is the wave's times 2^octave, and it is played
// with a resampling step in (0.5, 1] of the output rate, far from any pitch limit and at full precision.
struct OctaveChoice {
    int octave;
    double step;
};
OctaveChoice chooseOctave(int samplesPerSecond, int outputRate);

// Band-limited resampling of interleaved samples by 2^octave; `periodic` treats the wave as one loop cycle.
std::vector<float> resampleOctave(const std::vector<float>& frames, int channels, int octave, bool periodic);

// Gain for a volume in hundredths of a decibel: 10^(v/2000), and exactly 0 at -10000.
float gainFor(int hundredthsOfDb);

// One loop cycle of a wave, mono, resampled by 2^octave so that it is read with a step of at most one.
struct LoopCycle {
    std::vector<float> samples;
    double period = 0; // frames of the wave before resampling
};

// Mixes tones into a mono stream whose samples are numbered from 0 for the life of the renderer. A tone is
// a loop cycle read at a fixed step from its start sample to its end sample; its value at every sample is a
// function of that sample's number alone, so any stretch can be rendered again after the output dropped it.
// Not thread-safe: its owner serialises the calls.
class ToneRenderer {
public:
    struct Place {
        std::shared_ptr<const LoopCycle> cycle;
        const void* wave = nullptr; // identifies the wave: a place continues the phase of its wave's last tone
        double hz = 0;              // the wave's playback rate in samples of the original wave per second
        float gain = 1;
    };

    explicit ToneRenderer(int outputRate) : rate_(outputRate) {}

    int outputRate() const { return rate_; }
    // The places sound together from `start` to `end` (sample numbers). A place whose wave's previous tone
    // ended exactly at `start` takes up that tone's phase, so the two join without a click. Returns the tone.
    std::uint64_t add(const std::vector<Place>& places, std::int64_t start, std::int64_t end);
    // Ends a place (or all places, place < 0) of a tone at sample `at`, when that is before its end.
    void cut(std::uint64_t tone, int place, std::int64_t at);
    // Adds samples [from, from + count) of the mix to out.
    void render(std::int64_t from, float* out, std::size_t count) const;
    // The latest end of every tone that is not cut: the stream holds sound up to here.
    std::int64_t scheduledEnd() const;
    // Forgets tones that end before `before` (their phases stay known for a following tone).
    void forget(std::int64_t before);

private:
    struct Voice {
        std::uint64_t tone;
        int place;
        Place p;
        std::int64_t start, end;
        double phase0; // fraction of the cycle at `start`
        double cyclesPerSample;
    };
    int rate_;
    std::uint64_t next_ = 1;
    std::vector<Voice> voices_;
    // Per wave, where its last tone ended and in which phase.
    struct Tail {
        const void* wave;
        std::int64_t end;
        double phase;
    };
    std::vector<Tail> tails_;
    void remember(const Voice& v);
    static double phaseAtEnd(const Voice& v);
};

} // namespace snd
