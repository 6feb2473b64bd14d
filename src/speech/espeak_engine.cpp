// espeak-ng behind the voice-engine layer: one synthesis thread owns the library; the engine object on the
// user-interface thread feeds the samples to the sound device and reports when the audio starts and stops.
#include "speech/espeak_engine.h"

#include "localization/cp1250.h"
#include "sound/wave_bank.h"

#include <espeak-ng/speak_lib.h>

#include <QTimer>

#include <algorithm>
#include <cctype>
#include <set>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace speech {
namespace {

struct Job {
    std::uint64_t id = 0;
    std::string voiceId;
    std::string utf8;
    int speed = 175, pitch = 50, volume = 100;
};

// Samples of one job, or its end (done) once the synthesis has returned.
struct Chunk {
    std::uint64_t job = 0;
    std::vector<std::int16_t> samples;
    bool done = false;
};

// espeak-ng keeps global state and is not reentrant: after start-up only the worker thread calls it.
class EspeakService {
public:
    // Never destroyed: engines may outlive static destruction, and the worker simply ends with the process.
    static EspeakService* get(std::string& error) {
        static EspeakService* service = new EspeakService;
        if (!service->ok_) {
            error = service->error_;
            return nullptr;
        }
        return service;
    }

    int sampleRate() const { return sampleRate_; }
    const std::vector<TtsModeInfo>& voices() const { return voices_; }

    std::uint64_t submit(Job job) {
        std::lock_guard lock(mutex_);
        job.id = nextId_++;
        std::uint64_t id = job.id;
        jobs_.push_back(std::move(job));
        cv_.notify_one();
        return id;
    }

    // Every job submitted so far is dropped or, while it synthesises, stopped at its next buffer.
    void cancelAll() {
        std::lock_guard lock(mutex_);
        cancelBelow_ = nextId_;
        jobs_.clear();
        chunks_.clear();
    }

    std::vector<Chunk> take() {
        std::lock_guard lock(mutex_);
        std::vector<Chunk> out;
        for (auto& c : chunks_)
            if (c.job >= cancelBelow_) out.push_back(std::move(c));
        chunks_.clear();
        return out;
    }

private:
    EspeakService() {
        sampleRate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (sampleRate_ <= 0) {
            error_ = "espeak-ng could not be initialised (is espeak-ng-data installed?)";
            return;
        }
        listVoices();
        if (voices_.empty()) {
            error_ = "espeak-ng lists no voice";
            espeak_Terminate();
            return;
        }
        espeak_SetSynthCallback(&EspeakService::callback);
        ok_ = true;
        worker_ = std::thread([this] { run(); });
    }

    void listVoices() {
        const espeak_VOICE** list = espeak_ListVoices(nullptr);
        std::vector<TtsModeInfo> czech, rest;
        for (int i = 0; list && list[i]; ++i) {
            const espeak_VOICE* v = list[i];
            if (!v->name || !v->identifier) continue;
            std::string id = v->identifier;
            // Mbrola voices need a separate synthesiser and data that are seldom installed; variants are
            // not voices of their own.
            if (id.rfind("mb/", 0) == 0 || id.rfind("variants/", 0) == 0) continue;
            // languages: a priority byte, then the language name; the list ends at an empty name.
            TtsModeInfo mode{id, loc::toCp1250(v->name), v->languages ? v->languages + 1 : ""};
            bool isCzech = mode.language == "cs";
            (isCzech ? czech : rest).push_back(std::move(mode));
        }
        voices_ = std::move(czech);
        voices_.insert(voices_.end(), rest.begin(), rest.end());
    }

    // Every event of a synthesis carries the service that started it (espeak_Synth's user data).
    static int callback(short* wav, int count, espeak_EVENT* events) {
        auto* s = events ? static_cast<EspeakService*>(events->user_data) : nullptr;
        if (!s) return 1;
        std::lock_guard lock(s->mutex_);
        if (s->current_ < s->cancelBelow_) return 1; // returning 1 stops the synthesis
        if (wav && count > 0)
            s->chunks_.push_back(Chunk{s->current_, std::vector<std::int16_t>(wav, wav + count), false});
        return 0;
    }

