// Speech for the console: the speech layer on a thread of its own, asked by posted work.
#include "app/console_speech.h"

#include "app/settings.h"
#include "app/ini_file.h"
#include "common/handover.h"
#include "localization/string_table.h"
#include "sound/openal_device.h"
#include "speech/speech.h"
#include "speech/speech_state.h"
#include "speech/voice_choice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace app {

namespace {

// The chosen voice as the Start command prepares it: the saved one with its pitch, speed and volume, else
// the list's own choice. The engine starts here, and the sound device opens, as the voice speaks through it
// (without a device there is no voice).
void prepareengine(const VoiceStart& start) {
    if (speech::state().systemVoiceInUse || !speech::state().voiceAllowed) return;
    if (!speech::olderInterfaceAvailable()) speech::speechinit();
    snd::SoundDevice* device = start.device();
    if (!device) return;
    speech::setSpeechAudio([device] { return device->createStream(); });
    try {
        speech::VoiceSettings saved;
        try {
            saved = settings::readvoicesettings();
        } catch (const settings::IniError&) {} // told when the run read its settings
        // A voice that is gone is told, and the run goes on with the list's choice rather than not at all.
        if (!saved.person.empty() && !speech::applyvoice(saved))
            start.warn(loc::GetStringUtf8(43) + " " + saved.person);
        if (!speech::state().voiceReady) {
            speech::state().mode = speech::defaultvoice();
            speech::selectvoice();
        }
    } catch (const std::exception& e) {
        start.warn(e.what());
    }
}

// The speech layer's own thread. Everything that touches speech runs there, in the order it was posted.
class ThreadVoice : public ConsoleVoice {
public:
    ThreadVoice() : thread_([this] { run(); }) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return context_ != nullptr; });
    }

    ~ThreadVoice() override {
        post([this] {
            speech::setSystemVoiceLostHook({});
            speech::speechshutdown();
            loop_->quit();
        });
        thread_.join();
    }

    // Runs the work there and waits for it.
    void call(const std::function<void()>& work) {
        std::mutex done;
        std::condition_variable finished;
        bool over = false;
        post([&] {
            work();
            std::lock_guard lock(done);
            over = true;
            finished.notify_all();
        });
        std::unique_lock lock(done);
        finished.wait(lock, [&] { return over; });
    }

    // Whether a voice is ready to speak.
    bool speaks() {
        bool ready = false;
        call([&ready] {
            const speech::SpeechState& s = speech::state();
            ready = s.systemVoiceInUse ? s.systemVoice != nullptr : s.voiceAllowed && s.engine != nullptr;
        });
        return ready;
    }

    void say(const std::string& text, std::function<void()> done) override {
        post([text, done = std::move(done)] { speech::speakthen(text, done); });
    }

    void silence() override {
        post([] {
            // An engine that fails to stop is told, and its next text tells again.
            try {
                speech::stopspeech();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
            }
        });
    }

private:
    void post(std::function<void()> work) {
        QMetaObject::invokeMethod(context_, common::handover(std::move(work)), Qt::QueuedConnection);
    }

    void run() {
        // Without an application object of Qt's (the console has none), this thread makes its own.
        std::optional<QCoreApplication> application;
        int argc = 1;
        char name[] = "vokala";
        char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) application.emplace(argc, argv);
        // Made, used and released on this thread, with the timers and the engine in it.
        speech::SpeechState state;
        speech::setstate(&state);
        QObject context;
        QEventLoop loop;
        loop_ = &loop;
        {
            std::lock_guard lock(mutex_);
            context_ = &context;
        }
        ready_.notify_all();
        loop.exec();
        speech::setstate(nullptr);
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    QObject* context_ = nullptr;
    QEventLoop* loop_ = nullptr;
    std::thread thread_;
};

} // namespace

ConsoleSpeech threadspeech() {
    // The first start asks the engine for its voices before the run; the voice then goes on on the same thread
    // with the engine already started, rather than starting it a second time.
    auto started = std::make_shared<std::unique_ptr<ThreadVoice>>();
    ConsoleSpeech s;
    s.voicesAvailable = [started] {
        if (!*started) *started = std::make_unique<ThreadVoice>();
        bool available = false;
        (*started)->call([&available] {
            speech::speechinit();
            available = speech::olderInterfaceAvailable();
        });
        return available;
    };
    s.start = [started](const VoiceStart& start, bool systemVoice) -> std::unique_ptr<ConsoleVoice> {
        std::unique_ptr<ThreadVoice> voice = std::move(*started);
        if (!voice) voice = std::make_unique<ThreadVoice>();
        voice->call([&start, systemVoice] {
            speech::state().voiceAllowed = start.voiceAllowed;
            // A system voice that goes away is told, and the chosen voice takes over.
            speech::setSystemVoiceLostHook([start](const std::string& message) {
                start.warn(message);
                prepareengine(start);
            });
            if (systemVoice) {
                if (std::string problem = speech::setSystemVoiceInUse(true); !problem.empty()) {
                    start.warn(problem);
                    speech::setSystemVoiceInUse(false);
                }
            }
            prepareengine(start);
        });
        if (!voice->speaks()) return nullptr;
        return voice;
    };
    return s;
}

} // namespace app
