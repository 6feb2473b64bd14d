// The session's start-up steps, shared by the window and the console.
#include "app/session.h"

#include "app/data_files.h"
#include "app/ini_file.h"
#include "app/paths.h"
#include "app/whole_file.h"
#include "localization/string_table.h"
#include "sound/bank_file.h"
#include "sound/openal_device.h"
#include "sound/silent_wave_list.h"

#include <stdexcept>

namespace app {

// The input state points at its sibling member; the deleted copies keep that pointer from ending
// up in another object.
SessionState::SessionState() { input.runtime = &runtime; }

Session::Session(std::function<void(const std::string&)> warn) : warn_(std::move(warn)) {}

Session::~Session() {
    // The runtime must let go of the host before it is destroyed, but a different host set since
    // then stays in use.
    if (runtime().hostinuse() == host.get()) runtime().sethost(nullptr);
    host.reset();
    braille.reset();
    closesound();
}

void Session::withsettings(const std::function<void()>& work) {
    try {
        work();
    } catch (const settings::IniError& e) {
        // Only a message that differs from the last one is told, so several steps failing on the
        // same fault warn once. Exceptions of other types pass through to the caller.
        if (settingsError_ != e.what()) warn_(e.what());
        settingsError_ = e.what();
    }
}

void Session::readlanguage() { withsettings(settings::loadlanguage); }

void Session::readsettings(const std::function<bool()>& voicesAvailable, bool makeFile) {
    if (!makeFile && !isfile(settings::inifilepath())) return;
    withsettings([&] {
        try {
            stored = settings::loadstored(runtime(), input(), voicesAvailable);
        } catch (const settings::IniError&) {
            // Values from an earlier successful read must not survive a failed one; the rethrow
            // lets withsettings tell the error.
            stored = settings::Stored{};
            throw;
        }
    });
}

void Session::readmemory() {
    if (std::string error = datafiles::loadram(runtime()); !error.empty()) warn_(error);
    // Copied even when loading failed, so that savememory(true) leaves the file alone unless the
    // memory changes afterwards.
    loadedMemory_ = runtime().ram;
}

void Session::savememory(bool onlyWhenChanged) {
    // A memory left as it was found has nothing to save: the file already holds it, or holds nothing, which
    // reads as zeros.
    if (onlyWhenChanged && runtime().ram == loadedMemory_) return;
    if (std::string error = datafiles::saveram(runtime()); !error.empty()) warn_(error);
}

snd::WaveList& Session::waves() {
    std::lock_guard lock(soundMutex_);
    if (!waves_) {
        opensound(false);
        try {
            loadbank();
        } catch (...) {
            // Without this, waves_ would stay set with no bank loaded, and the next call would
            // return that list instead of trying again.
            closesound();
            throw;
        }
    }
    return *waves_;
}

snd::SoundDevice* Session::device() {
    std::lock_guard lock(soundMutex_);
    // Opens the sound first, so null means that no device could be opened; a bank failure throws
    // from here. The mutex is recursive because these methods lock it again inside one another.
    waves();
    return device_.get();
}

snd::WaveList* Session::wavelist() {
    std::lock_guard lock(soundMutex_);
    return waves_.get();
}

void Session::opensound(bool needDevice) {
    std::lock_guard lock(soundMutex_);
    if (waves_) return;
    try {
        device_ = snd::openDefaultDevice();
    } catch (const std::exception&) {
        // Thrown before waves_ is set, so a later call can try to open the device again.
        if (needDevice) throw;
        device_.reset();
    }
    if (device_) waves_ = device_->createWaveList();
    else waves_ = std::make_unique<snd::SilentWaveList>();
}

namespace {
// The bank's waves; a bank that cannot be found or read throws with its name and where it was looked for.
std::vector<snd::WaveData> readbank() {
    const paths::Lookup bank = paths::finddata("sounds.dat");
    if (bank.path.empty()) throw std::runtime_error(loc::GetStringUtf8(42) + " " + paths::notfound(bank, "sounds.dat"));
    return snd::readBank(bank.path);
}
} // namespace

void Session::loadbank() {
    std::lock_guard lock(soundMutex_);
    // Needs the list that opensound makes: waves_ is not tested here.
    waves_->load(readbank());
}

snd::WaveList& Session::windowwaves() {
    std::lock_guard lock(soundMutex_);
    if (!windowWaves_) {
        // Settles device_ before it is tested below, and throws if the main list cannot be loaded.
        waves();
        std::unique_ptr<snd::WaveList> own;
        if (device_) own = device_->createWaveList();
        else own = std::make_unique<snd::SilentWaveList>();
        own->load(readbank());
        // Stored only once loaded: if reading the bank throws, windowWaves_ stays empty and the
        // next call starts over.
        windowWaves_ = std::move(own);
    }
    return *windowWaves_;
}

void Session::closesound() {
    std::lock_guard lock(soundMutex_);
    // The lists go before the device that created them. References handed out by waves() and
    // windowwaves() end here.
    windowWaves_.reset();
    waves_.reset();
    device_.reset();
}

} // namespace app
