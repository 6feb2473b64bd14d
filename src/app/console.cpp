// The console run: the same settings, voice, sound device and memory image as the Start command, then the
// program, and its end told by the exit status.
#include "app/console.h"
#include "app/session.h"

#include "app/console_direct.h"
#include "app/console_host.h"
#include "app/program_file.h"
#include "basic/interpreter.h"
#include "localization/cp1250.h"
#include "localization/string_table.h"
#include "runtime/commands.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace app {

namespace {

constexpr int kEnded = 0, kFailed = 1, kUnreadable = 2, kInputEnded = 3;
constexpr int kInputEndedMessage = 82;

void warn(const std::string& utf8) { std::fprintf(stderr, "%s\n", utf8.c_str()); }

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
    Session session(warn);
    session.readlanguage();
    // Without a program the console is direct mode.
    const ProgramText source = program.empty() ? ProgramText{} : readprogram(program);
    if (!program.empty() && !source.bytes) {
        reportunreadable(program, source.reason);
        return kUnreadable;
    }

    // The first start's file records whether the voice engine has voices: a quiet run leaves it to a run that
    // speaks rather than start the engine.
    std::optional<ConsoleSpeech> voices;
    if (!quiet && speech) voices = speech();
    session.readsettings([&voices] { return voices && voices->voicesAvailable && voices->voicesAvailable(); }, !quiet);

    Terminal terminal;
    std::function<std::unique_ptr<ConsoleVoice>()> startVoice;
    if (voices && voices->start)
        startVoice = [&session, &voices] {
            VoiceStart start{[&session]() -> snd::SoundDevice* {
                                 try {
                                     return session.device();
                                 } catch (const std::exception& e) {
                                     warn(e.what());
                                     return nullptr;
                                 }
                             },
                             warn, session.stored.voiceallowed};
            return voices->start(start, session.stored.sapi5);
        };
    vkl::Runtime& runtime = session.runtime();
    session.host = std::make_unique<ConsoleHost>(
        runtime, terminal,
        [&session]() -> snd::WaveList& {
            if (session.wavelist()) return *session.wavelist();
            snd::WaveList& waves = session.waves(); // the device's start-up leaves the vector registers dirty
            cleanvectorstate();
            return waves;
        },
        startVoice);
    ConsoleHost& host = static_cast<ConsoleHost&>(*session.host);
    runtime.sethost(&host);
    runtime.setobserver(&host);

    session.readmemory();
    int status = kFailed;
    cleanvectorstate();
    try {
        runtime.runreset();
        // The messages go to the standard error, apart from what the program printed, and are spoken as its
        // lines are.
        const std::string name = programname(program);
        if (program.empty()) status = rundirect(runtime, host, terminal);
        else
            status = exitstatus(basic::runsource(
                runtime, *source.bytes,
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
    session.savememory(true);

    runtime.setobserver(nullptr);
    runtime.sethost(nullptr);
    host.endVoice();
    session.closesound();
    if (terminal.interruption() != 0) terminal.endByInterruption();
    return status;
}

} // namespace app
