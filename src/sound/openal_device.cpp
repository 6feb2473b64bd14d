// The sound device on OpenAL Soft: one context shared by the wave lists and speech streams made from it.
#include "sound/openal_device.h"

#include "common/event_log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sched.h>
#include <unistd.h>

namespace snd {
namespace {

// Mixer updates per second asked of the output: a period of about 5 ms.
constexpr ALCint kRefreshWanted = 200;

// OpenAL Soft reads its configuration and ALSOFT_LOGLEVEL once, when it is first used. Its logging, like
// ALSA's error handler, writes to the standard error of a terminal program, so both stay silent unless the
// user asks for their messages with ALSOFT_LOGLEVEL.
bool libraryMessagesWanted() {
    const char* level = std::getenv("ALSOFT_LOGLEVEL");
    return level && *level && std::strcmp(level, "0") != 0;
}

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA reports a missing card or a refused device on the standard error by itself, before OpenAL Soft
// moves on to its next backend. Its handler is the library's own global: the library is loaded with
// OpenAL Soft (through libsndio) or by its ALSA backend, and this reaches the same copy.
void silenceAlsa() {
    if (libraryMessagesWanted()) return;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(ignoreAlsaError);
    // The library stays loaded: its handler is kept in it.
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
            silenceAlsa();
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
    bool loopback() const { return render_ != nullptr; }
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

// Buffer mapping of OpenAL Soft (an extension its headers do not declare): a buffer whose memory stays
// mapped, and writable, while a source plays it.
using MapBits = unsigned int;
constexpr MapBits kMapWrite = 0x2;
constexpr MapBits kMapPersistent = 0x4;
using BufferStorageFn = void(AL_APIENTRY*)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei, MapBits);
using MapBufferFn = void*(AL_APIENTRY*)(ALuint, ALsizei, ALsizei, MapBits);
using UnmapBufferFn = void(AL_APIENTRY*)(ALuint);
using FlushMappedFn = void(AL_APIENTRY*)(ALuint, ALsizei, ALsizei);

// Tones are rendered by us into one ring of samples that a looping source plays for the life of the stream,
// so that they start and end on the sample whatever the mixer's period. The ring stays mapped: samples ahead
// of the mixer are written, and written again, in place while the source plays, and the source never stops.
// A feeder thread keeps the ring `lead_` ahead of the mixer (several periods: an output may mix a few periods
// at once after a stall) and clears what the mixer has passed, so a feeder that falls behind leaves silence,
// never a replay of older sound.
//
// The renderer's value at every sample is a function of the sample's number alone, so what lies ahead of the
// mixer can be rendered again at any time: that is how a tone asked for after its predecessor's end was
// written still starts on that end's sample, and how a key silences a tone at the mixer's next period.
class ToneStream {
public:
    explicit ToneStream(std::shared_ptr<Core> core)
        : core_(std::move(core)), rate_(core_->outputRate()), renderer_(rate_), source_(core_->takeSource()) {
        auto storage = reinterpret_cast<BufferStorageFn>(alGetProcAddress("alBufferStorageSOFT"));
        auto map = reinterpret_cast<MapBufferFn>(alGetProcAddress("alMapBufferSOFT"));
        unmap_ = reinterpret_cast<UnmapBufferFn>(alGetProcAddress("alUnmapBufferSOFT"));
        flush_ = reinterpret_cast<FlushMappedFn>(alGetProcAddress("alFlushMappedBufferSOFT"));
        size_ = 2 * static_cast<std::int64_t>(rate_);
        const auto bytes = static_cast<ALsizei>(size_ * static_cast<std::int64_t>(sizeof(float)));
        const std::vector<float> silence(static_cast<std::size_t>(size_), 0.f);
        alGetError();
        alGenBuffers(1, &ring_);
        if (storage && map && unmap_) {
            storage(ring_, AL_FORMAT_MONO_FLOAT32, silence.data(), bytes, rate_, kMapWrite | kMapPersistent);
            samples_ = static_cast<float*>(map(ring_, 0, bytes, kMapWrite | kMapPersistent));
        }
        if (!samples_ || alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &ring_);
            core_->giveBack(source_);
            throw std::runtime_error("The sound output cannot play tones: OpenAL Soft lacks writable mapped buffers");
        }
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(ring_));
        alSourcei(source_, AL_LOOPING, AL_TRUE);
        alSourcef(source_, AL_PITCH, 1.f);
        alSourcef(source_, AL_GAIN, 1.f);
        const std::int64_t period = core_->period();
        lead_ = kLeadPeriods * period + rate_ * kMarginMs / 1000;
        // A tone's wait ends this long before the mixer reaches its end: the time the program has to ask for
        // the next tone, which then follows on the sample. One period of it goes to the mixer, which takes a
        // period at a time.
        ask_ = period + rate_ * kAskMs / 1000;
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
        unmap_(ring_);
        alDeleteBuffers(1, &ring_);
        core_->giveBack(source_);
    }
    ToneStream(const ToneStream&) = delete;
    ToneStream& operator=(const ToneStream&) = delete;

