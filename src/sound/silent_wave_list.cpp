// The silent wave list: the waves keep their settings and their length, and play nothing.
#include "sound/silent_wave_list.h"

#include <algorithm>
#include <cctype>
#include <thread>

namespace snd {

// Stands in for sounding waves by keeping their settings and turning their length into waiting
// time. The list builds one object per name from the PCM size, and play with wait sleeps for the
// frames at the current rate. Tones use the inherited startTones, which times them by the clock.
class SilentWaveList::SilentWave : public Wave {
public:
    // Bytes become frames: 8820 bytes of 16-bit stereo are 4 bytes a frame, so 2205 frames, or 100
    // ms at 22050. The lower bounds of 1 keep both this division and the one in play away from
    // zero.
    explicit SilentWave(const WaveData& data)
        : name_(data.name), frequency_(std::max(data.sampleRate, 1)),
          frames_(data.pcm.size() / static_cast<std::size_t>(std::max(data.channels * data.bitsPerSample / 8, 1))) {}
    const std::string& name() const override { return name_; }
    void setLooped(bool looped) override { looped_ = looped; }
    bool looped() const override { return looped_; }
    void setFrequency(int samplesPerSecond) override { frequency_ = std::max(samplesPerSecond, 1); }
    int frequency() const override { return frequency_; }
    void setVolume(int hundredthsOfDb) override { volume_ = hundredthsOfDb; }
    int volume() const override { return volume_; }
    void play(bool wait) override {
        // A looped wave would sound until stopped: there is no end to wait for.
        if (wait && !looped_)
            std::this_thread::sleep_for(
                std::chrono::microseconds(frames_ * 1'000'000 / static_cast<std::size_t>(frequency_)));
    }
    void stop() override {}

private:
    std::string name_;
    bool looped_ = false;
    int frequency_;
    int volume_ = 0;
    std::size_t frames_;
};

SilentWaveList::SilentWaveList() = default;
SilentWaveList::~SilentWaveList() = default;

void SilentWaveList::load(std::vector<WaveData> waves) {
    waves_.clear();
    // Only the frame count is kept from the samples, and a later duplicate key replaces the
    // earlier wave.
    for (const WaveData& w : waves) waves_[waveKey(w.name)] = std::make_unique<SilentWave>(w);
}

Wave* SilentWaveList::findOrNull(std::string_view name) {
    auto it = waves_.find(waveKey(name));
    return it == waves_.end() ? nullptr : it->second.get();
}

} // namespace snd
