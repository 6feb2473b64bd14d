// What really comes out of the OpenAL Soft output, recorded by its wave-file writer: pitch, chords, volume.
// OpenAL reads its configuration at the first device opened in a process, so this file is its own executable.
#include "sound/openal_device.h"
#include "sound/standard_bank.h"
#include "sound/wav_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;
constexpr int kOutputRate = 48000;

class WaveWriter : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string stem = (fs::temp_directory_path() / ("vokala-alsoft-" + std::to_string(::getpid()))).string();
        *conf = stem + ".conf";
        *recording = stem + ".wav";
        std::ofstream(*conf) << "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\nfrequency=" << kOutputRate
                             << "\n[wave]\nfile=" << *recording << "\n";
        ::setenv("ALSOFT_CONF", conf->c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1); // the test environment asks for the null output
    }
    static void TearDownTestSuite() {
        fs::remove(*conf);
        fs::remove(*recording);
    }

    // Opens an output of its own, lets `play` sound for a while, then closes it so the writer finishes the
    // file.
    static std::vector<double> record(const std::function<void(snd::WaveList&)>& play) {
        fs::remove(*recording);
        {
            auto device = snd::openDefaultDevice();
            auto list = device->createWaveList();
            list->load(snd::makeStandardBank());
            play(*list);
        }
        const snd::WaveData w = snd::readWav(*recording);
        EXPECT_EQ(w.sampleRate, kOutputRate);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bitsPerSample, 16);
        std::vector<double> s;
        for (std::size_t i = 0; i + 1 < w.pcm.size(); i += 2)
            s.push_back(static_cast<std::int16_t>(w.pcm[i] | w.pcm[i + 1] << 8) / 32768.0);
        return middleOfSound(s);
    }

    // The middle half of the stretch that holds sound, away from the edges where it starts and stops.
    static std::vector<double> middleOfSound(const std::vector<double>& s) {
        double peak = 0;
        for (double v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.0) << "the recording is silent";
        std::size_t first = s.size(), last = 0;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (std::fabs(s[i]) > peak * 0.1) {
                first = std::min(first, i);
                last = i;
            }
        if (first >= last) return {};
        const std::size_t quarter = (last - first) / 4;
        return {s.begin() + static_cast<long>(first + quarter), s.begin() + static_cast<long>(last - quarter)};
    }

    static void sound(snd::WaveList& list, const std::string& name, int rate, int volume) {
        snd::Wave& w = list.find(name);
        w.setLooped(true);
        w.setFrequency(rate);
        w.setVolume(volume);
        w.play(false);
    }
    static void hold() { std::this_thread::sleep_for(std::chrono::milliseconds(600)); }

    // Power at one frequency through a Hann window (Goertzel's sum written out).
    static double power(const std::vector<double>& s, double hz) {
        double re = 0, im = 0;
        const double n = double(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / n);
            re += w * s[i] * std::cos(2 * kPi * hz * double(i) / kOutputRate);
            im += w * s[i] * std::sin(2 * kPi * hz * double(i) / kOutputRate);
        }
        return re * re + im * im;
    }
    // A strong peak against its neighbours, and its top within 0.3 % of the frequency asked for.
    static void expectPeakAt(const std::vector<double>& s, double hz) {
        const double at = power(s, hz);
        const double gap = std::max(hz * 0.05, 25.0);
        for (double neighbour : {hz - 2 * gap, hz - gap, hz + gap, hz + 2 * gap})
            EXPECT_GT(at, 1000 * power(s, neighbour)) << hz << " Hz against " << neighbour << " Hz";
        double top = hz, best = 0;
        for (double f = hz * 0.98; f <= hz * 1.02; f += hz * 0.0005) {
            const double p = power(s, f);
            if (p > best) best = p, top = f;
        }
        EXPECT_NEAR(top, hz, hz * 0.003);
    }
    static double rms(const std::vector<double>& s) {
        double sum = 0;
        for (double v : s) sum += v * v;
        return std::sqrt(sum / double(s.size()));
    }

    static inline std::string* conf = new std::string;
    static inline std::string* recording = new std::string;
};

TEST_F(WaveWriter, TonesSoundAtTheirFrequencyAloneInChordsAndThroughResampledCopies) {
    struct Case {
        int hz[2];
    } cases[] = {{{440, 0}}, {{440, 660}}, {{110, 0}}, {{3520, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz[0]);
        const std::vector<double> s = record([&](snd::WaveList& list) {
            for (int i = 0; i < 2 && c.hz[i]; ++i) sound(list, "snd" + std::to_string(i + 1) + "1", c.hz[i] * 64, 0);
            hold();
        });
        ASSERT_GT(s.size(), std::size_t(kOutputRate / 10));
        for (int hz : c.hz) {
            if (hz) expectPeakAt(s, hz);
        }
        if (c.hz[1]) {
            EXPECT_GT(power(s, 440), 1000 * power(s, 550)); // nothing between the two tones
        }
    }
}

TEST_F(WaveWriter, VolumeMinus2000Is20DecibelsBelowFull) {
    const std::vector<double> full = record([](snd::WaveList& list) {
        sound(list, "snd10", 440 * 64, 0);
        hold();
    });
    const std::vector<double> quiet = record([](snd::WaveList& list) {
        sound(list, "snd10", 440 * 64, -2000);
        hold();
    });
    ASSERT_FALSE(full.empty());
    ASSERT_FALSE(quiet.empty());
    EXPECT_NEAR(20 * std::log10(rms(quiet) / rms(full)), -20.0, 0.5);
}

} // namespace
