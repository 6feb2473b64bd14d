// One session of Vokala Basic (the window's, or one console run's): the state it puts in use for as long as it
// lives, and everything else a run has — the settings as read, the sound device and its waves, the Braille
// display and the host — built by the same start-up steps in both, so that both follow the same rules.
#pragma once

#include "app/settings.h"
#include "braille/line_output.h"
#include "input/braille.h"
#include "runtime/commands.h"
#include "runtime/host.h"
#include "sound/wave_bank.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace snd {
class SoundDevice;
}

namespace app {

// The session's runtime (its screen, keys, memory image and sounds) and the keyboard's state, handed by
// reference to whatever runs on them or types into them. The keyboard's keys go to this runtime.
class SessionState {
public:
    SessionState();
    SessionState(const SessionState&) = delete;
    SessionState& operator=(const SessionState&) = delete;

    vkl::Runtime runtime;    // a fresh start's: the screen empty, the sounds on at full volume
    input::InputState input; // the Braille table, the Braille mode and the keys between press and release
};

class Session {
public:
    // How the session tells a problem it goes on after (the console: a line on the standard error; the
    // window: a message box).
    explicit Session(std::function<void(const std::string& problem)> warn);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The start-up, step by step; each host takes the steps it needs in this order. A settings file that
    // cannot be read is told once, however many steps read it, and its defaults serve.
    // The interface language.
    void readlanguage();
    // The settings (see settings::loadstored). With no file yet, a session that must not make one (a quiet
    // console, which never asks the voice engine) keeps every default.
    void readsettings(const std::function<bool()>& voicesAvailable, bool makeFile = true);
    // The memory image; the session remembers what it held, so that savememory writes only a changed one.
    void readmemory();
    void savememory(bool onlyWhenChanged);
    // Runs a read or write of the settings file, telling its error as the steps do.
    void withsettings(const std::function<void()>& work);

    // The sound device with the wave bank loaded on it, opened on first use; without a device the bank plays
    // silently. A bank that cannot be found or read throws, and the next use tries again.
    snd::WaveList& waves();
    snd::SoundDevice* device();
    // The same steps one by one, for the window, which opens them at its start: the device (which must be
    // there when needDevice, or this throws) with an empty wave list, then the bank (which throws).
    void opensound(bool needDevice);
    void loadbank();
    // The wave list as it is (none before opensound).
    snd::WaveList* wavelist();
    // The window's own list of the same bank on the same device (silent without one), made on first use: its
    // signals never sound on the program's waves.
    snd::WaveList& windowwaves();
    void closesound();

    SessionState state;
    vkl::Runtime& runtime() { return state.runtime; }
    input::InputState& input() { return state.input; }
    settings::Stored stored;
    std::unique_ptr<vkl::Host> host;              // the window's channel, or the console's
    std::unique_ptr<braille::LineOutput> braille; // the window's own Braille display (the console has none)

private:
    std::function<void(const std::string&)> warn_;
    std::string settingsError_; // the last one told
    std::array<std::uint8_t, 65536> loadedMemory_{};
    std::unique_ptr<snd::SoundDevice> device_;
    std::unique_ptr<snd::WaveList> waves_;
    std::unique_ptr<snd::WaveList> windowWaves_;
    // The console opens the device on first use, from the program's thread or the voice's, whichever comes
    // first; the window opens it at start-up. Opening and closing hold this.
    std::recursive_mutex soundMutex_;
};

} // namespace app
