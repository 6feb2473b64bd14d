// The sound device on OpenAL Soft: one context shared by the wave lists and speech streams made from it.
#include "sound/openal_device.h"

#include "common/eventlog.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace snd {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool soundLogOn() {
    const char* p = std::getenv("VOKALA_SOUND_LOG");
    return p && *p;
}

// The output and its context. Every object that issues AL calls holds it, so the order in which the owner
// frees the device and the wave list does not matter. Sources are pooled because OpenAL Soft has a fixed
// number.
class Core {
public:
    Core() {
        device_ = alcOpenDevice(nullptr);
        if (!device_)
            throw std::runtime_error("Cannot open the sound output: OpenAL Soft found no audio device "
                                     "(set ALSOFT_DRIVERS=null to run without one)");
        context_ = alcCreateContext(device_, nullptr);
        if (!context_ || !alcMakeContextCurrent(context_)) {
            if (context_) alcDestroyContext(context_);
            alcCloseDevice(device_);
            throw std::runtime_error("Cannot open the sound output: OpenAL Soft could not create a context");
        }
        ALCint rate = 0;
        alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate);
        rate_ = rate > 0 ? rate : 44100;
        // Waves are neither placed in space nor attenuated by distance.
        alDistanceModel(AL_NONE);
    }
    ~Core() {
        makeCurrent();
        if (!free_.empty()) alDeleteSources(static_cast<ALsizei>(free_.size()), free_.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // AL calls go to the process's current context; with more than one device open it must be ours.
    void makeCurrent() {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }
    int outputRate() const { return rate_; }

    ALuint takeSource() {
        makeCurrent();
        ALuint s = 0;
        std::unique_lock lock(mutex_);
        if (!free_.empty()) {
            s = free_.back();
            free_.pop_back();
        } else {
            alGetError();
            alGenSources(1, &s);
            if (alGetError() != AL_NO_ERROR) throw std::runtime_error("The sound output has no free voice left");
        }
        lock.unlock();
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0.f, 0.f, 0.f);
        return s;
    }
    void giveBack(ALuint s) {
        makeCurrent();
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
        std::lock_guard lock(mutex_);
        free_.push_back(s);
    }

private:
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    int rate_ = 44100;
    std::mutex mutex_;
    std::vector<ALuint> free_;
};

std::vector<float> toFloat(const WaveData& w) {
    std::vector<float> out;
    if (w.bitsPerSample == 8) {
        out.reserve(w.pcm.size());
        for (std::uint8_t b : w.pcm) out.push_back((static_cast<int>(b) - 128) / 128.f);
    } else {
        out.reserve(w.pcm.size() / 2);
        for (std::size_t i = 0; i + 1 < w.pcm.size(); i += 2)
            out.push_back(static_cast<std::int16_t>(w.pcm[i] | w.pcm[i + 1] << 8) / 32768.f);
    }
    return out;
}

std::vector<std::int16_t> toInt16(const std::vector<float>& in) {
    std::vector<std::int16_t> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(in[i] * 32768.f, -32768.f, 32767.f)));
    return out;
}

class AlWave : public Wave {
public:
    AlWave(std::shared_ptr<Core> core, WaveData data)
        : core_(std::move(core)), name_(std::move(data.name)), channels_(data.channels),
          frequency_(std::clamp(data.sampleRate, kMinFrequency, kMaxFrequency)), frames_(toFloat(data)) {}
    ~AlWave() override {
        silence();
        core_->makeCurrent();
        for (auto& [key, buffer] : copies_) alDeleteBuffers(1, &buffer);
    }

    const std::string& name() const override { return name_; }

    void setLooped(bool looped) override {
        if (looped == looped_) return;
        looped_ = looped;
        if (silence() > 0) obs::soundLog("stop", name_);
    }
    bool looped() const override { return looped_; }

