// Speech Dispatcher behind the system-voice layer: its callbacks come on libspeechd's own thread and are
// posted to the user-interface thread, where the stream events run.
#include "speech/system_voice.h"

#include "common/handover.h"

#include <libspeechd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace speech {
namespace {

// Speech Dispatcher's callbacks carry no object pointer, so the static event function finds its
// voice through current(), guarded by mutex(). The constructor registers the object and the
// destructor withdraws it; in between, events travel from libspeechd's thread through context_ to
// the stream handlers.
class SpeechdVoice : public SystemVoice {
public:
    explicit SpeechdVoice(SPDConnection* conn) : conn_(conn) {
        {
            std::lock_guard lock(mutex());
            // Registered before notifications are switched on, so that the first event already
            // finds its voice.
            current() = this;
        }
        conn_->callback_begin = &SpeechdVoice::event;
        conn_->callback_end = &SpeechdVoice::event;
        conn_->callback_cancel = &SpeechdVoice::event;
        spd_set_notification_on(conn_, SPD_BEGIN);
        spd_set_notification_on(conn_, SPD_END);
        spd_set_notification_on(conn_, SPD_CANCEL);
    }

    ~SpeechdVoice() override {
        {
            // The lock is given up before spd_close: a callback waiting for it would otherwise
            // keep the thread being joined from ending.
            std::lock_guard lock(mutex());
            // A voice constructed later may have taken the place; its registration must stay.
            if (current() == this) current() = nullptr;
        }
        // Closing joins libspeechd's thread; events already posted die with context_.
        spd_close(conn_);
    }

    void speak(const std::string& utf8, bool ssml) override {
        SPDDataMode mode = ssml ? SPD_DATA_SSML : SPD_DATA_TEXT;
        if (mode != mode_) {
            if (spd_set_data_mode(conn_, mode) != 0)
                throw std::runtime_error("Speech Dispatcher refused the data mode");
            // Remembered only after success, so a refused mode is requested again with the next
            // text.
            mode_ = mode;
        }
        // Success yields a message number rather than 0, hence the test for a negative result.
        if (spd_say(conn_, SPD_TEXT, utf8.c_str()) < 0) throw std::runtime_error("Speech Dispatcher refused the text");
    }

    void purge() override {
        if (spd_cancel(conn_) != 0) throw std::runtime_error("Speech Dispatcher could not stop the speech");
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static SpeechdVoice*& current() {
        static SpeechdVoice* c = nullptr;
        return c;
    }

    // libspeechd's thread.
    static void event(size_t, size_t, SPDNotificationType type) {
        std::lock_guard lock(mutex());
        SpeechdVoice* self = current();
        if (!self) return;
        // Cancel counts as an end, so purged speech also reaches onStreamEnd.
        bool start = type == SPD_EVENT_BEGIN;
        // The handlers are looked up when the posted call runs, so they may be set after
        // construction.
        QMetaObject::invokeMethod(&self->context_, common::handover([self, start] {
            auto& handler = start ? self->onStreamStart : self->onStreamEnd;
            if (handler) handler();
        }),
                                  Qt::QueuedConnection);
    }

    SPDConnection* conn_;
    SPDDataMode mode_ = SPD_DATA_TEXT;
    QObject context_; // lives on the user-interface thread: the posted events run there
};

} // namespace

std::unique_ptr<SystemVoice> connectSpeechDispatcher(std::string& error) {
    char* err = nullptr;
    SPDConnection* conn = spd_open2("vokala", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &err);
    if (!conn) {
        // The reason is copied before err is freed; a null or empty err gets the general text.
        error = err && *err ? err : "Speech Dispatcher cannot be reached";
        std::free(err);
        return nullptr;
    }
    std::free(err);
    return std::make_unique<SpeechdVoice>(conn);
}

std::string ssmlDocument(const std::string& utf8) {
    std::string out = "<speak>";
    // Going byte by byte is sound for UTF-8, since bytes of multi-byte characters never equal
    // these ASCII signs: "A&B" becomes "A&amp;B" inside the wrapper.
    for (char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out + "</speak>";
}

void RecordingSystemVoice::speak(const std::string& utf8, bool ssml) {
    // Recorded first, so onSpeak already finds the call in calls.
    calls.push_back({utf8, ssml, false});
    if (onSpeak) onSpeak(calls.back());
}

void RecordingSystemVoice::purge() {
    // A purge reaches onSpeak too, with empty text and purge set; no end event follows unless the
    // test fires one.
    calls.push_back({{}, false, true});
    if (onSpeak) onSpeak(calls.back());
}

} // namespace speech
