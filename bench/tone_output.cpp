// Records what OpenAL Soft really outputs (its wave writer) while the runtime plays the ";" pulses, the built-in
// game's first melody (run by the interpreter, as the game plays it), a long chord ended by a key, and speech started
// and stopped; prints the tone length errors measured in the recording, the longest gap between tones, key -> silence
// and speak -> first sound. As in the window, all of it runs on a program thread with the window's host, the voice
// speaks on the main thread, which runs the event loop, and the keys come from there while the program waits.
//   bench_tone_output [--period SAMPLES] [--no-rt] [--detail] [--keep FILE]  (--selftest: the method's check)
//   bench_tone_output --pulse SINK.monitor    (through the PulseAudio server, recorded with parec: tones only)
// OpenAL Soft's mixer thread runs with real-time priority (rt-prio=1), as the program asks for it; --no-rt
// leaves it at normal priority. --detail lists every tone whose length is off by more than 1 ms.
// The wave writer plays nothing: run it anywhere. --period sets OpenAL Soft's period_size (default: its own).
#include "localization/cp1250.h"
#include "basic/builtin_game.h"
#include "basic/interpreter.h"
#include "runtime/commands.h"
#include "runtime/observer.h"
#include "sound/openal_device.h"
#include "sound/standard_bank.h"
#include "speech/espeak_engine.h"
#include "program_thread.h"
#include "tone_analysis.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <espeak-ng/speak_lib.h>

#include <QApplication>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace toneanalysis;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

const char* kShortText = "Dobrý den.";
const char* kLongText = "Toto je dlouhá věta, kterou řeč nestihne doříct, protože ji klávesa zastaví uprostřed.";

std::vector<Expected> pulseRun() {
    std::vector<Expected> run;
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < 10; ++i) {
            run.push_back({480, 40});
            run.push_back({580, 40});
        }
        run.push_back({2, 900}); // tone value 0 sounds at 2 Hz: the program's pause
    }
    return run;
}

// The built-in game's first melody as a program of its own: its lines, entered by a jump, with the jump
// back into the game (GOTO 266) ending the run. The game plays it as the interpreter runs it.
std::string melodyProgram() {
    std::string out = "1 GOTO 1000\n266 END\n";
    std::istringstream game{std::string(basic::builtinGame())};
    for (std::string line; std::getline(game, line);) {
        const int number = std::atoi(line.c_str());
        if (number >= 1000 && number < 1100) out += line + "\n";
    }
    return out;
}

// Each note (tone, ms) of the melody as its SOUND statements pass it.
struct NoteLog : vkl::RuntimeObserver {
    std::vector<std::pair<double, double>> notes;
    void onSound(const std::vector<double>& tones, double duration, double) override {
        notes.emplace_back(tones.at(0), duration);
    }
};

// Adjacent notes of one pitch sound as one tone: the output cannot show where one ends.
std::vector<Expected> melodyRun(const std::vector<std::pair<double, double>>& notes) {
    std::vector<Expected> run;
    for (const auto& [tone, ms] : notes) {
        const double hz = tone == 0 ? 2 : tone;
        if (!run.empty() && run.back().hz == hz) run.back().ms += ms;
        else run.push_back({hz, ms});
    }
    return run;
}

int selftest() {
    std::vector<Expected> run;
    for (int i = 0; i < 20; ++i) run.push_back({i % 2 ? 580.0 : 480.0, 40});
    run.push_back({0, 100});
    const std::vector<double> reed = {1.0, 0.354, 0.192, 0.125, 0.089, 0.068, 0.054, 0.044};
    double worst = 0;
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        std::vector<double> truth;
        Recording rec{44100, synthesize(run, 44100, reed, seed, 4410, truth)};
        Measured m = measureRun(rec, {run.begin(), run.end() - 1}, 0);
        for (std::size_t i = 0; i + 1 < truth.size(); ++i)
            worst = std::max(worst, std::fabs(m.switches[i] - std::ceil(truth[i])) * 1000.0 / rec.rate);
    }
    std::printf("method check on synthetic 40 ms tones at random phases: worst switch error %.3f ms\n", worst);
    return worst <= 0.1 ? 0 : 1;
}

