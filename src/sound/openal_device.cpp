// The sound device on OpenAL Soft: one context shared by the wave lists and speech streams made from it.
#include "sound/openal_device.h"

#include "common/eventlog.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace snd {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Mixer updates per second asked of the output: a period of about 5 ms.
constexpr ALCint kRefreshWanted = 200;

bool soundLogOn() {
    const char* p = std::getenv("VOKALA_SOUND_LOG");
    return p && *p;
}

// The output and its context. Every object that issues AL calls holds it, so the order in which the owner
// frees the device and the wave list does not matter. Sources are pooled because OpenAL Soft has a fixed
// number.
class Core {
public:
    // loopbackRate > 0: a device that mixes only when asked (stereo float at that rate), for tests.
    explicit Core(int loopbackRate = 0) {
        std::vector<ALCint> attributes;
        if (loopbackRate > 0) {
            auto open =
                reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
            device_ = open && render_ ? open(nullptr) : nullptr;
            attributes = {ALC_FREQUENCY,   loopbackRate,         ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT};
        } else {
            device_ = alcOpenDevice(nullptr);
        }
        if (!device_)
            throw std::runtime_error("Cannot open the sound output: OpenAL Soft found no audio device "
                                     "(set ALSOFT_DRIVERS=null to run without one)");
        // A small mixer period: play and stop of the speech audio take effect at the next period.
        attributes.insert(attributes.end(), {ALC_REFRESH, kRefreshWanted, 0});
        context_ = alcCreateContext(device_, attributes.data());
        if (!context_ || !alcMakeContextCurrent(context_)) {
            if (context_) alcDestroyContext(context_);
            alcCloseDevice(device_);
            throw std::runtime_error("Cannot open the sound output: OpenAL Soft could not create a context");
        }
        ALCint rate = 0;
        alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate);
        rate_ = rate > 0 ? rate : 44100;
        ALCint refresh = 0;
        alcGetIntegerv(device_, ALC_REFRESH, 1, &refresh);
        period_ = refresh > 0 ? (rate_ + refresh - 1) / refresh : 1024;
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
    int period() const { return period_; }
    // Loopback devices only: mixes frames of interleaved stereo floats.
    void renderLoopback(float* stereo, std::size_t frames) {
        if (render_) render_(device_, stereo, static_cast<ALCsizei>(frames));
    }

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
    int period_ = 1024;
    LPALCRENDERSAMPLESSOFT render_ = nullptr;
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

// Tones are rendered by us into one streaming source, so that they start and end on the sample whatever the
// mixer's period. A feeder thread keeps the queue `lead_` ahead of what is heard; it does not render past the
// end of the last tone until the queue is about to run dry, so a tone asked for in that time starts exactly
// where the previous one ended. Cutting a tone short drops what is queued and renders again from the sample
// being heard, so a key silences a tone at the mixer's next period, not after the whole queue.
class ToneStream {
public:
    explicit ToneStream(std::shared_ptr<Core> core)
        : core_(std::move(core)), rate_(core_->outputRate()), renderer_(rate_), source_(core_->takeSource()) {
        alSourcei(source_, AL_LOOPING, AL_FALSE);
        alSourcef(source_, AL_PITCH, 1.f);
        alSourcef(source_, AL_GAIN, 1.f);
        // A mixer period must always be queued, with a margin for the feeder's wake-ups on a busy machine;
        // lead_ - minLead_ is the time a program has to ask for its next tone without a gap.
        minLead_ = core_->period() + rate_ * kMarginMs / 1000;
        lead_ = minLead_ + rate_ * kAskMs / 1000;
        thread_ = std::thread([this] {
            // Real-time scheduling where the system grants it (rtkit, a raised limit); a normal thread otherwise.
            sched_param param{};
            param.sched_priority = 10;
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
            run();
        });
    }
    ~ToneStream() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
        core_->makeCurrent();
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        for (ALuint b : queued_) spare_.push_back(b);
        if (!spare_.empty()) alDeleteBuffers(static_cast<ALsizei>(spare_.size()), spare_.data());
        core_->giveBack(source_);
    }
    ToneStream(const ToneStream&) = delete;
    ToneStream& operator=(const ToneStream&) = delete;

