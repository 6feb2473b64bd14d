// The tone renderer: tones on exact samples, chords on one sample, exact pitch, joins without a click.
#include "sound/tone_renderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

std::shared_ptr<snd::LoopCycle> constantCycle(float v) {
    auto c = std::make_shared<snd::LoopCycle>();
    c->samples.assign(64, v);
    c->period = 64;
    return c;
}

std::shared_ptr<snd::LoopCycle> sineCycle() {
    auto c = std::make_shared<snd::LoopCycle>();
    for (int i = 0; i < 64; ++i) c->samples.push_back(static_cast<float>(std::sin(2 * kPi * i / 64)));
    c->period = 64;
    return c;
}

std::vector<float> render(const snd::ToneRenderer& r, std::int64_t from, std::size_t n) {
    std::vector<float> out(n, 0.f);
    r.render(from, out.data(), n);
    return out;
}

TEST(ToneRenderer, TonesAndChordPlacesStartAndEndOnTheirSamplesAndCutsTakeEffectOnTheirs) {
    snd::ToneRenderer r(kRate);
    const int a = 0, b = 0;
    const auto chord =
        r.add({{constantCycle(0.25f), &a, 440.0 * 64, 1.f}, {constantCycle(0.5f), &b, 300.0 * 64, 1.f}}, 100, 1864);
    const std::vector<float> out = render(r, 0, 2000);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], i >= 100 && i < 1864 ? 0.75f : 0.f) << i;
    r.cut(chord, 1, 1000);
    const std::vector<float> cut = render(r, 990, 20);
    EXPECT_FLOAT_EQ(cut[9], 0.75f);
    EXPECT_FLOAT_EQ(cut[10], 0.25f);
    EXPECT_EQ(r.scheduledEnd(), 1864);
    // A stretch rendered again is the same: the output may drop what it had queued.
    const std::vector<float> again = render(r, 0, 2000);
    EXPECT_FLOAT_EQ(again[1500], 0.25f);
}

TEST(ToneRenderer, PitchIsExactAndTonesOnOneWaveJoinWithoutAJump) {
    snd::ToneRenderer r(kRate);
    const int wave = 0;
    const auto cycle = sineCycle();
    // 441 Hz for a second, then 587 Hz: the join keeps the phase.
    r.add({{cycle, &wave, 441.0 * 64, 1.f}}, 0, kRate);
    r.add({{cycle, &wave, 587.0 * 64, 1.f}}, kRate, 2 * kRate);
    const std::vector<float> out = render(r, 0, 2 * kRate);
    int crossings = 0;
    for (int i = 1; i < kRate; ++i) crossings += (out[i - 1] < 0) != (out[i] < 0);
    EXPECT_NEAR(crossings, 882, 1);
    // The largest step between neighbouring samples of a 587 Hz sine is 2 pi 587 / rate.
    const double steepest = 2 * kPi * 587 / kRate;
    for (int i = kRate - 50; i < kRate + 50; ++i)
        ASSERT_LE(std::fabs(out[i] - out[i - 1]), steepest * 1.05) << "jump at sample " << i;
    // Forgetting the first tone keeps its phase for the second.
    r.forget(kRate + 1);
    const std::vector<float> later = render(r, kRate, 10);
    EXPECT_FLOAT_EQ(later[0], out[kRate]);
}

} // namespace