// espeak-ng's own time from a text to its first audible samples, in a child process of its own so that it
// does not share the library's global state with the engine measured afterwards.
// Also gives how much silence opens its audio (milliseconds of audio before the first audible sample).
double espeakBaselineMs(const char* text, double& leadingSilenceMs) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        static Clock::time_point start;
        static double first = -1, leading = -1;
        static long produced = 0;
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        espeak_SetVoiceByName("cs");
        espeak_SetSynthCallback([](short* wav, int n, espeak_EVENT*) -> int {
            for (int i = 0; wav && i < n && first < 0; ++i)
                if (std::abs(wav[i]) > 32) {
                    first = ms(Clock::now() - start);
                    leading = static_cast<double>(produced + i);
                }
            produced += n;
            return 0;
        });
        std::vector<double> times;
        for (int i = 0; i < 5; ++i) {
            first = -1;
            produced = 0;
            start = Clock::now();
            espeak_Synth(text, std::strlen(text) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
            if (first >= 0) times.push_back(first);
        }
        double out[2] = {times.empty() ? -1 : summarize(times).median, leading * 1000.0 / 22050};
        (void)!write(fds[1], out, sizeof out);
        _exit(0);
    }
    close(fds[1]);
    double v[2] = {-1, -1};
    if (read(fds[0], v, sizeof v) != sizeof v) v[0] = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    leadingSilenceMs = v[1];
    return v[0];
}

// Counts how late a thread that sleeps a millisecond at a time wakes up: when the whole machine stalls (a
// virtual machine's processor taken away, say), every thread of the program and the output's mixer stop
// together, and the mixer catches up in one go afterwards. A tone asked for after such a stall comes late.
class StallWatch {
public:
    StallWatch() : thread_([this] { run(); }) {}
    ~StallWatch() { finish(); }
    struct Result {
        int over20 = 0;
        double longestMs = 0;
    };
    Result finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return result_;
    }

private:
    void run() {
        while (!stop_) {
            const auto before = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const double late = ms(Clock::now() - before) - 1;
            if (late > 20) ++result_.over20;
            result_.longestMs = std::max(result_.longestMs, late);
        }
    }
    std::atomic<bool> stop_{false};
    Result result_;
    std::thread thread_;
};

// The wave writer mixes a period once its time has passed and writes it at once; a sample s of the file is
// heard (as a device with a one-period buffer would play it) at start + (s + period) / rate. The start is
// pinned by polling the device clock: it never reads more than the time elapsed since the start.
class WriterClock {
public:
    explicit WriterClock(ALCdevice* device) : device_(device) {
        get_ = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
        ALCint rate = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
        rate_ = rate;
        thread_ = std::thread([this] { run(); });
    }
    ~WriterClock() { finish(); }
    struct Mapping {
        int rate;
        long period;
        Clock::time_point start;
        double sampleAt(Clock::time_point t) const {
            return ms(t - start) * rate / 1000.0 - static_cast<double>(period);
        }
        double heardAt(double sample, Clock::time_point t) const {
            return ms(start - t) + (sample + static_cast<double>(period)) * 1000.0 / rate;
        }
    };
    // Stops polling (the device may close after this).
    Mapping finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return {rate_, period_, start_};
    }

