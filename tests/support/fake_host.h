// A runtime host with a simulated clock, scripted keys and recorded output: no display, sound or speech.
#pragma once

#include "runtime/host.h"
#include "sound/recording_wave_bank.h"
#include "runtime/commands.h"
#include "runtime/sound_player.h"

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

// Thrown by idle() when the script has no key left for a program that keeps polling.
struct ScriptEnded : std::runtime_error {
    ScriptEnded() : std::runtime_error("the key script has ended") {}
};

class FakeHost : public vkl::Host {
public:
    FakeHost() {
        waves_.load(snd::RecordingWaveList::standardNames());
        std::tm t{};
        t.tm_hour = 10;
        time_ = t;
        runtime.sethost(this);
    }
    ~FakeHost() override { runtime.sethost(nullptr); }

    // The runtime state of the test's session, fresh for each host.
    vkl::Runtime runtime;
    vkl::Runtime& state = runtime;

    // --- script and clock
    // Delivered one per idle(): the player presses a key while polled; "" stands for a poll that finds none.
    std::deque<std::string> keys;
    long long now = 0; // simulated milliseconds
    std::tm time_{};
    std::uint32_t seed = 12345;
    // Lines the input dialog returns, one per inputline().
    std::deque<std::string> inputs;
    // Actions run at a simulated time while the runtime waits (a key pressed during a tone, say).
    std::vector<std::pair<long long, std::function<void()>>> scheduled;

    // --- records
    std::vector<std::string> spoken;
    std::vector<int> sleeps;
    int idles = 0;
    int screenChanges = 0;
    snd::RecordingWaveList& recorder() { return waves_; }

    void checkInput() override { runDue(); }
    // The tone lasts ms on the simulated clock; scheduled actions (keys, nested tones) run on the way.
    void waitForTone(snd::ToneJob&, int ms) override {
        const long long deadline = now + ms;
        const std::optional<long long> outer = timerDeadline_;
        timerDeadline_ = deadline;
        runDue();
        while (state.tonewait && now < deadline) {
            long long next = deadline;
            for (auto& s : scheduled)
                if (s.first < next) next = s.first;
            if (next > now) now = next;
            runDue();
        }
        timerDeadline_ = outer;
    }
    void idle() override {
        ++idles;
        runDue();
        if (!state.keybuffer.empty()) return;
        if (keys.empty()) throw ScriptEnded();
        state.keybuffer = keys.front();
        keys.pop_front();
    }
    void sleepMs(int ms) override {
        sleeps.push_back(ms);
        now += ms;
    }
    void speak(const std::string& text) override { spoken.push_back(text); }
    std::string inputLine() override {
        if (inputs.empty()) throw std::logic_error("the input dialog opened with no line scripted");
        std::string line = inputs.front();
        inputs.pop_front();
        return line;
    }
    snd::WaveList& waves() override { return waves_; }
    std::tm localTime() override { return time_; }
    std::uint32_t clockSeed() override { return seed; }
    void screenChanged() override { ++screenChanges; }

    // A window's own player over the same recorded waves, with the sound settings of this state.
    vkl::SoundPlayer& player() { return player_; }

    // True while a tone's wait is in progress.
    bool timerRunning() const { return timerDeadline_.has_value(); }

private:
    void runDue() {
        for (std::size_t i = 0; i < scheduled.size();) {
            if (scheduled[i].first <= now) {
                auto f = std::move(scheduled[i].second);
                scheduled.erase(scheduled.begin() + static_cast<long>(i));
                f();
            } else {
                ++i;
            }
        }
    }
    snd::RecordingWaveList waves_;
    vkl::SoundPlayer player_{[this]() -> snd::WaveList& { return waves_; },
                             [this] {
                                 return vkl::SoundPlayer::Settings{state.vokalasounds, state.sndvolume};
                             }};
    std::optional<long long> timerDeadline_;
};

} // namespace testing_support
