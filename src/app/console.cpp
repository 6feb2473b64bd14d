// The console run: the same settings, voice, sound device and memory image as the Start command, then the
// program, and its end told by the exit status.
#include "app/console.h"
#include "app/session.h"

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
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <stdexcept>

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

// The sound device with the wave bank on it, opened when the program first sounds or speaks; without a
// device the same bank plays silently. A bank that cannot be loaded ends the run at that statement.
class Sound {
public:
    snd::WaveList& waves() {
        if (!waves_) open();
        return *waves_;
    }
    snd::SoundDevice* device() {
        if (!waves_) open();
        return device_.get();
    }
    void close() {
        waves_.reset();
        device_.reset();
    }

private:
    void open() {
        const paths::Lookup bank = paths::finddata("sounds.dat");
        if (bank.path.isEmpty())
            throw std::runtime_error(loc::GetStringUtf8(42) + " " + paths::notfound(bank, "sounds.dat").toStdString());
        std::vector<snd::WaveData> waves = snd::readBank(QFile::encodeName(bank.path).toStdString());
        try {
            device_ = snd::openDefaultDevice();
            waves_ = device_->createWaveList();
        } catch (const std::exception&) {
            device_.reset();
            waves_ = std::make_unique<snd::SilentWaveList>();
        }
        waves_->load(std::move(waves));
        cleanvectorstate();
    }

    std::unique_ptr<snd::SoundDevice> device_;
    std::unique_ptr<snd::WaveList> waves_;
};

// The chosen voice as the Start command prepares it: the saved one with its pitch, speed and volume, else
// the list's own choice. The engine starts here, and the sound device opens, as the voice speaks through it
// (without a device there is no voice).
void prepareengine(Sound& sound) {
    if (speech::state().systemVoiceInUse || !speech::state().voiceAllowed) return;
    if (!speech::olderInterfaceAvailable()) speech::speechinit();
    snd::SoundDevice* device = nullptr;
    try {
        device = sound.device();
    } catch (const std::exception& e) {
        warn(e.what());
    }
    if (!device) return;
    speech::setSpeechAudio([device] { return device->createStream(); });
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

// Speech as the settings have it, when the program first says something: the system voice when it is
// chosen and can be reached, else the chosen voice; nothing when the voice is not allowed.
void preparespeech(Sound& sound, ConsoleHost& host) {
    speech::setHooks({[&host] { host.processEvents(); },
                      [&host] { host.waitForEvents(); },
                      [] { vkl::playtones({2000}, 20, 1); },
                      {}});
    speech::setSystemVoiceLostHook([&sound](const std::string& message) {
        warn(message);
        prepareengine(sound);
    });
    bool systemVoice = false;
    readsettings([&systemVoice] { systemVoice = settings::loadsapi5(); });
    if (systemVoice) {
        if (std::string problem = speech::setSystemVoiceInUse(true); !problem.empty()) {
            warn(problem);
            speech::setSystemVoiceInUse(false);
        }
    }
    prepareengine(sound);
}

int exitstatus(basic::RunEnd end) { return end == basic::RunEnd::ended ? kEnded : kFailed; }

// An error as compilers and interpreters write it, from the file's name on: "quiz.bas:30: division by
// zero" (the BASIC line, or the file's row for a line without a number). STOP's message has no error.
std::string errorline(const std::string& name, const std::string& message, const basic::Error* error) {
    // STOP, and a mistake of the loading reached as the program runs, in its classic words.
    if (!error || error->reached) return name + ": " + loc::fromCp1250(message);
    return name + ":" + std::to_string(error->line > 0 ? error->line : error->row) + ": " +
           loc::fromCp1250(basic::describe(*error));
}

// The settings that the run reads are read when there is a file. The first start's file records whether
// the voice engine has voices: a quiet run leaves it to a run that speaks rather than start the engine.
void readrunsettings(bool quiet) {
    if (!QFileInfo::exists(settings::inifilepath())) {
        if (quiet) return;
        speech::speechinit();
    }
    readsettings([] { settings::loadsettings(nullptr, nullptr); });
}

} // namespace

int runconsole(const QString& program, bool quiet) {
    readsettings(settings::loadlanguage);
    // Without a program the console is direct mode.
    const ProgramText source = program.isEmpty() ? ProgramText{} : readprogram(program);
    if (!program.isEmpty() && !source.bytes) {
        reportunreadable(program, source.reason);
        return kUnreadable;
    }
    Sound sound;

    // The state the window's start-up gives the settings before they are read.
    SessionState session;
    speech::SpeechState voice;
    speech::SpeechState* const previousVoice = speech::setstate(&voice);
    readrunsettings(quiet);

    Terminal terminal;
    ConsoleHost* started = nullptr;
    std::function<void()> startSpeech;
    if (!quiet)
        startSpeech = [&sound, &started] {
            preparespeech(sound, *started);
            cleanvectorstate();
        };
    ConsoleHost host(
        terminal, [&sound]() -> snd::WaveList& { return sound.waves(); }, startSpeech);
    started = &host;
    vkl::sethost(&host);
    vkl::setobserver(&host);

    if (QString error = datafiles::loadram(); !error.isEmpty()) warn(error.toStdString());
    // A program that leaves the memory as it found it has nothing to save: the file already holds it, or
    // holds nothing, which reads as zeros.
    const auto loaded = vkl::state().ram;
    int status = kFailed;
    cleanvectorstate();
    try {
        vkl::runreset();
        // The messages go to the standard error, apart from what the program printed, and are spoken as its
        // lines are.
        const std::string name = programname(program);
        if (program.isEmpty()) status = rundirect(host, terminal, quiet);
        else
            status = exitstatus(basic::runsource(
                *source.bytes,
                basic::ErrorReport([&host, &name](const std::string& message, const basic::Error* error) {
                    host.endLine();
                    host.flush();
                    warn(errorline(name, message, error));
                    host.speak(message);
                })));
    } catch (const RunAbort& abort) {
        if (abort.reason == RunAbort::inputEnded) {
            host.endLine();
            host.flush();
            warn(loc::GetStringUtf8(kInputEndedMessage));
            status = kInputEnded;
            try {
                host.speak(loc::GetString(kInputEndedMessage));
            } catch (const RunAbort&) {} // Ctrl+C while it is said
        }
    } catch (const std::exception& e) {
        host.endLine();
        host.flush();
        warn(e.what());
    }
    host.endLine();
    host.flush();
    if (vkl::state().ram != loaded)
        if (QString error = datafiles::saveram(); !error.isEmpty()) warn(error.toStdString());

    vkl::setobserver(nullptr);
    vkl::sethost(nullptr);
    speech::setSystemVoiceLostHook({});
    speech::setHooks({});
    speech::speechshutdown();
    speech::setstate(previousVoice);
    sound.close();
    if (terminal.interruption() != 0) terminal.endByInterruption();
    return status;
}

} // namespace app
