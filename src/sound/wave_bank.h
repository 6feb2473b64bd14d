// The wave bank interface: a sound device, the named waves of a bank, and a PCM stream for speech audio.
#pragma once

#include <chrono>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace snd {

// One wave as a bank file holds it: PCM samples, little-endian, interleaved.
struct WaveData {
    std::string name;
    int sampleRate = 0;     // samples per second the wave was recorded at
    int channels = 1;       // 1 or 2
    int bitsPerSample = 16; // 8 (unsigned) or 16 (signed)
    std::vector<std::uint8_t> pcm;
};

class WaveNotFound : public std::runtime_error {
public:
    explicit WaveNotFound(std::string_view name)
        : std::runtime_error("Wave '" + std::string(name) + "' not found"), name_(name) {}
    const std::string& wavename() const { return name_; }

private:
    std::string name_;
};

// Volumes are hundredths of a decibel: 0 is full volume, -10000 silence.
constexpr int kSilence = -10000;

class Wave {
public:
    virtual ~Wave() = default;
    virtual const std::string& name() const = 0;
    // Changing the loop flag stops the wave.
    virtual void setLooped(bool looped) = 0;
    virtual bool looped() const = 0;
    // Playback rate in samples per second, 128 to 262144 at least.
    virtual void setFrequency(int samplesPerSecond) = 0;
    virtual int frequency() const = 0;
    virtual void setVolume(int hundredthsOfDb) = 0;
    virtual int volume() const = 0;
    // A looped wave restarts from its beginning and returns at once; a wave that is not looped sounds once,
    // and with wait the call returns when it has finished (without handling any events).
    virtual void play(bool wait) = 0;
    // Silences every sounding copy of the wave.
    virtual void stop() = 0;
};

// The waves of one tone request sounding together for a duration. Whoever asked waits until done() and then
// calls stop(); a key calls stop() early.
class ToneJob {
public:
    virtual ~ToneJob() = default;
    // True once the whole duration has been handed to the output, or after stop().
    virtual bool done() = 0;
    // How long until done(), as far as the output can tell: when a wait should look again.
    virtual std::chrono::nanoseconds remaining() = 0;
    // Silences at once every wave of the request that still sounds for it (a wave that a later request has
    // restarted is that request's); a second call does nothing.
    virtual void stop() = 0;
};

// A tone request timed by the clock, for lists that cannot place sound on the sample: the waves are played
// and stopped one by one.
class ClockToneJob : public ToneJob {
public:
    ClockToneJob(std::vector<Wave*> waves, int durationMs)
        : waves_(std::move(waves)), end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(durationMs)) {}
    bool done() override { return stopped_ || std::chrono::steady_clock::now() >= end_; }
    std::chrono::nanoseconds remaining() override {
        return std::max(std::chrono::nanoseconds(0), std::chrono::nanoseconds(end_ - std::chrono::steady_clock::now()));
    }
    void stop() override {
        if (stopped_) return;
        stopped_ = true;
        for (Wave* w : waves_) w->stop();
    }

private:
    std::vector<Wave*> waves_;
    std::chrono::steady_clock::time_point end_;
    bool stopped_ = false;
};

// Wave names are found whatever their case: the key a list files a name under.
inline std::string waveKey(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

class WaveList {
public:
    virtual ~WaveList() = default;
    // The given waves replace the whole collection.
    virtual void load(std::vector<WaveData> waves) = 0;
    // Names match without regard to letter case; nullptr when the bank lacks the name.
    virtual Wave* findOrNull(std::string_view name) = 0;
    virtual std::size_t count() const = 0;

    // Plays the waves (each set up beforehand: looped, rate, volume) together for durationMs. When one of
    // them fails to start, those already started are stopped before the error is passed on.
    virtual std::unique_ptr<ToneJob> startTones(const std::vector<Wave*>& waves, int durationMs) {
        std::size_t started = 0;
        try {
            for (; started < waves.size(); ++started) waves[started]->play(false);
        } catch (...) {
            for (std::size_t i = 0; i <= started && i < waves.size(); ++i) waves[i]->stop();
            throw;
        }
        return std::make_unique<ClockToneJob>(waves, durationMs);
    }

    // As findOrNull, but a missing name raises WaveNotFound ("Wave '%s' not found").
    Wave& find(std::string_view name) {
        if (Wave* w = findOrNull(name)) return *w;
        throw WaveNotFound(name);
    }
};

// A queue of 16-bit mono PCM buffers played on the shared sound device: the speech audio.
class PcmStream {
public:
    virtual ~PcmStream() = default;
    // Appends samples to what is queued; playback starts by itself.
    virtual void queue(const std::int16_t* samples, std::size_t count, int sampleRate) = 0;
    // Drops everything queued and silences what plays.
    virtual void stop() = 0;
    // True from the first queued buffer until its last sample has played (or stop()).
    virtual bool playing() = 0;
    // Volume like Wave::setVolume.
    virtual void setVolume(int hundredthsOfDb) = 0;
};

// The sound device that every wave and the speech audio play through.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    virtual std::unique_ptr<WaveList> createWaveList() = 0;
    virtual std::unique_ptr<PcmStream> createStream() = 0;
};

} // namespace snd
