// A wave list for a machine without a sound device: the bank's names, lengths and timing, and no sound.
#pragma once

#include "sound/wave_bank.h"

#include <map>

namespace snd {

// Knows the same waves as a list of the device would, so that a program finds (or misses) the same names,
// and takes as long: a wave played with wait returns after its length at its rate, and tones last their
// duration by the clock. Nothing sounds.
class SilentWaveList : public WaveList {
public:
    SilentWaveList();
    ~SilentWaveList() override;

    void load(std::vector<WaveData> waves) override;
    Wave* findOrNull(std::string_view name) override;
    std::size_t count() const override { return waves_.size(); }

private:
    class SilentWave;
    std::map<std::string, std::unique_ptr<SilentWave>> waves_; // key: lower-case name
};

} // namespace snd