    struct Scheduled {
        std::uint64_t tone;
        std::int64_t start, end;
    };
    // The places start where the stream is written up to, which is where the previous tone ended when it
    // was asked for in time. Places of earlier tones named in takeOver end there.
    Scheduled add(const std::vector<ToneRenderer::Place>& places, int durationMs,
                  const std::vector<std::pair<std::uint64_t, int>>& takeOver) {
        std::lock_guard lock(mutex_);
        const std::int64_t start = writeHead_;
        const std::int64_t end = start + static_cast<std::int64_t>(durationMs) * rate_ / 1000;
        for (const auto& [tone, place] : takeOver) renderer_.cut(tone, place, start);
        const std::uint64_t tone = renderer_.add(places, start, end);
        idle_ = false;
        pump();
        cv_.notify_all();
        return {tone, start, end};
    }

    // Ends a place (all places: -1) of a tone at the sample being heard now.
    void cutNow(std::uint64_t tone, int place) {
        std::lock_guard lock(mutex_);
        pump();
        if (writeHead_ > playPos_) {
            core_->makeCurrent();
            alSourceStop(source_);
            alSourcei(source_, AL_BUFFER, 0);
            spare_.insert(spare_.end(), queued_.begin(), queued_.end());
            queued_.clear();
            lengths_.clear();
            base_ = writeHead_ = playPos_;
            playing_ = false; // stopped on purpose, not run dry
        }
        renderer_.cut(tone, place, playPos_);
        pump();
    }

    bool reached(std::int64_t sample) {
        std::lock_guard lock(mutex_);
        return writeHead_ >= sample;
    }
    std::chrono::nanoseconds until(std::int64_t sample) {
        std::lock_guard lock(mutex_);
        const std::int64_t left = sample - std::max(writeHead_, playPos_ + lead_);
        return std::chrono::nanoseconds(std::max<std::int64_t>(0, left) * 1000000000 / rate_);
    }
    int underruns() {
        std::lock_guard lock(mutex_);
        return underruns_;
    }
    // True when the queue holds at least `ahead` samples beyond what is heard, or nothing is to be heard.
    bool filled(std::int64_t ahead) {
        std::lock_guard lock(mutex_);
        pump();
        return idle_ || writeHead_ >= playPos_ + ahead;
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            pump();
            if (idle_) cv_.wait(lock);
            else cv_.wait_for(lock, std::chrono::milliseconds(1));
        }
    }

    // Takes back what has been heard and tops the queue up. Called with the mutex held.
    void pump() {
        core_->makeCurrent();
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed && !queued_.empty(); ++i) {
            ALuint b = 0;
            alSourceUnqueueBuffers(source_, 1, &b);
            queued_.pop_front();
            base_ += lengths_.front();
            lengths_.pop_front();
            spare_.push_back(b);
        }
        ALint state = AL_STOPPED, offset = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        playPos_ = state == AL_PLAYING ? base_ + offset : base_;
        if (state != AL_PLAYING && queued_.empty() && playing_ && !idle_) ++underruns_;
        playing_ = state == AL_PLAYING;

        const std::int64_t held = renderer_.scheduledEnd();
        std::int64_t target;
        if (writeHead_ < held) {
            target = std::min(held, playPos_ + lead_);
        } else if (playPos_ > held + rate_) {
            // A second after the last tone the stream may run out: the feeder sleeps until the next one.
            idle_ = true;
            target = writeHead_;
        } else {
            target = playPos_ + minLead_;
        }
        bool queuedAny = false;
        while (writeHead_ < target) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(target - writeHead_, kChunk));
            mix_.assign(n, 0.f);
            renderer_.render(writeHead_, mix_.data(), n);
            ALuint b = 0;
            if (!spare_.empty()) {
                b = spare_.back();
                spare_.pop_back();
            } else {
                alGenBuffers(1, &b);
            }
            alBufferData(b, AL_FORMAT_MONO_FLOAT32, mix_.data(), static_cast<ALsizei>(n * sizeof(float)), rate_);
            alSourceQueueBuffers(source_, 1, &b);
            queued_.push_back(b);
            lengths_.push_back(static_cast<std::int64_t>(n));
            writeHead_ += static_cast<std::int64_t>(n);
            queuedAny = true;
        }
        if (queuedAny && state != AL_PLAYING) {
            alSourcePlay(source_);
            playing_ = true;
        }
        renderer_.forget(playPos_);
    }

    static constexpr std::int64_t kChunk = 256;
    static constexpr int kMarginMs = 30;
    static constexpr int kAskMs = 25;
    std::shared_ptr<Core> core_;
    int rate_;
    ToneRenderer renderer_;
    ALuint source_;
    std::int64_t minLead_ = 0, lead_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool quit_ = false, idle_ = true, playing_ = false;
    int underruns_ = 0;
    std::int64_t base_ = 0, playPos_ = 0, writeHead_ = 0;
    std::deque<ALuint> queued_;
    std::deque<std::int64_t> lengths_;
    std::vector<ALuint> spare_;
    std::vector<float> mix_;
    std::thread thread_;
};

