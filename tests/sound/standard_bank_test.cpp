// The default bank that the build puts in the ready folder: its names, tone shapes, headroom and effects.
#include "sound/bank_file.h"
#include "sound/standard_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <map>

namespace {

// Loads the ready folder's bank file once for the suite into a map keyed by wave name, then checks
// the waves by calculation. PCM bytes become numbers in samples, one period becomes harmonics in
// spectrum, and the checks of pitch, headroom and timbre rest on those harmonics. The last test
// compares the file with a freshly synthesised bank. The fixture needs VOKALA_READY_DIR to be set.
constexpr double kPi = 3.14159265358979323846;

std::vector<double> samples(const snd::WaveData& w) {
    std::vector<double> out;
    // Joins two bytes, low byte first, and the cast restores the sign: FF FF is 65535, then -1.
    // The i + 1 bound skips an odd last byte and gives nothing for empty data.
    for (std::size_t i = 0; i + 1 < w.pcm.size(); i += 2)
        out.push_back(static_cast<std::int16_t>(w.pcm[i] | w.pcm[i + 1] << 8));
    return out;
}

// Harmonic magnitudes 0..32 of one period.
std::vector<std::complex<double>> spectrum(const std::vector<double>& s) {
    const std::size_t n = s.size();
    std::vector<std::complex<double>> c(n / 2 + 1);
    // The sums are not divided by n: a sine of amplitude 1000 over 64 samples gives a magnitude of
    // 32000. Callers that need real levels divide, as continuousPeak does.
    for (std::size_t k = 0; k < c.size(); ++k)
        for (std::size_t i = 0; i < n; ++i) c[k] += s[i] * std::polar(1.0, -2 * kPi * double(k * i) / double(n));
    return c;
}

// The peak of the band-limited curve through one period's samples, where any resampler draws it.
double continuousPeak(const std::vector<double>& s) {
    const auto c = spectrum(s);
    const double n = double(s.size());
    double peak = 0;
    // A peak can lie between stored samples, so a 64-sample period is scanned at 2048 points, 32
    // for each sample.
    for (int j = 0; j < 64 * 32; ++j) {
        const double x = double(j) / (64 * 32);
        double v = c[0].real() / n;
        for (std::size_t k = 1; k < c.size(); ++k) {
            // A harmonic below n/2 stands for itself and its mirror image, so it counts twice; the
            // one at n/2, 32 for 64 samples, has no mirror.
            const double weight = k == s.size() / 2 ? 1 : 2;
            v += weight * std::abs(c[k]) / n * std::cos(2 * kPi * double(k) * x + std::arg(c[k]));
        }
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

class StandardBank : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* ready = std::getenv("VOKALA_READY_DIR");
        ASSERT_TRUE(ready) << "VOKALA_READY_DIR is not set";
        bank = new std::map<std::string, snd::WaveData>;
        // The map copies the key from w.name before the assignment moves the wave's contents away.
        // Waves sharing a name would collapse into one entry.
        for (snd::WaveData& w : snd::readBank(std::string(ready) + "/sounds.dat")) (*bank)[w.name] = std::move(w);
    }
    static void TearDownTestSuite() { delete bank; }
    static const snd::WaveData& wave(const std::string& name) {
        auto it = bank->find(name);
        // Throwing names the missing wave, where the map's operator[] would quietly add an empty
        // one.
        if (it == bank->end()) throw std::runtime_error("missing " + name);
        return it->second;
    }
    static double milliseconds(const snd::WaveData& w) { return 1000.0 * double(w.pcm.size() / 2) / w.sampleRate; }
    static std::map<std::string, snd::WaveData>* bank;
};
std::map<std::string, snd::WaveData>* StandardBank::bank = nullptr;

TEST_F(StandardBank, HoldsEveryNamedWaveAndTonesAreOnePeriodOf64Samples) {
    for (int ch = 1; ch <= 4; ++ch)
        for (int w = 0; w <= 9; ++w) {
            const std::string name = "snd" + std::to_string(ch) + std::to_string(w);
            ASSERT_TRUE(bank->count(name)) << name;
            const snd::WaveData& t = wave(name);
            EXPECT_EQ(t.channels, 1);
            EXPECT_EQ(t.bitsPerSample, 16);
            EXPECT_EQ(samples(t).size(), 64u) << name;
            // One period: the fundamental carries the tone, so rate t x 64 sounds at t Hz.
            const auto c = spectrum(samples(t));
            // A wave holding two periods would have almost nothing at harmonic 1 and much at
            // harmonic 2, and would fail here.
            EXPECT_GT(std::abs(c[1]), 0.3 * std::abs(c[2])) << name;
        }
    for (const char* name : {"beep", "click2", "click6", "click16", "click19"}) EXPECT_TRUE(bank->count(name)) << name;
    EXPECT_EQ(bank->size(), 45u);
}

TEST_F(StandardBank, FourTonesAtFullVolumeCannotClip) {
    for (int w = 0; w <= 9; ++w) {
        // Worst chord: four tones of this selector, their peaks lined up.
        double sum = 0;
        for (int ch = 1; ch <= 4; ++ch)
            sum += continuousPeak(samples(wave("snd" + std::to_string(ch) + std::to_string(w))));
        // 32767 is the largest 16-bit sample, which leaves each of the four tones about 8191 on
        // average.
        EXPECT_LE(sum, 32767.0) << "wave selector " << w;
    }
}

TEST_F(StandardBank, EachSelectorHasItsOwnTimbreSharedByTheFourChannels) {
    std::vector<std::vector<double>> shapes;
    for (int w = 0; w <= 9; ++w) {
        const std::vector<double> first = samples(wave("snd1" + std::to_string(w)));
        for (int ch = 2; ch <= 4; ++ch) EXPECT_EQ(samples(wave("snd" + std::to_string(ch) + std::to_string(w))), first);
        const auto c = spectrum(first);
        std::vector<double> shape;
        double norm = 0;
        // Starting at 1 leaves out the constant offset, and dividing by the norm removes loudness,
        // so only the balance of harmonics is compared.
        for (std::size_t k = 1; k < c.size(); ++k) norm += std::norm(c[k]);
        for (std::size_t k = 1; k < c.size(); ++k) shape.push_back(std::abs(c[k]) / std::sqrt(norm));
        shapes.push_back(shape);
    }
    for (std::size_t a = 0; a < shapes.size(); ++a)
        for (std::size_t b = a + 1; b < shapes.size(); ++b) {
            double distance = 0;
            for (std::size_t k = 0; k < shapes[a].size(); ++k) distance += std::pow(shapes[a][k] - shapes[b][k], 2);
            EXPECT_GT(std::sqrt(distance), 0.05) << "selectors " << a << " and " << b << " sound alike";
        }
}

TEST_F(StandardBank, BeepAndClicksAreShortAndDistinct) {
    EXPECT_GE(milliseconds(wave("beep")), 100);
    EXPECT_LE(milliseconds(wave("beep")), 150);
    EXPECT_GE(milliseconds(wave("click6")), 10);
    EXPECT_LE(milliseconds(wave("click6")), 30);
    const char* clicks[] = {"click2", "click6", "click16", "click19"};
    for (const char* a : clicks) {
        EXPECT_LE(milliseconds(wave(a)), 50) << a;
        for (const char* b : clicks) {
            if (a == b) continue;
            EXPECT_NE(wave(a).pcm, wave(b).pcm) << a << " " << b;
        }
    }
}

TEST_F(StandardBank, ReadyFileIsWhatTheMakerSynthesises) {
    // Every synthesised wave is looked up in the file, so a missing name throws and a stale file
    // shows up as different bytes.
    for (const snd::WaveData& w : snd::makeStandardBank()) EXPECT_EQ(wave(w.name).pcm, w.pcm) << w.name;
}

} // namespace
