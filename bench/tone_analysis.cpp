// Switch placement by least squares: on each side of a candidate sample, the best fit of a sum of the tone's
// harmonics (or a low polynomial for a tone too low to show a period, or a constant for silence); the switch
// is where the two residuals together are smallest. The sums are kept as running normal equations, so moving
// the candidate by one sample costs a rank-one update.
#include "tone_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace toneanalysis {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAudibleHz = 20;

std::uint32_t le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The functions a part of the signal is fitted with.
class Basis {
public:
    Basis(double hz, int rate, double origin) : origin_(origin), rate_(rate) {
        if (hz <= 0) {
            kind_ = Constant;
            m_ = 1;
        } else if (hz < 60) {
            kind_ = Polynomial;
            m_ = 3;
        } else {
            kind_ = Harmonics;
            w_ = 2 * kPi * hz / rate;
            harmonics_ = std::max(1, std::min(12, static_cast<int>(0.45 * rate / hz)));
            m_ = 1 + 2 * harmonics_;
        }
    }
    int size() const { return m_; }
    bool audible() const { return kind_ == Harmonics; }
    void eval(double n, double* out) const {
        const double t = n - origin_;
        out[0] = 1;
        if (kind_ == Constant) return;
        if (kind_ == Polynomial) {
            const double u = t / (0.01 * rate_);
            out[1] = u;
            out[2] = u * u;
            return;
        }
        for (int h = 1; h <= harmonics_; ++h) {
            out[2 * h - 1] = std::cos(w_ * h * t);
            out[2 * h] = std::sin(w_ * h * t);
        }
    }

private:
    enum Kind { Constant, Polynomial, Harmonics } kind_ = Constant;
    double origin_;
    int rate_;
    double w_ = 0;
    int harmonics_ = 0;
    int m_ = 1;
};

// Running normal equations of one least-squares fit.
class Fit {
public:
    explicit Fit(const Basis& basis) : basis_(basis), m_(basis.size()), g_(m_ * m_), b_(m_), phi_(m_) {}
    void add(const std::vector<float>& x, long n, double sign) {
        const double v = n >= 0 && n < static_cast<long>(x.size()) ? x[static_cast<std::size_t>(n)] : 0.0;
        basis_.eval(static_cast<double>(n), phi_.data());
        for (int i = 0; i < m_; ++i) {
            b_[i] += sign * v * phi_[i];
            for (int j = 0; j <= i; ++j) g_[i * m_ + j] += sign * phi_[i] * phi_[j];
        }
        xx_ += sign * v * v;
    }
    double residual() const {
        // Cholesky of G (lower triangle), with a small ridge for the nearly collinear low-frequency terms.
        std::vector<double> l(g_);
        double trace = 0;
        for (int i = 0; i < m_; ++i) trace += g_[i * m_ + i];
        const double ridge = 1e-9 * trace / m_ + 1e-12;
        for (int i = 0; i < m_; ++i) l[i * m_ + i] += ridge;
        for (int j = 0; j < m_; ++j) {
            double d = l[j * m_ + j];
            for (int k = 0; k < j; ++k) d -= l[j * m_ + k] * l[j * m_ + k];
            d = std::sqrt(std::max(d, 1e-300));
            l[j * m_ + j] = d;
            for (int i = j + 1; i < m_; ++i) {
                double s = l[i * m_ + j];
                for (int k = 0; k < j; ++k) s -= l[i * m_ + k] * l[j * m_ + k];
                l[i * m_ + j] = s / d;
            }
        }
        double explained = 0;
        std::vector<double> y(m_);
        for (int i = 0; i < m_; ++i) {
            double s = b_[i];
            for (int k = 0; k < i; ++k) s -= l[i * m_ + k] * y[k];
            y[i] = s / l[i * m_ + i];
            explained += y[i] * y[i];
        }
        return std::max(0.0, xx_ - explained);
    }
    double energy() const { return xx_; }

private:
    const Basis& basis_;
    int m_;
    std::vector<double> g_, b_, phi_;
    double xx_ = 0;
};