// What a tone request and the waves it sounds share: which places still sound for it.
struct ToneState {
    std::shared_ptr<ToneStream> stream;
    std::uint64_t tone = 0;
    std::int64_t end = 0;
    std::vector<std::string> names;
    std::vector<bool> sounding;

    // Cuts a place that still sounds short, unless its end has already been rendered; false when it no
    // longer sounded for this request.
    bool silencePlace(int place) {
        if (!sounding[static_cast<std::size_t>(place)]) return false;
        sounding[static_cast<std::size_t>(place)] = false;
        if (!stream->reached(end)) stream->cutNow(tone, place);
        return true;
    }
};

class AlToneJob : public ToneJob {
public:
    explicit AlToneJob(std::shared_ptr<ToneState> state) : state_(std::move(state)) {}
    bool done() override { return stopped_ || state_->stream->reached(state_->end); }
    std::chrono::nanoseconds remaining() override {
        return stopped_ ? std::chrono::nanoseconds(0) : state_->stream->until(state_->end);
    }
    void stop() override {
        if (stopped_) return;
        stopped_ = true;
        ToneState& t = *state_;
        std::vector<std::size_t> stopping;
        for (std::size_t i = 0; i < t.sounding.size(); ++i) {
            if (!t.sounding[i]) continue;
            t.sounding[i] = false;
            stopping.push_back(i);
        }
        // One cut for the whole chord: its places fall silent on the same sample.
        if (!stopping.empty() && !t.stream->reached(t.end)) t.stream->cutNow(t.tone, -1);
        for (std::size_t i : stopping) obs::soundLog("stop", t.names[i]);
    }

private:
    std::shared_ptr<ToneState> state_;
    bool stopped_ = false;
};

class AlWave : public Wave {
public:
    AlWave(std::shared_ptr<Core> core, WaveData data)
        : core_(std::move(core)), name_(std::move(data.name)), channels_(data.channels),
          frequency_(std::clamp(data.sampleRate, kMinFrequency, kMaxFrequency)), frames_(toFloat(data)) {}
    ~AlWave() override {
        silence();
        silenceTone();
        core_->makeCurrent();
        for (auto& [key, buffer] : copies_) alDeleteBuffers(1, &buffer);
    }

    const std::string& name() const override { return name_; }

