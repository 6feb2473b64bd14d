// A wave list that records what is played and stopped instead of sounding: the double for tests.
#pragma once

#include "sound/wave_bank.h"

#include <map>

namespace snd {

struct WaveEvent {
    enum Kind { Play, Stop } kind;
    std::string name; // as the bank spells it
    int frequency = 0;
    int volume = 0;
    bool looped = false;
    bool wait = false;
};

class RecordingWaveList : public WaveList {
public:
    // A bank holding the waves that the system names: snd11..snd49, beep, click2/6/16/19.
    static std::vector<WaveData> standardNames();

    RecordingWaveList();
    ~RecordingWaveList() override;

    void load(std::vector<WaveData> waves) override;
    Wave* findOrNull(std::string_view name) override;
    std::size_t count() const override { return waves_.size(); }

    std::vector<WaveEvent> events;
    // Called after each event is recorded (tests use it to act "while a wave plays").
    std::function<void(const WaveEvent&)> onEvent;

private:
    class RecWave;
    std::map<std::string, std::unique_ptr<RecWave>> waves_; // key: lower-case name
};

} // namespace snd
