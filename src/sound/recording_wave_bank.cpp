// Recording wave list for tests.
#include "sound/recording_wave_bank.h"

#include <algorithm>
#include <cctype>

namespace snd {
// Turns every play or stop of a named wave into an event in the owning list, with no sound. The
// settings are copied at that moment, so later setter calls leave earlier events as they were, and
// the setters themselves record nothing.
class RecordingWaveList::RecWave : public Wave {
public:
    RecWave(RecordingWaveList& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    const std::string& name() const override { return name_; }
    void setLooped(bool looped) override { looped_ = looped; }
    bool looped() const override { return looped_; }
    void setFrequency(int f) override { frequency_ = f; }
    int frequency() const override { return frequency_; }
    void setVolume(int v) override { volume_ = v; }
    int volume() const override { return volume_; }
    void play(bool wait) override { record(WaveEvent::Play, wait); }
    void stop() override { record(WaveEvent::Stop, false); }

private:
    void record(WaveEvent::Kind kind, bool wait) {
        owner_.events.push_back({kind, name_, frequency_, volume_, looped_, wait});
        // The event is already stored when the callback runs; the reference it gets holds only
        // until the vector next grows.
        if (owner_.onEvent) owner_.onEvent(owner_.events.back());
    }
    RecordingWaveList& owner_;
    std::string name_;
    bool looped_ = false;
    // Each wave starts at this rate whatever its WaveData says, since load hands over only the
    // name.
    int frequency_ = 22050;
    int volume_ = 0;
};

RecordingWaveList::RecordingWaveList() = default;
RecordingWaveList::~RecordingWaveList() = default;

std::vector<WaveData> RecordingWaveList::standardNames() {
    std::vector<WaveData> out;
    for (int ch = 1; ch <= 4; ++ch)
        for (int w = 0; w <= 9; ++w) out.push_back({"snd" + std::to_string(ch) + std::to_string(w), 8192, 1, 16, {}});
    for (const char* n : {"beep", "click2", "click6", "click16", "click19"}) out.push_back({n, 22050, 1, 16, {}});
    return out;
}

void RecordingWaveList::load(std::vector<WaveData> waves) {
    waves_.clear();
    // Of two names that differ only in case, the later one wins. Loading destroys the previous
    // waves, so pointers from findOrNull end here, while events stay.
    for (auto& w : waves) waves_[waveKey(w.name)] = std::make_unique<RecWave>(*this, w.name);
}

Wave* RecordingWaveList::findOrNull(std::string_view name) {
    auto it = waves_.find(waveKey(name));
    return it == waves_.end() ? nullptr : it->second.get();
}

} // namespace snd
