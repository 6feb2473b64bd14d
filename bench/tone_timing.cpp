// 200 tones of 60 ms through playtones and the window's host, on a program thread of their own while the main
// thread runs the event loop, timed by the clock (the waves are wrapped, so the list plays them one by one, not
// through the tone stream): measured total over nominal (goal at most
// 1.003) and the 99th percentile of one tone's error between its play and its stop (goal at most 3 ms).
// What the output really holds is measured by bench_tone_output.
#include "program_thread.h"
#include "sound/openal_device.h"
#include "runtime/commands.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Forwards to the real waves and notes when each one starts and stops.
class TimedWave : public snd::Wave {
public:
    TimedWave(snd::Wave& inner, std::vector<double>& errors, int nominalMs)
        : inner_(inner), errors_(errors), nominal_(nominalMs) {}
    const std::string& name() const override { return inner_.name(); }
    void setLooped(bool l) override { inner_.setLooped(l); }
    bool looped() const override { return inner_.looped(); }
    void setFrequency(int f) override { inner_.setFrequency(f); }
    int frequency() const override { return inner_.frequency(); }
    void setVolume(int v) override { inner_.setVolume(v); }
    int volume() const override { return inner_.volume(); }
    void play(bool wait) override {
        inner_.play(wait);
        started_ = Clock::now();
    }
    void stop() override {
        auto lasted = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
        inner_.stop();
        errors_.push_back(std::fabs(lasted - nominal_));
    }

private:
    snd::Wave& inner_;
    std::vector<double>& errors_;
    int nominal_;
    Clock::time_point started_;
};

class TimedList : public snd::WaveList {
public:
    TimedList(snd::WaveList& inner, std::vector<double>& errors, int nominalMs)
        : inner_(inner), errors_(errors), nominal_(nominalMs) {}
    void load(std::vector<snd::WaveData> waves) override { inner_.load(std::move(waves)); }
    std::size_t count() const override { return inner_.count(); }
    snd::Wave* findOrNull(std::string_view name) override {
        snd::Wave* w = inner_.findOrNull(name);
        if (!w) return nullptr;
        auto& slot = wrappers_[w];
        if (!slot) slot = std::make_unique<TimedWave>(*w, errors_, nominal_);
        return slot.get();
    }

private:
    snd::WaveList& inner_;
    std::vector<double>& errors_;
    int nominal_;
    std::map<snd::Wave*, std::unique_ptr<TimedWave>> wrappers_;
};

snd::WaveData sineWave(const std::string& name) {
    snd::WaveData w{name, 44100, 1, 16, {}};
    for (int i = 0; i < 64; ++i) {
        auto s = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * i / 64));
        w.pcm.push_back(static_cast<std::uint8_t>(s & 0xFF));
        w.pcm.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return w;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("ALSOFT_DRIVERS")) qputenv("ALSOFT_DRIVERS", "null");
    QApplication application(argc, argv);
    constexpr int kTones = 200;
    constexpr int kMs = 60;

    auto device = snd::openDefaultDevice();
    auto real = device->createWaveList();
    real->load({sineWave("snd13")});
    std::vector<double> errors;
    TimedList timed(*real, errors, kMs);

    app::ProgramHost::Parts parts;
    parts.waves = [&]() -> snd::WaveList& { return timed; };
    bench::ProgramThread program(std::move(parts));

    double total = 0;
    program.run([&] {
        auto start = Clock::now();
        for (int i = 0; i < kTones; ++i) program.runtime().playtones({440.0 + i}, kMs, 3);
        total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    });

    std::sort(errors.begin(), errors.end());
    double p99 = errors[static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(errors.size()))) - 1];
    std::printf("%d tones of %d ms: total %.1f ms, total/nominal %.4f (goal <= 1.003)\n", kTones, kMs, total,
                total / (kTones * kMs));
    std::printf("tone length error play->stop: median %.3f ms, p99 %.3f ms, max %.3f ms (goal p99 <= 3 ms)\n",
                errors[errors.size() / 2], p99, errors.back());
    return 0;
}
