// The sound device on OpenAL Soft: named waves with loop, rate and volume, and the speech audio stream.
#pragma once

#include "sound/tone_renderer.h"
#include "sound/wave_bank.h"

#include <memory>

namespace snd {

// Sets OpenAL Soft's configuration for the process: its own messages off unless the user's ALSOFT_LOGLEVEL
// asks for them, and a real-time mixing thread unless the user's ALSOFT_CONF names a configuration. It goes
// through the environment, which OpenAL Soft reads once when it is first used; call it at the start of
// main, before any thread exists, since changing the environment while another thread reads it (the
// Braille display's connection does) is a race.
void prepareOutputLibrary();

// Opens the default output (OpenAL Soft picks it; ALSOFT_DRIVERS=null gives a silent one without a sound
// card). Throws std::runtime_error when no output can be opened. Wave lists and streams created from the
// device keep the output open after the device object itself is freed.
std::unique_ptr<SoundDevice> openDefaultDevice();

// A device that mixes only when asked (OpenAL Soft's loopback), so that tests count samples.
class LoopbackDevice : public SoundDevice {
public:
    // Mixes the next `count` samples (both channels summed) into out; first waits, up to a second, until
    // the tone stream of `tones` (a list of this device, or null) has queued them.
    virtual void render(WaveList* tones, float* out, std::size_t count) = 0;
    virtual int rate() const = 0;
};
std::unique_ptr<LoopbackDevice> openLoopbackDevice(int rate);

// Frequencies outside this range are clamped; it covers every rate the runtime asks for (128 to 262144).
constexpr int kMinFrequency = 64;
constexpr int kMaxFrequency = 1 << 20;

// How many copies of a wave of this device are sounding now, a tone counted as one (0 for a wave of another
// kind of list).
int soundingCopies(Wave& wave);

// The period of the output's mixer, in samples at its rate, as the device reports it.
int mixerPeriod(SoundDevice& device);

// How often the tone stream ran dry since the device was opened (each one an audible gap).
int toneUnderruns(WaveList& list);

} // namespace snd