    void setFrequency(int samplesPerSecond) override {
        frequency_ = std::clamp(samplesPerSecond, kMinFrequency, kMaxFrequency);
        core_->makeCurrent();
        // A sounding copy cannot change its buffer: it keeps its octave and takes the new step as it is.
        for (const Voice& v : voices_) alSourcef(v.source, AL_PITCH, static_cast<float>(stepFor(v.octave)));
    }
    int frequency() const override { return frequency_; }

    void setVolume(int hundredthsOfDb) override {
        volume_ = std::clamp(hundredthsOfDb, kSilence, 0);
        core_->makeCurrent();
        for (const Voice& v : voices_) alSourcef(v.source, AL_GAIN, gainFor(volume_));
    }
    int volume() const override { return volume_; }

    void play(bool wait) override {
        if (soundLogOn())
            obs::soundLog("play", name_ + " rate=" + std::to_string(frequency_) + " volume=" + std::to_string(volume_) +
                                      " looped=" + std::to_string(looped_ ? 1 : 0) +
                                      " wait=" + std::to_string(wait ? 1 : 0));
        core_->makeCurrent();
        if (looped_) silence();
        reclaimFinished();
        const OctaveChoice choice = chooseOctave(frequency_, core_->outputRate());
        const ALuint buffer = copyFor(choice.octave);
        const ALuint source = core_->takeSource();
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_LOOPING, looped_ ? AL_TRUE : AL_FALSE);
        alSourcef(source, AL_PITCH, static_cast<float>(choice.step));
        alSourcef(source, AL_GAIN, gainFor(volume_));
        alSourcePlay(source);
        voices_.push_back({source, choice.octave});
        if (wait && !looped_) waitFor(source);
    }

    void stop() override {
        obs::soundLog("stop", name_);
        silence();
    }

    int sounding() {
        core_->makeCurrent();
        int n = 0;
        for (const Voice& v : voices_) {
            ALint state = AL_STOPPED;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) ++n;
        }
        return n;
    }

private:
    struct Voice {
        ALuint source;
        int octave;
    };

    double stepFor(int octave) const {
        return std::clamp(std::ldexp(static_cast<double>(frequency_), octave) / core_->outputRate(), 1.0 / 256, 8.0);
    }

    // Copies are kept per octave and per loop mode: a loop is resampled as one cycle of a periodic sound.
    ALuint copyFor(int octave) {
        const auto key = std::make_pair(octave, looped_);
        auto it = copies_.find(key);
        if (it != copies_.end()) return it->second;
        const std::vector<std::int16_t> pcm = toInt16(resampleOctave(frames_, channels_, octave, looped_));
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        alBufferData(buffer, channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), core_->outputRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            throw std::runtime_error("The sound output cannot hold the wave " + name_);
        }
        copies_.emplace(key, buffer);
        return buffer;
    }

    // The wait has a ceiling well past the wave's length, so a stalled output cannot hang the caller.
    void waitFor(ALuint source) {
        const double seconds = static_cast<double>(frames_.size() / static_cast<std::size_t>(channels_)) / frequency_;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000) + 2000);
        for (;;) {
            ALint state = AL_STOPPED;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING) break;
            if (std::chrono::steady_clock::now() > deadline) {
                alSourceStop(source);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    void reclaimFinished() {
        auto done = std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) {
            ALint state = AL_STOPPED;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) return false;
            core_->giveBack(v.source);
            return true;
        });
        voices_.erase(done, voices_.end());
    }

    // Returns how many copies were still sounding.
    int silence() {
        core_->makeCurrent();
        int sounding = 0;
        for (const Voice& v : voices_) {
            ALint state = AL_STOPPED;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) ++sounding;
            core_->giveBack(v.source);
        }
        voices_.clear();
        return sounding;
    }

    std::shared_ptr<Core> core_;
    std::string name_;
    int channels_;
    bool looped_ = false;
    int frequency_;
    int volume_ = 0;
    std::vector<float> frames_;
    std::map<std::pair<int, bool>, ALuint> copies_;
    std::vector<Voice> voices_;
};