    void run() {
        std::string voice;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
                if (job.id < cancelBelow_) continue;
                current_ = job.id;
            }
            if (job.voiceId != voice && espeak_SetVoiceByName(job.voiceId.c_str()) == EE_OK) voice = job.voiceId;
            espeak_SetParameter(espeakRATE, job.speed, 0);
            espeak_SetParameter(espeakPITCH, job.pitch, 0);
            espeak_SetParameter(espeakVOLUME, job.volume, 0);
            espeak_Synth(job.utf8.c_str(), job.utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakENDPAUSE,
                         nullptr, this);
            std::lock_guard lock(mutex_);
            if (job.id >= cancelBelow_) chunks_.push_back(Chunk{job.id, {}, true});
        }
    }

    bool ok_ = false;
    std::string error_;
    int sampleRate_ = 0;
    std::vector<TtsModeInfo> voices_;

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    std::deque<Chunk> chunks_;
    std::uint64_t nextId_ = 1;
    std::uint64_t cancelBelow_ = 0;
    std::uint64_t current_ = 0;
    std::thread worker_;
};

// How often the engine moves samples to the stream and looks for the end of playback while it is busy.
constexpr int kPollMs = 10;

class EspeakEngine : public TtsEngine {
public:
    EspeakEngine(EspeakService& service, std::string voiceId, std::unique_ptr<snd::PcmStream> stream)
        : service_(service), voiceId_(std::move(voiceId)), stream_(std::move(stream)) {
        timer_.setInterval(kPollMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    }

    ~EspeakEngine() override {
        service_.cancelAll();
        stream_->stop();
    }

    HResult TextData(const std::string& text) override {
        Job job{0, voiceId_, loc::fromCp1250(text), speed_, pitch_, volume_};
        outstanding_.insert(service_.submit(std::move(job)));
        if (!timer_.isActive()) timer_.start();
        return S_OK;
    }

    HResult AudioReset() override {
        service_.cancelAll();
        outstanding_.clear();
        stream_->stop();
        timer_.stop();
        if (started_) {
            started_ = false;
            notify(false);
        }
        return S_OK;
    }

    HResult Inject(const std::string& tags) override {
        return parseControlTags(tags, speed_, pitch_, volume_) ? S_OK : E_INVALIDARG;
    }

    HResult Register(TtsNotifySink* sink, std::uint32_t& key) override {
        if (!sink) return E_INVALIDARG;
        key = nextKey_++;
        sinks_[key] = sink;
        return S_OK;
    }

    HResult UnRegister(std::uint32_t key) override { return sinks_.erase(key) ? S_OK : E_INVALIDARG; }

    HResult SpeedGet(std::uint32_t& v) override {
        v = static_cast<std::uint32_t>(speed_);
        return S_OK;
    }
    HResult SpeedSet(std::uint32_t v) override {
        speed_ = static_cast<int>(std::clamp(v, kEspeakMinSpeed, kEspeakMaxSpeed));
        return S_OK;
    }
    HResult PitchGet(std::uint16_t& v) override {
        v = static_cast<std::uint16_t>(pitch_);
        return S_OK;
    }
    HResult PitchSet(std::uint16_t v) override {
        pitch_ = std::min<int>(v, kEspeakMaxPitch);
        return S_OK;
    }
    HResult VolumeGet(std::uint32_t& v) override {
        v = espeakVolumeToChannels(volume_);
        return S_OK;
    }
    HResult VolumeSet(std::uint32_t v) override {
        volume_ = channelsToEspeakVolume(v);
        return S_OK;
    }

    bool AudioPending() override { return !started_ && !outstanding_.empty(); }

private:
    void poll() {
        for (Chunk& c : service_.take()) {
            if (!outstanding_.count(c.job)) continue;
            if (c.done) {
                outstanding_.erase(c.job);
                continue;
            }
            stream_->queue(c.samples.data(), c.samples.size(), service_.sampleRate());
            if (!started_) {
                started_ = true;
                notify(true);
            }
        }
        if (!outstanding_.empty()) return;
        // Speech has ended exactly when the last queued sample has played.
        if (started_ && stream_->playing()) return;
        timer_.stop();
        if (started_) {
            started_ = false;
            notify(false);
        }
    }

    void notify(bool start) {
        auto sinks = sinks_; // a sink may unregister itself from inside its notification
        for (auto& [key, sink] : sinks) {
            if (start) sink->AudioStart(0);
            else sink->AudioStop(0);
        }
    }

    EspeakService& service_;
    std::string voiceId_;
    std::unique_ptr<snd::PcmStream> stream_;
    QTimer timer_;
    int speed_ = 175, pitch_ = 50, volume_ = 100;
    std::set<std::uint64_t> outstanding_;
    bool started_ = false;
    std::map<std::uint32_t, TtsNotifySink*> sinks_;
    std::uint32_t nextKey_ = 1;
};

class EspeakEnum : public TtsEnum {
public:
    EspeakEnum(EspeakService& service, PcmStreamFactory makeStream)
        : service_(service), makeStream_(std::move(makeStream)) {}

