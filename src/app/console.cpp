// The console run: the same settings, voice, sound device and memory image as the Start command, then the
// program, and its end told by the exit status.
#include "app/console.h"

#include "input/braille.h"

#include "app/console_direct.h"
#include "app/console_host.h"
#include "app/data_files.h"
#include "app/ini_file.h"
#include "app/paths.h"
#include "app/program_file.h"
#include "app/settings.h"
#include "basic/interpreter.h"
#include "localization/cp1250.h"
#include "localization/string_table.h"
#include "runtime/commands.h"
#include "sound/bank_file.h"
#include "sound/openal_device.h"
#include "sound/silent_wave_list.h"
#include "speech/speech.h"
#include "speech/speech_state.h"
#include "speech/voice_choice.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>

namespace app {

namespace {

constexpr int kEnded = 0, kFailed = 1, kUnreadable = 2, kInputEnded = 3;
constexpr int kInputEndedMessage = 82;

void warn(const std::string& utf8) { std::fprintf(stderr, "%s\n", utf8.c_str()); }

// Runs a read of the settings file; an unreadable file is told once and its defaults serve.
void readsettings(const std::function<void()>& read) {
    static std::string told;
    try {
        read();
    } catch (const settings::IniError& e) {
        if (told != e.what()) warn(e.what());
        told = e.what();
    }
}

// The sound device with the wave bank on it; without a device the same bank plays silently. Empty, after
// a message, when the bank cannot be loaded.
struct Sound {
    std::unique_ptr<snd::SoundDevice> device;
    std::unique_ptr<snd::WaveList> waves;
};

bool opensound(Sound& sound) {
    try {
        sound.device = snd::openDefaultDevice();
        sound.waves = sound.device->createWaveList();
    } catch (const std::exception&) {
        sound.device.reset();
        sound.waves = std::make_unique<snd::SilentWaveList>();
    }
    const paths::Lookup bank = paths::finddata("sounds.dat");
    if (bank.path.isEmpty()) {
        warn(loc::GetStringUtf8(42) + " " + paths::notfound(bank, "sounds.dat").toStdString());
        return false;
    }
    try {
        sound.waves->load(snd::readBank(QFile::encodeName(bank.path).toStdString()));
    } catch (const snd::BankError& e) {
        warn(e.what());
        return false;
    }
    return true;
}

// The chosen voice as the Start command prepares it: the saved one with its pitch, speed and volume, else
// the list's own choice. It speaks through the sound device, so without one there is none.
void preparevoice(bool haveDevice) {
    if (!haveDevice || speech::state().systemVoiceInUse || !speech::state().voiceAllowed) return;
    try {
        speech::VoiceSettings saved;
        readsettings([&saved] { saved = settings::readvoicesettings(); });
        // A voice that is gone is told, and the run goes on with the list's choice rather than not at all.
        if (!saved.person.empty() && !speech::applyvoice(saved)) warn(loc::GetStringUtf8(43) + " " + saved.person);
        if (!speech::state().voiceReady) {
            speech::state().mode = speech::defaultvoice();
            speech::selectvoice();
        }
    } catch (const std::exception& e) {
        warn(e.what());
    }
}

// Speech as the settings have it: the system voice when it is chosen and can be reached, else the chosen voice.
void preparespeech(const Sound& sound, ConsoleHost& host) {
    snd::SoundDevice* device = sound.device.get();
    if (device) speech::setSpeechAudio([device] { return device->createStream(); });
    speech::setHooks({[&host] { host.processEvents(); },
                      [&host] { host.waitForEvents(); },
                      [] { vkl::playtones({2000}, 20, 1); },
                      {}});
    const bool haveDevice = device != nullptr;
    speech::setSystemVoiceLostHook([haveDevice](const std::string& message) {
        warn(message);
        preparevoice(haveDevice);
    });
    bool systemVoice = false;
    readsettings([&systemVoice] { systemVoice = settings::loadsapi5(); });
    if (systemVoice) {
        if (std::string problem = speech::setSystemVoiceInUse(true); !problem.empty()) {
            warn(problem);
            speech::setSystemVoiceInUse(false);
        }
    }
    preparevoice(haveDevice);
}

int exitstatus(basic::RunEnd end) { return end == basic::RunEnd::ended ? kEnded : kFailed; }

} // namespace

int runconsole(const QString& program, bool quiet) {
    readsettings(settings::loadlanguage);
    // Without a program the console is direct mode.
    const std::optional<std::string> source = program.isEmpty() ? std::nullopt : readprogramfile(program);
    if (!program.isEmpty() && !source) {
        warn(loc::GetStringUtf8(42) + " " + program.toStdString());
        return kUnreadable;
    }
    Sound sound;
    if (!opensound(sound)) return kFailed;

    // The state the window's start-up gives the settings before they are read; the voice engine is listed
    // first, as on a first start the settings file takes whether it has voices.
    vkl::RuntimeState runtime; // a fresh start's: the screen empty, the sounds on at full volume
    vkl::RuntimeState* const previousRuntime = vkl::setstate(&runtime);
    speech::SpeechState voice;
    speech::SpeechState* const previousVoice = speech::setstate(&voice);
    input::InputState keys; // the keys between a press and the program taking them
    input::InputState* const previousKeys = input::setstate(&keys);
    speech::speechinit();
    readsettings([] { settings::loadsettings(nullptr, nullptr); });

    Terminal terminal;
    ConsoleHost host(
        terminal, [&sound]() -> snd::WaveList& { return *sound.waves; }, quiet);
    vkl::sethost(&host);
    vkl::setobserver(&host);
    if (!quiet) preparespeech(sound, host);

    if (QString error = datafiles::loadram(); !error.isEmpty()) warn(error.toStdString());
    int status = kFailed;
    try {
        vkl::runreset();
        // The messages go to the standard error, apart from what the program printed, and are spoken as its
        // lines are.
        if (program.isEmpty()) status = rundirect(host, terminal, quiet);
        else
            status = exitstatus(basic::runsource(*source, [&host](const std::string& message) {
                host.endLine();
                warn(loc::fromCp1250(message));
                host.speak(message);
            }));
    } catch (const RunAbort& abort) {
        if (abort.reason == RunAbort::inputEnded) {
            host.endLine();
            warn(loc::GetStringUtf8(kInputEndedMessage));
            status = kInputEnded;
            try {
                host.speak(loc::GetString(kInputEndedMessage));
            } catch (const RunAbort&) {} // Ctrl+C while it is said
        }
    } catch (const std::exception& e) {
        host.endLine();
        warn(e.what());
    }
    host.endLine();
    if (QString error = datafiles::saveram(); !error.isEmpty()) warn(error.toStdString());

    vkl::setobserver(nullptr);
    vkl::sethost(nullptr);
    vkl::setstate(previousRuntime);
    input::setstate(previousKeys);
    speech::setSystemVoiceLostHook({});
    speech::setHooks({});
    speech::speechshutdown();
    speech::setstate(previousVoice);
    sound.waves.reset();
    sound.device.reset();
    if (terminal.interruption() != 0) terminal.endByInterruption();
    return status;
}

} // namespace app
