// The program's side of the channel: posts to the window's thread, and waits that sleep on the meeting point.
#include "app/program_host.h"

#include "common/handover.h"
#include "runtime/commands.h"
#include "sound/wave_bank.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <ctime>
#include <memory>
#include <thread>

namespace app {

namespace {

// An answer from the window's thread. The program may stop before it comes; the window then sets an answer
// that nobody reads, which is why it is shared.
template <class T> struct Reply {
    bool done = false;
    bool abandoned = false; // the program stopped waiting: the window must not start the work any more
    T value{};
};

// On the window's thread, as posted work begins: whether the program still waits for it.
template <class T> bool wanted(const std::shared_ptr<Reply<T>>& reply, vkl::Meeting* meeting) {
    std::lock_guard lock(meeting->mutex);
    return !reply->abandoned;
}

template <class T> std::function<void(T)> deliver(vkl::Runtime& rt, const std::shared_ptr<Reply<T>>& reply) {
    vkl::Meeting* meeting = &*rt.meeting;
    return [reply, meeting](T value) {
        {
            std::lock_guard lock(meeting->mutex);
            reply->value = std::move(value);
            reply->done = true;
        }
        meeting->wake.notify_all();
    };
}

template <class T> void await(vkl::Runtime& rt, const std::shared_ptr<Reply<T>>& reply) {
    try {
        while (!rt.waitfor(std::chrono::seconds(1), [&reply] { return reply->done; })) {}
    } catch (const vkl::Break&) {
        std::lock_guard lock(rt.meeting->mutex);
        reply->abandoned = true;
        throw;
    }
}

} // namespace

ProgramHost::ProgramHost(vkl::Runtime& runtime, Parts parts) : rt_(runtime), parts_(std::move(parts)) {}

void ProgramHost::post(std::function<void()> work) {
    QMetaObject::invokeMethod(parts_.window, common::handover(std::move(work)), Qt::QueuedConnection);
}

bool ProgramHost::onWindowThread() const { return QThread::currentThread() == parts_.window->thread(); }

void ProgramHost::checkInput() {
    if (!onWindowThread()) rt_.checkstop();
}

void ProgramHost::idle() {
    // Only a program that does nothing but poll needs to be slowed down: when it did other work since the
    // last empty poll (a click of the ticking loop, say), it goes on at once, so that its rhythm stays as written.
    auto now = std::chrono::steady_clock::now();
    if (now - lastIdle_ > std::chrono::milliseconds(kBusyGap)) {
        lastIdle_ = now;
        rt_.checkstop();
        return;
    }
    rt_.waitfor(std::chrono::milliseconds(kIdleWakeUp), [this] { return !rt_.keybuffer.empty(); });
    lastIdle_ = std::chrono::steady_clock::now();
}

void ProgramHost::sleepMs(int ms) {
    if (onWindowThread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    rt_.waitfor(std::chrono::milliseconds(ms), [] { return false; });
}

void ProgramHost::waitForTone(snd::ToneJob& job, int) {
    // The job knows its end from the output's own clock; the sleep only looks again then. A key (tonewait
    // cleared) or Stop wakes it at once.
    if (onWindowThread()) {
        // No key can come while the window's thread waits here.
        while (!job.done()) std::this_thread::sleep_for(std::max(job.remaining(), std::chrono::nanoseconds(100000)));
        return;
    }
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(job.remaining());
        const auto sleep = std::clamp(left, std::chrono::milliseconds(1), std::chrono::milliseconds(1000));
        if (rt_.waitfor(sleep, [this, &job] { return !rt_.tonewait || job.done(); })) return;
    }
}

void ProgramHost::speak(const std::string& text) {
    if (onWindowThread()) {
        if (parts_.speakHere) parts_.speakHere(text);
        return;
    }
    auto reply = std::make_shared<Reply<bool>>();
    auto done = deliver(rt_, reply);
    post([this, text, done, reply, meeting = &*rt_.meeting] {
        if (wanted(reply, meeting)) parts_.speak(text, [done] { done(true); });
    });
    try {
        await(rt_, reply);
    } catch (const vkl::Break&) {
        post([this] { parts_.stopSpeech(); });
        throw;
    }
}

std::string ProgramHost::inputLine() {
    if (onWindowThread()) return parts_.inputLine ? parts_.inputLine() : std::string();
    auto reply = std::make_shared<Reply<std::string>>();
    auto done = deliver(rt_, reply);
    // Stop may come before the dialog opens; once it is open, Stop closes it.
    post([this, done, reply, meeting = &*rt_.meeting] {
        if (wanted(reply, meeting)) done(parts_.inputLine ? parts_.inputLine() : std::string());
    });
    await(rt_, reply);
    return reply->value;
}

std::optional<std::string> ProgramHost::editLine(const std::string& initial) {
    if (onWindowThread()) return parts_.editLine ? parts_.editLine(initial) : std::nullopt;
    auto reply = std::make_shared<Reply<std::optional<std::string>>>();
    auto done = deliver(rt_, reply);
    post([this, done, reply, initial, meeting = &*rt_.meeting] {
        if (wanted(reply, meeting)) done(parts_.editLine ? parts_.editLine(initial) : std::nullopt);
    });
    await(rt_, reply);
    return reply->value;
}

snd::WaveList& ProgramHost::waves() { return parts_.waves(); }

std::tm ProgramHost::localTime() { return localtimenow(); }

std::uint32_t ProgramHost::clockSeed() { return clockseednow(); }

void ProgramHost::holdpoint() {
    if (rt_.runheld() && !onWindowThread()) rt_.waitwhileheld();
}

void ProgramHost::screenChanged() {
    if (!parts_.screenChanged) return;
    if (onWindowThread()) parts_.screenChanged()();
    else post(parts_.screenChanged());
}

} // namespace app