class AlWaveList : public WaveList {
public:
    explicit AlWaveList(std::shared_ptr<Core> core) : core_(std::move(core)) {}
    void load(std::vector<WaveData> waves) override {
        std::map<std::string, std::unique_ptr<AlWave>> fresh;
        for (WaveData& w : waves) {
            std::string key = lower(w.name);
            fresh[key] = std::make_unique<AlWave>(core_, std::move(w));
        }
        waves_.swap(fresh);
    }
    Wave* findOrNull(std::string_view name) override {
        auto it = waves_.find(lower(name));
        return it == waves_.end() ? nullptr : it->second.get();
    }
    std::size_t count() const override { return waves_.size(); }

private:
    std::shared_ptr<Core> core_;
    std::map<std::string, std::unique_ptr<AlWave>> waves_;
};

// Linear interpolation is plenty for speech arriving at another rate than what is already queued: OpenAL
// needs one rate per queue.
std::vector<std::int16_t> convertRate(const std::int16_t* in, std::size_t count, int from, int to) {
    const std::size_t n = std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(count) * to / from));
    std::vector<std::int16_t> out(n);
    for (std::size_t j = 0; j < n; ++j) {
        const double x = static_cast<double>(j) * from / to;
        const std::size_t i = std::min(static_cast<std::size_t>(x), count - 1);
        const double f = x - static_cast<double>(i);
        const double b = i + 1 < count ? in[i + 1] : in[i];
        out[j] = static_cast<std::int16_t>(std::lround(in[i] + (b - in[i]) * f));
    }
    return out;
}

class AlStream : public PcmStream {
public:
    explicit AlStream(std::shared_ptr<Core> core) : core_(std::move(core)), source_(core_->takeSource()) {
        // A pooled source may come from a looped wave.
        alSourcei(source_, AL_LOOPING, AL_FALSE);
        alSourcef(source_, AL_PITCH, 1.f);
        alSourcef(source_, AL_GAIN, 1.f);
    }
    ~AlStream() override {
        std::lock_guard lock(mutex_);
        core_->makeCurrent();
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        if (!spare_.empty()) alDeleteBuffers(static_cast<ALsizei>(spare_.size()), spare_.data());
        if (!queued_.empty()) alDeleteBuffers(static_cast<ALsizei>(queued_.size()), queued_.data());
        core_->giveBack(source_);
    }

    void queue(const std::int16_t* samples, std::size_t count, int sampleRate) override {
        if (count == 0 || sampleRate <= 0) return;
        std::lock_guard lock(mutex_);
        core_->makeCurrent();
        reclaim();
        if (queued_.empty()) rate_ = sampleRate;
        std::vector<std::int16_t> converted;
        if (sampleRate != rate_) {
            converted = convertRate(samples, count, sampleRate, rate_);
            samples = converted.data();
            count = converted.size();
        }
        ALuint buffer = 0;
        if (!spare_.empty()) {
            buffer = spare_.back();
            spare_.pop_back();
        } else {
            alGenBuffers(1, &buffer);
        }
        alBufferData(buffer, AL_FORMAT_MONO16, samples, static_cast<ALsizei>(count * sizeof(std::int16_t)), rate_);
        alSourceQueueBuffers(source_, 1, &buffer);
        queued_.push_back(buffer);
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) alSourcePlay(source_);
    }

    void stop() override {
        std::lock_guard lock(mutex_);
        core_->makeCurrent();
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        spare_.insert(spare_.end(), queued_.begin(), queued_.end());
        queued_.clear();
    }

    bool playing() override {
        std::lock_guard lock(mutex_);
        core_->makeCurrent();
        reclaim();
        if (queued_.empty()) return false;
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    void setVolume(int hundredthsOfDb) override {
        std::lock_guard lock(mutex_);
        core_->makeCurrent();
        alSourcef(source_, AL_GAIN, gainFor(std::clamp(hundredthsOfDb, kSilence, 0)));
    }

private:
    // Buffers come off the queue in the order they were queued.
    void reclaim() {
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed && !queued_.empty(); ++i) {
            ALuint b = 0;
            alSourceUnqueueBuffers(source_, 1, &b);
            queued_.erase(std::find(queued_.begin(), queued_.end(), b));
            spare_.push_back(b);
        }
    }

    std::shared_ptr<Core> core_;
    ALuint source_;
    std::mutex mutex_;
    std::vector<ALuint> queued_;
    std::vector<ALuint> spare_;
    int rate_ = 22050;
};