// The candidate in [lo, hi] with the smallest total residual of `before` over [k - wa, k) and `after` over
// [k, k + wb).
long bestSplit(const std::vector<float>& x, double hzBefore, double hzAfter, int rate, long lo, long hi, long wa,
               long wb) {
    const double origin = static_cast<double>(lo);
    Basis ba(hzBefore, rate, origin), bb(hzAfter, rate, origin);
    // An audible tone's window must hold it: where a tone meets a part that is (nearly) silent, as the pause
    // tone is for milliseconds at some phases, windows wholly in the silence fit any model almost perfectly and
    // would move the switch into the silence. So a candidate counts only where the audible side's window holds
    // at least a tenth of the most energy that side's window holds anywhere in the search.
    double mostA = 0, mostB = 0;
    {
        const auto at = [&](long n) {
            const double v = n >= 0 && n < static_cast<long>(x.size()) ? x[static_cast<std::size_t>(n)] : 0.0;
            return v * v;
        };
        double ea = 0, eb = 0;
        for (long n = lo - wa; n < lo; ++n) ea += at(n);
        for (long n = lo; n < lo + wb; ++n) eb += at(n);
        for (long k = lo; k <= hi; ++k) {
            mostA = std::max(mostA, ea);
            mostB = std::max(mostB, eb);
            ea += at(k) - at(k - wa);
            eb += at(k + wb) - at(k);
        }
    }
    long best = lo;
    double bestR = INFINITY;
    // Slides both windows from `from` to `to`, weighing every `step`-th candidate and the last.
    const auto scan = [&](long from, long to, long step) {
        Fit fa(ba), fb(bb);
        for (long n = from - wa; n < from; ++n) fa.add(x, n, 1);
        for (long n = from; n < from + wb; ++n) fb.add(x, n, 1);
        for (long k = from; k <= to; ++k) {
            if ((k - from) % step == 0 || k == to) {
                const bool holds =
                    (!ba.audible() || fa.energy() >= 0.1 * mostA) && (!bb.audible() || fb.energy() >= 0.1 * mostB);
                const double r = holds ? fa.residual() + fb.residual() : INFINITY;
                if (r < bestR) {
                    bestR = r;
                    best = k;
                }
            }
            fa.add(x, k, 1);
            fa.add(x, k - wa, -1);
            fb.add(x, k + wb, 1);
            fb.add(x, k, -1);
        }
    };
    // Residuals are evaluated on a coarse grid first, then sample by sample around the best of it.
    constexpr long kCoarse = 8;
    scan(lo, hi, kCoarse);
    scan(std::max(lo, best - kCoarse), std::min(hi, best + kCoarse), 1);
    return best;
}

} // namespace

Recording readWave(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be opened");
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error(path + ": not a RIFF WAVE file");
    int format = 0, channels = 0, bits = 0;
    Recording rec;
    std::size_t pos = 12;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    while (pos + 8 <= d.size()) {
        const unsigned char* c = d.data() + pos;
        std::size_t size = le32(c + 4);
        const std::size_t avail = d.size() - pos - 8;
        // The wave writer patches the sizes when it closes; a file still being written has them at zero.
        if (std::memcmp(c, "data", 4) == 0 && (size == 0 || size > avail)) size = avail;
        if (std::memcmp(c, "fmt ", 4) == 0 && size >= 16) {
            format = le16(c + 8);
            channels = le16(c + 10);
            rec.rate = static_cast<int>(le32(c + 12));
            bits = le16(c + 22);
            if (format == 0xFFFE && size >= 40) format = le16(c + 8 + 24); // the real tag opens the sub-format GUID
        } else if (std::memcmp(c, "data", 4) == 0) {
            data = c + 8;
            dataSize = size;
        }
        pos += 8 + size + (size & 1);
    }
    if (!data || channels <= 0 || rec.rate <= 0) throw std::runtime_error(path + ": no fmt or data chunk");
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8);
    if (frameBytes == 0) throw std::runtime_error(path + ": bad sample size");
    const std::size_t frames = dataSize / frameBytes;
    rec.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const unsigned char* p = data + i * frameBytes;
        if (format == 3 && bits == 32) {
            std::uint32_t u = le32(p);
            float f;
            std::memcpy(&f, &u, 4);
            rec.samples[i] = f;
        } else if (format == 1 && bits == 16) {
            rec.samples[i] = static_cast<std::int16_t>(le16(p)) / 32768.f;
        } else if (format == 1 && bits == 8) {
            rec.samples[i] = (p[0] - 128) / 128.f;
        } else if (format == 1 && bits == 32) {
            rec.samples[i] = static_cast<float>(static_cast<std::int32_t>(le32(p)) / 2147483648.0);
        } else {
            throw std::runtime_error(path + ": unsupported sample format " + std::to_string(format) + "/" +
                                     std::to_string(bits));
        }
    }
    return rec;
}

std::size_t firstSound(const Recording& rec, std::size_t from, float threshold) {
    for (std::size_t i = from; i < rec.samples.size(); ++i)
        if (std::fabs(rec.samples[i]) > threshold) return i;
    return rec.samples.size();
}

std::size_t firstSilence(const Recording& rec, std::size_t from, float threshold, double holdMs) {
    const std::size_t hold = static_cast<std::size_t>(holdMs * rec.rate / 1000);
    std::size_t quiet = 0;
    for (std::size_t i = from; i < rec.samples.size(); ++i) {
        if (std::fabs(rec.samples[i]) > threshold) quiet = 0;
        else if (++quiet >= hold) return i + 1 - hold;
    }
    return rec.samples.size();
}

