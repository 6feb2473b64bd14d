// The console run: the same settings, voice, sound device and memory image as the Start command, then the
// program, and its end told by the exit status.
#include "app/console.h"
#include "app/session.h"

#include "app/console_direct.h"
#include "app/console_host.h"
#include "app/data_files.h"
#include "app/paths.h"
#include "app/program_file.h"
#include "app/settings.h"
#include "app/ini_file.h"
#include "app/whole_file.h"
#include "basic/interpreter.h"
#include "localization/cp1250.h"
#include "localization/string_table.h"
#include "runtime/commands.h"
#include "sound/bank_file.h"
#include "sound/openal_device.h"
#include "sound/silent_wave_list.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace app {

namespace {

constexpr int kEnded = 0, kFailed = 1, kUnreadable = 2, kInputEnded = 3;
constexpr int kInputEndedMessage = 82;

void warn(const std::string& utf8) { std::fprintf(stderr, "%s\n", utf8.c_str()); }

// Runs a read of the settings file; an unreadable file is told once and its defaults serve.
class SettingsReader {
public:
    void operator()(const std::function<void()>& read) {
        try {
            read();
        } catch (const settings::IniError& e) {
            if (told_ != e.what()) warn(e.what());
            told_ = e.what();
        }
    }

private:
    std::string told_;
};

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
        if (bank.path.empty())
            throw std::runtime_error(loc::GetStringUtf8(42) + " " + paths::notfound(bank, "sounds.dat"));
        std::vector<snd::WaveData> waves = snd::readBank(bank.path);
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

int exitstatus(basic::RunEnd end) { return end == basic::RunEnd::ended ? kEnded : kFailed; }

// An error as compilers and interpreters write it, from the file's name on: "quiz.bas:30: division by
// zero" (the BASIC line, or the file's row for a line without a number). STOP's message has no error.
std::string errorline(const std::string& name, const std::string& message, const basic::Error* error) {
    // STOP, and a mistake of the loading reached as the program runs, in its classic words.
    if (!error || error->reached) return name + ": " + loc::fromCp1250(message);
    return name + ":" + std::to_string(error->line > 0 ? error->line : error->row) + ": " +
           loc::fromCp1250(basic::describe(*error));
}

} // namespace

int runconsole(const std::string& program, bool quiet, const std::function<ConsoleSpeech()>& speech) {
    SettingsReader readsettings;
    readsettings(settings::loadlanguage);
    // Without a program the console is direct mode.
    const ProgramText source = program.empty() ? ProgramText{} : readprogram(program);
    if (!program.empty() && !source.bytes) {
        reportunreadable(program, source.reason);
        return kUnreadable;
    }
    Sound sound;
    SessionState session;

    // The settings that the run reads are read when there is a file. The first start's file records whether
    // the voice engine has voices: a quiet run leaves it to a run that speaks rather than start the engine.
    std::optional<ConsoleSpeech> voices;
    if (!quiet && speech) voices = speech();
    settings::Stored stored;
    if (!quiet || isfile(settings::inifilepath()))
        readsettings([&] {
            stored = settings::loadstored([&voices] { return voices && voices->voicesAvailable(); });
        });

    Terminal terminal;
    std::function<std::unique_ptr<ConsoleVoice>()> startVoice;
    if (voices && voices->start)
        startVoice = [&sound, &voices, stored] {
            VoiceStart start{[&sound]() -> snd::SoundDevice* {
                                 try {
                                     return sound.device();
                                 } catch (const std::exception& e) {
                                     warn(e.what());
                                     return nullptr;
                                 }
                             },
                             warn, stored.voiceallowed};
            return voices->start(start, stored.sapi5);
        };
    ConsoleHost host(terminal, [&sound]() -> snd::WaveList& { return sound.waves(); }, startVoice);
    vkl::sethost(&host);
    vkl::setobserver(&host);

    if (std::string error = datafiles::loadram(); !error.empty()) warn(error);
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
        if (program.empty()) status = rundirect(host, terminal);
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
        if (std::string error = datafiles::saveram(); !error.empty()) warn(error);

    vkl::setobserver(nullptr);
    vkl::sethost(nullptr);
    host.endVoice();
    sound.close();
    if (terminal.interruption() != 0) terminal.endByInterruption();
    return status;
}

} // namespace app