    HResult Reset() override {
        cursor_ = 0;
        return S_OK;
    }

    bool Next(TtsModeInfo& mode) override {
        const auto& voices = service_.voices();
        if (cursor_ >= voices.size()) return false;
        mode = voices[cursor_++];
        return true;
    }

    HResult Select(const std::string& modeId, std::unique_ptr<TtsEngine>& engine) override {
        const auto& voices = service_.voices();
        if (std::none_of(voices.begin(), voices.end(), [&](const TtsModeInfo& m) { return m.modeId == modeId; }))
            return E_INVALIDARG;
        std::unique_ptr<snd::PcmStream> stream = makeStream_ ? makeStream_() : nullptr;
        if (!stream) return E_FAIL;
        engine = std::make_unique<EspeakEngine>(service_, modeId, std::move(stream));
        return S_OK;
    }

private:
    EspeakService& service_;
    PcmStreamFactory makeStream_;
    std::size_t cursor_ = 0;
};

bool parseNumber(const std::string& s, std::size_t& pos, std::uint64_t& out) {
    std::size_t start = pos;
    out = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        out = std::min<std::uint64_t>(out * 10 + static_cast<unsigned>(s[pos] - '0'), 0xFFFFFFFFu);
        ++pos;
    }
    return pos > start;
}

bool iequals(const std::string& a, const char* b) {
    std::size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::uint32_t espeakVolumeToChannels(int volume) {
    auto channel = static_cast<std::uint32_t>(std::clamp(volume, 0, kEspeakMaxVolume)) * 65535u / kEspeakMaxVolume;
    return channel | (channel << 16);
}

int channelsToEspeakVolume(std::uint32_t channels) {
    std::uint32_t left = channels & 0xFFFFu;
    return static_cast<int>((left * kEspeakMaxVolume + 32767u) / 65535u);
}

bool parseControlTags(const std::string& tags, int& speed, int& pitch, int& volume) {
    std::size_t pos = 0;
    while (pos < tags.size()) {
        if (tags[pos] != '\\') return false;
        std::size_t eq = tags.find('=', pos + 1);
        std::size_t end = tags.find('\\', pos + 1);
        if (end == std::string::npos) return false;
        if (eq == std::string::npos || eq > end) { // a tag without a value: not one of ours
            pos = end + 1;
            continue;
        }
        std::string name = tags.substr(pos + 1, eq - pos - 1);
        std::size_t num = eq + 1;
        std::uint64_t value = 0;
        if (!parseNumber(tags, num, value) || num != end) return false;
        if (iequals(name, "Spd"))
            speed = static_cast<int>(std::clamp<std::uint64_t>(value, kEspeakMinSpeed, kEspeakMaxSpeed));
        else if (iequals(name, "Pit")) pitch = static_cast<int>(std::min<std::uint64_t>(value, kEspeakMaxPitch));
        else if (iequals(name, "Vol"))
            volume = channelsToEspeakVolume(static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFu)));
        pos = end + 1;
    }
    return true;
}

std::unique_ptr<TtsEnum> createEspeakEnum(PcmStreamFactory makeStream, std::string& error) {
    EspeakService* service = EspeakService::get(error);
    if (!service) return nullptr;
    return std::make_unique<EspeakEnum>(*service, std::move(makeStream));
}

} // namespace speech