Measured measureRun(const Recording& rec, const std::vector<Expected>& run, std::size_t from, double searchMs,
                    double windowMs) {
    Measured m;
    const double perMs = rec.rate / 1000.0;
    const auto& x = rec.samples;
    const long search = std::lround(searchMs * perMs);
    const long start = static_cast<long>(firstSound(rec, from));
    {
        const long w = std::lround(windowMs * perMs);
        const long lo = std::max<long>(w, start - std::lround(2 * perMs)), hi = start + std::lround(1 * perMs);
        m.switches.push_back(static_cast<double>(bestSplit(x, 0, run[0].hz, rec.rate, lo, hi, w, w)));
    }
    // Next to a pause tone (a wave far too slow to hear) the switch is placed in the signal's differences: they
    // keep a tone's period but leave of the pause's slow swing almost nothing, so the pause cannot pass for the
    // tone next to it.
    std::vector<float> differences;
    const auto slope = [&]() -> const std::vector<float>& {
        if (differences.empty() && !x.empty()) {
            differences.resize(x.size());
            differences[0] = x[0];
            for (std::size_t n = 1; n < x.size(); ++n) differences[n] = x[n] - x[n - 1];
        }
        return differences;
    };
    for (std::size_t i = 1; i <= run.size(); ++i) {
        const double prev = m.switches.back();
        const double expected = prev + run[i - 1].ms * perMs;
        const double hzAfter = i < run.size() ? run[i].hz : 0;
        const double afterMs = i < run.size() ? run[i].ms : 1000;
        // The windows stay inside the neighbouring tones.
        const long wa = std::lround(std::min(windowMs, 0.45 * run[i - 1].ms) * perMs);
        const long wb = std::lround(std::min(windowMs, 0.45 * afterMs) * perMs);
        long lo = std::max(static_cast<long>(prev) + wa, std::lround(expected) - search);
        long hi = std::lround(expected) + search;
        hi = std::min(hi, static_cast<long>(x.size()) - wb - 1);
        if (hi < lo) hi = lo;
        // Into or out of silence both windows could lie in silence and fit perfectly: there the switch is where
        // the digital silence begins or ends.
        long k;
        if (hzAfter <= 0) k = static_cast<long>(firstSilence(rec, static_cast<std::size_t>(lo), 1e-5f, 2));
        else if (run[i - 1].hz <= 0) k = static_cast<long>(firstSound(rec, static_cast<std::size_t>(lo), 1e-5f));
        else if (std::min(run[i - 1].hz, hzAfter) < kAudibleHz)
            k = bestSplit(slope(), run[i - 1].hz, hzAfter, rec.rate, lo, hi, wa, wb);
        else k = bestSplit(x, run[i - 1].hz, hzAfter, rec.rate, lo, hi, wa, wb);
        m.switches.push_back(static_cast<double>(k));
    }
    for (std::size_t i = 0; i < run.size(); ++i) m.lengthsMs.push_back((m.switches[i + 1] - m.switches[i]) / perMs);
    // Digital silence inside the run, outside its intended silences and pauses (a pause tone is too low to hear
    // and may sound nothing for milliseconds).
    long longest = 0, quiet = 0;
    std::size_t seg = 0;
    const long first = static_cast<long>(m.switches.front()), last = static_cast<long>(m.switches.back());
    for (long n = first; n < last && n < static_cast<long>(x.size()); ++n) {
        while (seg + 1 < run.size() && static_cast<double>(n) >= m.switches[seg + 1]) ++seg;
        if (run[seg].hz >= kAudibleHz && std::fabs(x[static_cast<std::size_t>(n)]) <= 1e-4f)
            longest = std::max(longest, ++quiet);
        else quiet = 0;
    }
    // Two quiet samples in a row are a zero crossing, not a gap.
    m.longestGapMs = longest > 2 ? static_cast<double>(longest) / perMs : 0;
    return m;
}

Summary summarize(std::vector<double> v) {
    Summary s;
    if (v.empty()) return s;
    for (double& e : v) e = std::fabs(e);
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p99 = v[static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(v.size()))) - 1];
    s.max = v.back();
    return s;
}

std::vector<float> synthesize(const std::vector<Expected>& run, int rate, const std::vector<double>& harmonics,
                              std::uint32_t seed, std::size_t leadIn, std::vector<double>& trueSwitches) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> phase(0, 1), jitter(-0.5, 0.5);
    std::vector<float> out(leadIn, 0.f);
    double pos = static_cast<double>(leadIn);
    trueSwitches.assign(1, pos);
    for (const Expected& e : run) {
        // Lengths deliberately off the nominal by up to half a millisecond, so the check cannot pass by luck.
        const double len = (e.ms + jitter(gen)) * rate / 1000.0;
        const double end = pos + len;
        const double p0 = phase(gen);
        for (auto n = static_cast<std::size_t>(std::ceil(pos)); static_cast<double>(n) < end; ++n) {
            double v = 0;
            if (e.hz > 0)
                for (std::size_t h = 0; h < harmonics.size(); ++h)
                    v += harmonics[h] * std::sin(2 * kPi * (p0 + e.hz * (static_cast<double>(n) - pos) / rate) *
                                                 static_cast<double>(h + 1));
            if (out.size() <= n) out.resize(n + 1, 0.f);
            out[n] = static_cast<float>(0.12 * v);
        }
        pos = end;
        trueSwitches.push_back(pos);
    }
    out.resize(out.size() + static_cast<std::size_t>(rate / 10), 0.f);
    return out;
}

} // namespace toneanalysis
