// What the output really holds when the runtime plays tones: mixed sample by sample through OpenAL Soft's
// loopback device, and measured where the tones switch.
#include "sound/openal_device.h"
#include "sound/standard_bank.h"
#include "support/fake_host.h"
#include "tone_analysis.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRate = 44100;
// Samples mixed per render call: the period of this output.
constexpr std::size_t kPeriod = 256;

// Mixes the output while the runtime waits for a tone, and only then, on the waiting thread: a program that
// asks for its next tone at once, as the built-in one does, whatever the machine's load.
class LoopbackHost : public testing_support::FakeHost {
public:
    LoopbackHost() : device(snd::openLoopbackDevice(kRate)), list(device->createWaveList()) {
        list->load(snd::makeStandardBank());
    }
    snd::WaveList& waves() override { return *list; }
    void waitForTone(snd::ToneJob& job, int) override {
        while (state.tonewait && !job.done()) {
            if (duringWait) duringWait();
            mixOnePeriod();
        }
    }
    // Mixes `ms` more of the output with no tone waited for.
    void drain(int ms) {
        const long target = mixed + static_cast<long>(ms) * kRate / 1000;
        while (mixed < target) mixOnePeriod();
    }
    toneanalysis::Recording recording() const { return {kRate, out_}; }

    std::unique_ptr<snd::LoopbackDevice> device;
    std::unique_ptr<snd::WaveList> list;
    std::function<void()> duringWait;
    long mixed = 0;

private:
    void mixOnePeriod() {
        std::vector<float> chunk(kPeriod);
        device->render(list.get(), chunk.data(), chunk.size());
        out_.insert(out_.end(), chunk.begin(), chunk.end());
        mixed += static_cast<long>(kPeriod);
    }
    std::vector<float> out_;
};

class ToneRecording : public ::testing::Test {};

TEST_F(ToneRecording, PulsesLastTheirDurationInTheOutputAndAKeyEndsAChordWithinOnePeriod) {
    LoopbackHost host;
    host.drain(20);
    std::vector<toneanalysis::Expected> run;
    for (int i = 0; i < 5; ++i) {
        host.state.playtones({480}, 40, 4);
        host.state.playtones({580}, 40, 10);
        run.push_back({480, 40});
        run.push_back({580, 40});
    }
    host.drain(300); // past the queued end of the last pulse

    // A long chord, and a key a fifth of a second into it.
    const long chordFrom = host.mixed;
    long keyAt = -1;
    host.duringWait = [&] {
        if (keyAt < 0 && host.mixed >= chordFrom + kRate / 5) {
            keyAt = host.mixed;
            host.state.endtonewait();
        }
    };
    host.state.playtones({300, 355, 400}, 3000, 1);
    host.duringWait = nullptr;
    host.drain(100);

    const toneanalysis::Recording rec = host.recording();
    const toneanalysis::Measured m = toneanalysis::measureRun(rec, run, 0);
    for (std::size_t i = 0; i < run.size(); ++i) EXPECT_NEAR(m.lengthsMs[i], 40, 2) << "tone " << i;
    EXPECT_EQ(m.longestGapMs, 0);

    ASSERT_GE(keyAt, 0);
    const std::size_t chordStart = toneanalysis::firstSound(rec, static_cast<std::size_t>(chordFrom), 1e-4f);
    ASSERT_LT(chordStart, static_cast<std::size_t>(keyAt));
    const std::size_t silentFrom = toneanalysis::firstSilence(rec, chordStart, 1e-4f, 20);
    EXPECT_LE(static_cast<long>(silentFrom), keyAt + static_cast<long>(kPeriod));
    EXPECT_GE(static_cast<long>(silentFrom), keyAt - static_cast<long>(kPeriod));
}

} // namespace
