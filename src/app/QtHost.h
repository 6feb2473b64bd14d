// The runtime's host in the real program: Qt's event loop, the main window's Timer, speech and waves.
#pragma once

#include "runtime/host.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace app {

class QtHost : public QObject, public vkl::Host {
    Q_OBJECT
public:
    struct Parts {
        QTimer* toneTimer = nullptr;           // the main window's Timer
        std::function<snd::WaveList&()> waves; // the main window's wave list
        std::function<void()> screenChanged;   // refresh the screen memo
    };
    explicit QtHost(Parts parts, QObject* parent = nullptr);

    void processEvents() override;
    void waitForEvents() override;
    void idle() override;
    void sleepMs(int ms) override;
    void startToneTimer(int ms) override;
    // Called by the Timer's event: the Timer is started up to a millisecond early (its own latency is a
    // few tenths of a millisecond, which would lengthen every tone), and this sleeps to the exact end.
    void awaitToneDeadline();
    void stopToneTimer() override;
    void speak(const std::string& text) override;
    std::string inputLine() override;
    snd::WaveList& waves() override;
    std::tm localTime() override;
    std::uint32_t clockSeed() override;
    void screenChanged() override;

    // How long a key read that found nothing may block before it returns (milliseconds).
    static constexpr int kIdleWakeUp = 20;
    // A poll that comes later than this after the previous empty one followed other work, not a spin.
    static constexpr int kBusyGap = 2;

private:
    Parts parts_;
    QTimer wakeUp_;
    std::chrono::steady_clock::time_point lastIdle_{};
    std::chrono::steady_clock::time_point toneDeadline_{};
};

} // namespace app
