// The window's own sounds, on a wave list of their own.
#include "runtime/sound_player.h"

#include "runtime/commands.h"
#include "sound/wave_bank.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace vkl {

SoundPlayer::SoundPlayer(std::function<snd::WaveList&()> waves, std::function<Settings()> settings)
    : waves_(std::move(waves)), settings_(std::move(settings)) {}

void SoundPlayer::tones(const std::vector<double>& hertz, int ms, int wave) {
    const Settings s = settings_();
    if (!s.on || hertz.empty()) return;
    snd::WaveList& bank = waves_();
    const std::vector<snd::Wave*> sounding = tonewaves(bank, hertz, wave, s.volume);
    const std::unique_ptr<snd::ToneJob> job = bank.startTones(sounding, std::max(ms, 0));
    // Short signals: the window's thread waits for their end, as it always has.
    while (!job->done()) std::this_thread::sleep_for(std::max(job->remaining(), std::chrono::nanoseconds(100000)));
    job->stop();
}

void SoundPlayer::once(const char* name) {
    const Settings s = settings_();
    if (!s.on) return;
    snd::Wave& w = waves_().find(name);
    w.setVolume(s.volume);
    w.play(true);
}

void SoundPlayer::beep() { once("beep"); }

void SoundPlayer::click(int n) { once(("click" + std::to_string(n)).c_str()); }

} // namespace vkl