    struct Scheduled {
        std::uint64_t tone;
        std::int64_t start, end;
    };
    // A tone asked for while the sound before it is ending (its wait has ended, its last samples are still to
    // be mixed) starts on that sound's last sample; otherwise it starts at the mixer's position, as soon as it
    // can be heard. Places of earlier tones named in takeOver end where it starts.
    Scheduled add(const std::vector<ToneRenderer::Place>& places, int durationMs,
                  const std::vector<std::pair<std::uint64_t, int>>& takeOver) {
        std::lock_guard lock(mutex_);
        update();
        const std::int64_t held = renderer_.scheduledEnd();
        const bool follows = held >= playPos_ && held <= waitEnded_;
        const std::int64_t start = follows ? held : playPos_;
        const std::int64_t end = start + static_cast<std::int64_t>(durationMs) * rate_ / 1000;
        for (const auto& [tone, place] : takeOver) renderer_.cut(tone, place, start);
        const std::uint64_t tone = renderer_.add(places, start, end);
        writeHead_ = std::min(writeHead_, start);
        active_ = true;
        pump();
        cv_.notify_all();
        return {tone, start, end};
    }

    // Ends a place (all places: -1) of a tone at the mixer's position.
    void cutNow(std::uint64_t tone, int place) {
        std::lock_guard lock(mutex_);
        update();
        renderer_.cut(tone, place, playPos_);
        writeHead_ = playPos_;
        pump();
    }