private:
    void run() {
        ALCint64SOFT last = -1;
        bool first = true;
        while (!stop_) {
            ALCint64SOFT ns = 0;
            if (get_) get_(device_, ALC_DEVICE_CLOCK_SOFT, 1, &ns);
            const auto now = Clock::now();
            const long samples = std::lround(static_cast<double>(ns) * rate_ / 1e9);
            const auto candidate =
                now - std::chrono::nanoseconds(static_cast<long long>(static_cast<double>(samples) * 1e9 / rate_));
            std::lock_guard lock(mutex_);
            if (first || candidate < start_) start_ = candidate;
            first = false;
            if (last >= 0 && samples > last && (period_ == 0 || samples - last < period_)) period_ = samples - last;
            last = samples;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    ALCdevice* device_;
    LPALCGETINTEGER64VSOFT get_ = nullptr;
    int rate_ = 44100;
    long period_ = 0;
    Clock::time_point start_{};
    std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The window's voice, on the main thread: it tells the program's thread when a text has been said, or silenced by
// a key.
class Voice : public speech::TtsNotifySink {
public:
    explicit Voice(speech::TtsEngine& engine) : engine_(engine) { engine_.Register(this, key_); }
    ~Voice() override { engine_.UnRegister(key_); }
    void speak(const std::string& text, std::function<void()> done) {
        said(); // one awaited text at a time
        whenSaid_ = std::move(done);
        engine_.TextData(text);
    }
    // A key: silence now; a text that had not sounded yet counts as said too.
    void stop() {
        engine_.AudioReset();
        said();
    }
    void AudioStart(std::uint64_t) override {}
    void AudioStop(std::uint64_t) override { said(); }

private:
    void said() {
        if (auto done = std::exchange(whenSaid_, nullptr)) done();
    }
    speech::TtsEngine& engine_;
    std::uint32_t key_ = 0;
    std::function<void()> whenSaid_;
};

// A pause of the program's thread that keeps the parts of the recording apart.
void pauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void pumpFor(int msToWait) {
    const auto end = Clock::now() + std::chrono::milliseconds(msToWait);
    while (Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Every tone whose length is off by more than a millisecond.
void listOff(const char* what, const std::vector<Expected>& run, const Measured& m) {
    for (std::size_t i = 0; i < run.size(); ++i)
        if (std::fabs(m.lengthsMs[i] - run[i].ms) > 1)
            std::printf("  %s tone %zu (%.0f Hz, %.0f ms): %.2f ms, from sample %.0f\n", what, i, run[i].hz, run[i].ms,
                        m.lengthsMs[i], m.switches[i]);
}

void printSummary(const char* what, const std::vector<double>& errors) {
    Summary s = summarize(errors);
    std::printf("%-28s n=%3zu  median %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", what, errors.size(), s.median, s.p99,
                s.max);
}

} // namespace

int main(int argc, char** argv) {
    int period = 0;
    std::string keep;
    bool realtime = true;
    bool detail = false; // lists every tone whose length is off by more than 1 ms
    std::string monitor; // through the PulseAudio server, recorded from this source with parec
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--selftest")) return selftest();
        if (!std::strcmp(argv[i], "--no-rt")) realtime = false;
        if (!std::strcmp(argv[i], "--detail")) detail = true;
        if (!std::strcmp(argv[i], "--period") && i + 1 < argc) period = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--keep") && i + 1 < argc) keep = argv[++i];
        else if (!std::strcmp(argv[i], "--pulse") && i + 1 < argc) monitor = argv[++i];
    }
    if (selftest() != 0) return 1;
    double leadingSilence = 0;
    const double baseline = espeakBaselineMs(kShortText, leadingSilence);

    char dir[] = "/tmp/vokala-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string wav = keep.empty() ? std::string(dir) + "/out.wav" : keep;
    const std::string conf = std::string(dir) + "/alsoft.conf";
    {
        std::ofstream c(conf);
        c << "[general]\ndrivers=" << (monitor.empty() ? "wave" : "pulse") << "\n";
        if (period > 0) c << "period_size=" << period << "\n";
        if (realtime) c << "rt-prio=1\n";
        c << "[wave]\nfile=" << wav << "\n";
    }
    pid_t recorder = 0;
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    if (monitor.empty()) {
        unsetenv("ALSOFT_DRIVERS");
    } else {
        setenv("ALSOFT_DRIVERS", "pulse", 1);
        recorder = fork();
        if (recorder == 0) {
            execlp("parec", "parec", "-d", monitor.c_str(), "--file-format=wav", "--format=float32le", "--channels=1",
                   "--rate=44100", wav.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    Clock::time_point tPulses, tMelody, tKey, tSpeak, tSpeechKey;
    NoteLog melodyNotes;
    long writerPeriod = 0;
    {
        auto device = snd::openDefaultDevice();
        auto waves = device->createWaveList();
        waves->load(snd::makeStandardBank());
        WriterClock clock(alcGetContextsDevice(alcGetCurrentContext()));
        StallWatch stalls;

        // The voice is the window's, made at start-up on its thread.
        std::string error;
        auto engines = speech::createEspeakEnum([&] { return device->createStream(); }, error);
        std::unique_ptr<speech::TtsEngine> engine;
        speech::TtsModeInfo mode;
        std::unique_ptr<Voice> voice;
        if (engines && engines->Next(mode) && engines->Select(mode.modeId, engine) == speech::S_OK)
            voice = std::make_unique<Voice>(*engine);
        else std::printf("espeak-ng: %s\n", error.c_str());

        app::ProgramHost::Parts parts;
        parts.waves = [&]() -> snd::WaveList& { return *waves; };
        parts.speak = [&](const std::string& text, std::function<void()> done) { voice->speak(text, std::move(done)); };
        parts.stopSpeech = [&] { voice->stop(); };
        bool melodyPlayed = false;
        {
            bench::ProgramThread program(std::move(parts));
            pumpFor(300);
            program.run([&] {
                tPulses = Clock::now();
                for (int r = 0; r < 3; ++r) {
                    for (int i = 0; i < 10; ++i) {
                        program.runtime().playtones({480}, 40, 4);
                        program.runtime().playtones({580}, 40, 10);
                    }
                    program.runtime().playtones({0}, 900, 10);
                }
                pauseMs(300);
                tMelody = Clock::now();
                program.runtime().setobserver(&melodyNotes);
                const basic::RunEnd melodyEnd = basic::runsource(program.runtime(), melodyProgram());
                program.runtime().setobserver(nullptr);
                melodyPlayed = melodyEnd == basic::RunEnd::ended && !melodyNotes.notes.empty();
                if (!melodyPlayed) return;
                pauseMs(300);
                // A key during a long chord: the main window's key handler ends the wait.
                program.keyAfter(400, [&] {
                    tKey = Clock::now();
                    program.runtime().endtonewait();
                });
                program.runtime().playtones({300, 355, 400}, 3000, 1);
                pauseMs(400);
                if (!voice) return;
                // One text first, so that the voice is loaded before the measured one.
                program.runtime().host().speak("a");
                pauseMs(300);
                tSpeak = Clock::now();
                program.runtime().host().speak(loc::toCp1250(kShortText));
                pauseMs(300);
                // A key while the long text is said: the key handler silences speech, and the wait ends.
                program.keyAfter(900, [&] {
                    tSpeechKey = Clock::now();
                    voice->stop();
                });
                program.runtime().host().speak(loc::toCp1250(kLongText));
                pauseMs(600);
            });
        }
        if (!melodyPlayed) {
            std::printf("the game's first melody did not play\n");
            return 1;
        }
        voice.reset();
        engine.reset();
        const int underruns = snd::toneUnderruns(*waves);
        const int devicePeriod = snd::mixerPeriod(*device);
        pumpFor(50);
        // The clock's figures are taken before the device closes; closing it finishes the wave writer's file.
        const WriterClock::Mapping map = clock.finish();
        const StallWatch::Result stalled = stalls.finish();
        writerPeriod = map.period;
        const double s0 = map.sampleAt(tPulses), s1 = map.sampleAt(tMelody), sk = map.sampleAt(tKey);
        const double ss = tSpeak.time_since_epoch().count() ? map.sampleAt(tSpeak) : -1;
        const double sq = tSpeechKey.time_since_epoch().count() ? map.sampleAt(tSpeechKey) : -1;
        const int rate = map.rate;
        auto heard = [&map](double sample, Clock::time_point t) { return map.heardAt(sample, t); };
        waves.reset();
        device.reset();
        if (recorder > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            kill(recorder, SIGINT);
            waitpid(recorder, nullptr, 0);
        }
        // The device is closed: the wave writer has finished its file.
        Recording out = readWave(wav);
        if (recorder > 0) {
            // Through a server the file's clock is not the device's: only what the file itself shows.
            const auto pulses = pulseRun();
            Measured mp = measureRun(out, pulses, 0);
            std::vector<double> pulseErr, melodyErr;
            for (std::size_t i = 0; i < pulses.size(); ++i)
                if (pulses[i].ms == 40) pulseErr.push_back(mp.lengthsMs[i] - 40);
            const auto melody = melodyRun(melodyNotes.notes);
            Measured mm = measureRun(out, melody, static_cast<std::size_t>(mp.switches.back()) + 4410);
            for (std::size_t i = 0; i < melody.size(); ++i) melodyErr.push_back(mm.lengthsMs[i] - melody[i].ms);
            std::printf("through PulseAudio, recorded from %s; mixer period %d samples; the tone stream ran dry %d "
                        "times\n",
                        monitor.c_str(), devicePeriod, underruns);
            printSummary("pulse tone length error", pulseErr);
            printSummary("melody tone length error", melodyErr);
            if (detail) {
                listOff("pulse", pulses, mp);
                listOff("melody", melody, mm);
            }
            std::printf("longest gap between tones: %.2f ms (pulses %.2f, melody %.2f)\n",
                        std::max(mp.longestGapMs, mm.longestGapMs), mp.longestGapMs, mm.longestGapMs);
            return 0;
        }
        if (out.rate != rate) std::printf("note: file rate %d, device rate %d\n", out.rate, rate);
        const long lead = writerPeriod + rate / 100;
        auto from = [&](double s) { return static_cast<std::size_t>(std::max(0.0, s - static_cast<double>(lead))); };

        std::printf("output %d Hz, mixer period %ld samples (%.2f ms); the tone stream ran dry %d times\n", rate,
                    writerPeriod, static_cast<double>(writerPeriod) * 1000.0 / rate, underruns);
        std::printf("machine stalls during the run: %d over 20 ms, the longest %.1f ms\n", stalled.over20,
                    stalled.longestMs);
        const auto pulses = pulseRun();
        Measured mp = measureRun(out, pulses, from(s0));
        std::vector<double> pulseErr, melodyErr;
        for (std::size_t i = 0; i < pulses.size(); ++i)
            if (pulses[i].ms == 40) pulseErr.push_back(mp.lengthsMs[i] - 40);
        const auto melody = melodyRun(melodyNotes.notes);
        Measured mm = measureRun(out, melody, from(s1));
        for (std::size_t i = 0; i < melody.size(); ++i) melodyErr.push_back(mm.lengthsMs[i] - melody[i].ms);
        printSummary("pulse tone length error", pulseErr);
        printSummary("melody tone length error", melodyErr);
        std::vector<double> all = pulseErr;
        all.insert(all.end(), melodyErr.begin(), melodyErr.end());
        printSummary("all tones", all);
        if (detail) {
            listOff("pulse", pulses, mp);
            listOff("melody", melody, mm);
        }
        std::printf("pulse lengths (first 8): ");
        for (std::size_t i = 0; i < 8 && i < mp.lengthsMs.size(); ++i) std::printf("%.1f ", mp.lengthsMs[i]);
        std::printf("ms\nlongest gap between tones: %.2f ms (pulses %.2f, melody %.2f)\n",
                    std::max(mp.longestGapMs, mm.longestGapMs), mp.longestGapMs, mm.longestGapMs);

        const std::size_t silent = firstSilence(out, from(sk), 1e-3f, 20);
        std::printf("key -> silence of a waited chord: %.2f ms (goal <= 10 ms + one period = %.2f ms)\n",
                    heard(static_cast<double>(silent), tKey), 10 + static_cast<double>(writerPeriod) * 1000.0 / rate);
        if (ss >= 0) {
            const std::size_t first = firstSound(out, from(ss), 1e-3f);
            const double total = heard(static_cast<double>(first), tSpeak);
            std::printf(
                "speak -> first sound: %.2f ms; espeak-ng's own time to its first audible samples %.2f ms "
                "(they lie %.2f ms into its audio); ours on top %.2f ms (goal <= 40 ms + one period = %.2f ms)\n",
                total, baseline, leadingSilence, total - baseline,
                40 + static_cast<double>(writerPeriod) * 1000.0 / rate);
            const std::size_t quiet = firstSilence(out, from(sq), 1e-3f, 300);
            std::printf("key -> silence of speech: %.2f ms\n", heard(static_cast<double>(quiet), tSpeechKey));
        }
    }
    if (keep.empty()) {
        std::remove(wav.c_str());
        std::remove(conf.c_str());
        rmdir(dir);
    }
    return 0;
}