class AlDevice : public SoundDevice {
public:
    AlDevice() : core_(std::make_shared<Core>()) {}
    std::unique_ptr<WaveList> createWaveList() override { return std::make_unique<AlWaveList>(core_); }
    std::unique_ptr<PcmStream> createStream() override { return std::make_unique<AlStream>(core_); }

private:
    std::shared_ptr<Core> core_;
};

double blackman(double u) {
    constexpr double pi = 3.14159265358979323846;
    return 0.42 + 0.5 * std::cos(pi * u) + 0.08 * std::cos(2 * pi * u);
}

double sinc(double x) {
    constexpr double pi = 3.14159265358979323846;
    return x == 0 ? 1.0 : std::sin(pi * x) / (pi * x);
}

} // namespace

std::unique_ptr<SoundDevice> openDefaultDevice() { return std::make_unique<AlDevice>(); }

int soundingCopies(Wave& wave) {
    auto* w = dynamic_cast<AlWave*>(&wave);
    return w ? w->sounding() : 0;
}

OctaveChoice chooseOctave(int samplesPerSecond, int outputRate) {
    const double rate = std::max(samplesPerSecond, 1);
    int octave = 0;
    double step = rate / outputRate;
    while (step > 1.0) {
        step /= 2;
        --octave;
    }
    while (step * 2 <= 1.0) {
        step *= 2;
        ++octave;
    }
    return {octave, step};
}

float gainFor(int hundredthsOfDb) {
    if (hundredthsOfDb <= kSilence) return 0.f;
    return static_cast<float>(std::pow(10.0, std::min(hundredthsOfDb, 0) / 2000.0));
}

std::vector<float> resampleOctave(const std::vector<float>& frames, int channels, int octave, bool periodic) {
    if (octave == 0 || frames.empty()) return frames;
    constexpr double kHalfTaps = 16;
    const std::size_t ch = static_cast<std::size_t>(channels);
    const long n = static_cast<long>(frames.size() / ch);
    const double ratio = std::ldexp(1.0, octave);
    const long m = std::max(1L, std::lround(static_cast<double>(n) * ratio));
    // Shrinking lowers the cut-off to the new Nyquist frequency so nothing folds back.
    const double cutoff = std::min(1.0, ratio);
    const double halfWidth = kHalfTaps / cutoff;
    std::vector<float> out(static_cast<std::size_t>(m) * ch);
    for (long j = 0; j < m; ++j) {
        const double x = static_cast<double>(j) / ratio;
        const long lo = static_cast<long>(std::ceil(x - halfWidth));
        const long hi = static_cast<long>(std::floor(x + halfWidth));
        for (long i = lo; i <= hi; ++i) {
            long idx = i;
            if (periodic) {
                idx = ((i % n) + n) % n;
            } else if (i < 0 || i >= n) {
                continue;
            }
            const double t = x - static_cast<double>(i);
            const double weight = cutoff * sinc(cutoff * t) * blackman(t / halfWidth);
            if (weight == 0) continue;
            for (std::size_t c = 0; c < ch; ++c)
                out[static_cast<std::size_t>(j) * ch + c] +=
                    static_cast<float>(weight * frames[static_cast<std::size_t>(idx) * ch + c]);
        }
    }
    return out;
}

} // namespace snd