    // True once the mixer is within the asking time of `sample`: a tone ending there has ended for its wait.
    bool reached(std::int64_t sample) {
        std::lock_guard lock(mutex_);
        if (predicted() + ask_ < sample) return false;
        waitEnded_ = std::max(waitEnded_, sample);
        return true;
    }
    std::chrono::nanoseconds until(std::int64_t sample) {
        std::lock_guard lock(mutex_);
        const std::int64_t left = sample - ask_ - predicted();
        return std::chrono::nanoseconds(std::max<std::int64_t>(0, left) * 1000000000 / rate_);
    }
    int underruns() {
        std::lock_guard lock(mutex_);
        return underruns_;
    }
    // True when the ring holds at least `ahead` samples beyond the mixer, or nothing is to be heard.
    bool filled(std::int64_t ahead) {
        std::lock_guard lock(mutex_);
        pump();
        return !active_ || writeHead_ >= playPos_ + ahead;
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            pump();
            // Between tones only the mixer's laps around the ring are counted, well within a lap.
            cv_.wait_for(lock, active_ ? std::chrono::milliseconds(1) : std::chrono::milliseconds(100));
        }
    }

    std::size_t slot(std::int64_t sample) const { return static_cast<std::size_t>(sample % size_); }

    // Where the mixer is by the clock: an output mixes a period or more at a time, and one that was held up
    // mixes several at once when it catches up. Waits follow the clock, so the program asks for its next tone
    // in time even while the output lags; what the output then mixes in one go is already in the ring.
    // It never goes back: the output may move a little later than the clock says.
    std::int64_t predicted() {
        if (!clocked_ || !started_) return playPos_;
        const auto elapsed = std::chrono::steady_clock::now() - lastMove_;
        const auto ahead = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * rate_ / 1000000;
        predicted_ = std::clamp(std::max(predicted_, lastSeen_ + ahead), playPos_, playPos_ + lead_);
        return predicted_;
    }

    // Reads the mixer's position (the source's offset in the ring and its laps) and clears what the mixer has
    // passed since. Called with the mutex held.
    void update() {
        if (!started_) return;
        core_->makeCurrent();
        ALint offset = 0;
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        if (offset < lastOffset_) ++laps_;
        lastOffset_ = offset;
        const std::int64_t pos = laps_ * size_ + offset;
        if (pos != lastSeen_) {
            lastSeen_ = pos;
            lastMove_ = std::chrono::steady_clock::now();
        }
        for (std::int64_t s = std::max(playPos_, pos - size_); s < pos; ++s) samples_[slot(s)] = 0.f;
        playPos_ = pos;
        if (writeHead_ < playPos_) {
            // The mixer overtook the feeder: what it played there was silence.
            if (renderer_.scheduledEnd() > writeHead_) ++underruns_;
            writeHead_ = playPos_;
        }
    }

    // Writes the ring up to `lead_` ahead of the mixer. Called with the mutex held.
    void pump() {
        update();
        const std::int64_t held = renderer_.scheduledEnd();
        // A second after the last tone nothing more is written: the ring is silent wherever it was played.
        if (playPos_ > held + rate_) active_ = false;
        const std::int64_t target = active_ ? playPos_ + lead_ : writeHead_;
        const bool writes = writeHead_ < target;
        while (writeHead_ < target) {
            const std::int64_t n = std::min(target - writeHead_, size_ - writeHead_ % size_);
            float* out = samples_ + slot(writeHead_);
            std::fill(out, out + n, 0.f);
            renderer_.render(writeHead_, out, static_cast<std::size_t>(n));
            writeHead_ += n;
        }
        // Makes the samples visible to the mixer before it reaches them.
        if (writes && flush_) flush_(ring_, 0, static_cast<ALsizei>(size_ * static_cast<std::int64_t>(sizeof(float))));
        if (!started_ && active_) {
            alSourcePlay(source_);
            started_ = true;
            lastSeen_ = playPos_;
            lastMove_ = std::chrono::steady_clock::now();
        }
        renderer_.forget(playPos_);
    }

    static constexpr std::int64_t kLeadPeriods = 3;
    static constexpr int kMarginMs = 180;
    static constexpr int kAskMs = 55;
    std::shared_ptr<Core> core_;
    int rate_;
    ToneRenderer renderer_;
    ALuint source_;
    ALuint ring_ = 0;
    float* samples_ = nullptr;
    UnmapBufferFn unmap_ = nullptr;
    FlushMappedFn flush_ = nullptr;
    std::int64_t size_ = 0, lead_ = 0, ask_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool quit_ = false, active_ = false, started_ = false;
    int underruns_ = 0;
    ALint lastOffset_ = 0;
    std::int64_t laps_ = 0, playPos_ = 0, writeHead_ = 0, lastSeen_ = -1, predicted_ = 0, waitEnded_ = -1;
    std::chrono::steady_clock::time_point lastMove_{};
    // A loopback output mixes only when asked: its position alone tells where it is.
    bool clocked_ = !core_->loopback();
    std::thread thread_;
};

// What a tone request and the waves it sounds share: which places still sound for it.
struct ToneState {
    std::shared_ptr<ToneStream> stream;
    std::uint64_t tone = 0;
    std::int64_t end = 0;
    std::vector<std::string> names;
    std::vector<bool> sounding;

    // Cuts a place that still sounds short, unless its wait has already ended; false when it no longer
    // sounded for this request.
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
            std::string key = waveKey(w.name);
            fresh[key] = std::make_unique<AlWave>(core_, std::move(w));
        }
        waves_.swap(fresh);
    }
    Wave* findOrNull(std::string_view name) override {
        auto it = waves_.find(waveKey(name));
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

void prepareOutputLibrary() {
    // Only the user's own setting, when there is one, lets OpenAL Soft's messages through.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (std::getenv("ALSOFT_CONF")) return;
    // OpenAL Soft mixes in a thread of its own. At normal priority a busy machine holds it up now and then, the
    // sound server runs out of our samples and plays silence in their place: a dropout in the middle of a
    // tone. Unless the user points OpenAL Soft at a configuration file of their own, it is asked for a
    // real-time mixing thread, which it gets where the system allows it. The file lives in memory for the
    // life of the process, so nothing is left on disk; its number is moved high, where a child that
    // inherits the variable (without the file, which closes on exec) is unlikely to have a file of its own.
    static constexpr char kConf[] = "[general]\nrt-prio = 1\n";
    const int made = memfd_create("vokala-openal.conf", MFD_CLOEXEC);
    if (made < 0) return;
    int fd = fcntl(made, F_DUPFD_CLOEXEC, 900);
    if (fd >= 0) close(made);
    else fd = made;
    if (write(fd, kConf, sizeof kConf - 1) != static_cast<ssize_t>(sizeof kConf - 1)) {
        close(fd);
        return;
    }
    setenv("ALSOFT_CONF", ("/proc/self/fd/" + std::to_string(fd)).c_str(), 1);
}

} // namespace snd
