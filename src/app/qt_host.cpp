// The runtime's host on Qt: waits block on the event queue instead of spinning.
#include "app/qt_host.h"

#include "app/program_host.h"

#include "runtime/commands.h"
#include "sound/wave_bank.h"
#include "speech/speech.h"

#include <QCoreApplication>
#include <sys/prctl.h>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace app {

QtHost::QtHost(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {
    // Tone lengths are measured by timers on this thread: ask the kernel not to defer their wake-ups.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    wakeUp_.setSingleShot(true);
    wakeUp_.setTimerType(Qt::PreciseTimer);
    toneWake_.setSingleShot(true);
    toneWake_.setTimerType(Qt::PreciseTimer);
}

void QtHost::processEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtHost::waitForEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); }

void QtHost::idle() {
    // Only a program that does nothing but poll needs to be slowed down: when it did other work since the
    // last empty poll (a click of the ticking loop, say), block on nothing, so that its rhythm stays as written.
    auto now = std::chrono::steady_clock::now();
    if (now - lastIdle_ > std::chrono::milliseconds(kBusyGap)) {
        lastIdle_ = now;
        return;
    }
    // The wake-up timer is an event of its own, so the wait ends after it at the latest.
    wakeUp_.start(kIdleWakeUp);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    wakeUp_.stop();
    lastIdle_ = std::chrono::steady_clock::now();
}

void QtHost::sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void QtHost::waitForTone(snd::ToneJob& job, int) {
    // The job knows its end from the output's own clock; the wake-up only makes the blocked wait look again
    // then, so no event is needed to end it.
    while (vkl::state().tonewait && !job.done()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(job.remaining()).count();
        toneWake_.start(static_cast<int>(std::clamp<long long>(left, 1, 1000)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    toneWake_.stop();
}

void QtHost::speak(const std::string& text) { speech::speak(text); }

std::string QtHost::inputLine() { return parts_.inputLine ? parts_.inputLine() : std::string(); }

snd::WaveList& QtHost::waves() { return parts_.waves(); }

std::tm QtHost::localTime() { return localtimenow(); }

std::uint32_t QtHost::clockSeed() { return clockseednow(); }

void QtHost::screenChanged() {
    if (parts_.screenChanged) parts_.screenChanged();
}

} // namespace app
