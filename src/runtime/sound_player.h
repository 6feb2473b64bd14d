// The window's own sounds: a capital letter's tone, the Braille keyboard's on and off signals, the review's
// signal, the input dialog's clicks and beeps. They play on a wave list of their own, so that they never
// retune a program's waves, end the tone a program waits for, or change what its next SOUND takes as "the
// same wave and length as last time".
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace snd {
class WaveList;
}

namespace vkl {

class SoundPlayer {
public:
    // The user's sound settings: whether the sounds are on, and their volume in hundredths of a decibel.
    struct Settings {
        bool on = true;
        std::int32_t volume = 0;
    };
    // `waves`: the player's own list (made on first use); `settings`: read at every sound.
    SoundPlayer(std::function<snd::WaveList&()> waves, std::function<Settings()> settings);

    // The tones together on wave 1..9 for ms milliseconds; returns when they have sounded.
    void tones(const std::vector<double>& hertz, int ms, int wave);
    // A bank's wave once, without waiting for its end.
    void beep();
    void click(int n);

private:
    void once(const char* name);
    std::function<snd::WaveList&()> waves_;
    std::function<Settings()> settings_;
};

} // namespace vkl