    void setLooped(bool looped) override {
        if (looped == looped_) return;
        looped_ = looped;
        const bool sounded = silence() > 0;
        if (silenceTone() || sounded) obs::soundLog("stop", name_);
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

    void logPlay(bool wait) const {
        if (soundLogOn())
            obs::soundLog("play", name_ + " rate=" + std::to_string(frequency_) + " volume=" + std::to_string(volume_) +
                                      " looped=" + std::to_string(looped_ ? 1 : 0) +
                                      " wait=" + std::to_string(wait ? 1 : 0));
    }

    void play(bool wait) override {
        logPlay(wait);
        core_->makeCurrent();
        if (looped_) {
            silence();
            silenceTone();
        }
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

    // Logs "stop" only when something really fell silent.
    void stop() override {
        const bool sounded = silence() > 0;
        if (silenceTone() || sounded) obs::soundLog("stop", name_);
    }

    // One loop cycle of the wave, mono, for the tone renderer, resampled for the octave its rate needs.
    std::shared_ptr<const LoopCycle> cycleFor(int octave) {
        auto& c = cycles_[octave];
        if (!c) {
            std::vector<float> mono(frames_.size() / static_cast<std::size_t>(channels_));
            for (std::size_t i = 0; i < mono.size(); ++i) {
                float sum = 0;
                for (int k = 0; k < channels_; ++k)
                    sum += frames_[i * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(k)];
                mono[i] = sum / static_cast<float>(channels_);
            }
            auto cycle = std::make_shared<LoopCycle>();
            cycle->period = static_cast<double>(mono.size());
            cycle->samples = resampleOctave(mono, 1, octave, true);
            c = std::move(cycle);
        }
        return c;
    }

    // The request whose tone this wave sounds now, and its place in it.
    std::weak_ptr<ToneState> tone;
    int tonePlace = 0;

    // Ends the wave's tone; false when it had none sounding.
    bool silenceTone() {
        auto t = tone.lock();
        tone.reset();
        return t && t->silencePlace(tonePlace);
    }

    int silenceCopies() { return silence(); }

    int sounding() {
        core_->makeCurrent();
        int n = 0;
        for (const Voice& v : voices_) {
            ALint state = AL_STOPPED;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) ++n;
        }
        if (auto t = tone.lock(); t && t->sounding[static_cast<std::size_t>(tonePlace)] && !t->stream->reached(t->end))
            ++n;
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
    std::map<int, std::shared_ptr<const LoopCycle>> cycles_;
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

    std::unique_ptr<ToneJob> startTones(const std::vector<Wave*>& waves, int durationMs) override {
        std::vector<AlWave*> al;
        for (Wave* w : waves) {
            auto* a = dynamic_cast<AlWave*>(w);
            if (!a) return WaveList::startTones(waves, durationMs);
            al.push_back(a);
        }
        // Everything that can fail happens before anything sounds.
        std::vector<ToneRenderer::Place> places;
        std::vector<std::string> names;
        for (AlWave* a : al) {
            const OctaveChoice choice = chooseOctave(a->frequency(), core_->outputRate());
            places.push_back(
                {a->cycleFor(choice.octave), a, static_cast<double>(a->frequency()), gainFor(a->volume())});
            names.push_back(a->name());
        }
        if (!stream_) stream_ = std::make_shared<ToneStream>(core_);
        // A looped wave that is played again restarts: its earlier tone ends where the new one begins.
        std::vector<std::pair<std::uint64_t, int>> takeOver;
        for (AlWave* a : al) {
            a->silenceCopies();
            if (auto t = a->tone.lock(); t && t->sounding[static_cast<std::size_t>(a->tonePlace)]) {
                t->sounding[static_cast<std::size_t>(a->tonePlace)] = false;
                takeOver.emplace_back(t->tone, a->tonePlace);
            }
            a->logPlay(false);
        }
        const ToneStream::Scheduled at = stream_->add(places, std::max(durationMs, 0), takeOver);
        auto state = std::make_shared<ToneState>();
        state->stream = stream_;
        state->tone = at.tone;
        state->end = at.end;
        state->names = std::move(names);
        state->sounding.assign(al.size(), true);
        for (std::size_t i = 0; i < al.size(); ++i) {
            al[i]->tone = state;
            al[i]->tonePlace = static_cast<int>(i);
        }
        return std::make_unique<AlToneJob>(state);
    }

    int underruns() { return stream_ ? stream_->underruns() : 0; }
    bool toneStreamFilled(std::int64_t ahead) { return !stream_ || stream_->filled(ahead); }

private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<ToneStream> stream_;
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
    const std::shared_ptr<Core>& core() const { return core_; }

private:
    std::shared_ptr<Core> core_;
};

class AlLoopback : public LoopbackDevice {
public:
    explicit AlLoopback(int rate) : core_(std::make_shared<Core>(rate)) {}
    std::unique_ptr<WaveList> createWaveList() override { return std::make_unique<AlWaveList>(core_); }
    std::unique_ptr<PcmStream> createStream() override { return std::make_unique<AlStream>(core_); }
    void render(WaveList* tones, float* out, std::size_t count) override {
        auto* list = dynamic_cast<AlWaveList*>(tones);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (list && !list->toneStreamFilled(static_cast<std::int64_t>(count)) &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        stereo_.resize(count * 2);
        core_->renderLoopback(stereo_.data(), count);
        for (std::size_t i = 0; i < count; ++i) out[i] = stereo_[2 * i] + stereo_[2 * i + 1];
    }
    int rate() const override { return core_->outputRate(); }

private:
    std::shared_ptr<Core> core_;
    std::vector<float> stereo_;
};

} // namespace

std::unique_ptr<SoundDevice> openDefaultDevice() { return std::make_unique<AlDevice>(); }

std::unique_ptr<LoopbackDevice> openLoopbackDevice(int rate) { return std::make_unique<AlLoopback>(rate); }

int mixerPeriod(SoundDevice& device) {
    auto* d = dynamic_cast<AlDevice*>(&device);
    return d ? d->core()->period() : 0;
}

int toneUnderruns(WaveList& list) {
    auto* l = dynamic_cast<AlWaveList*>(&list);
    return l ? l->underruns() : 0;
}

int soundingCopies(Wave& wave) {
    auto* w = dynamic_cast<AlWave*>(&wave);
    return w ? w->sounding() : 0;
}

} // namespace snd
