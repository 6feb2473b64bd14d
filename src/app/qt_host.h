// The runtime's host in the real program: Qt's event loop, the wait of a tone, speech and waves.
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
        std::function<snd::WaveList&()> waves;  // the main window's wave list
        std::function<void()> screenChanged;    // refresh the screen memo
        std::function<std::string()> inputLine; // the input dialog's line; none: the empty line
    };
    explicit QtHost(Parts parts, QObject* parent = nullptr);

    void processEvents() override;
    void waitForEvents() override;
    void idle() override;
    void sleepMs(int ms) override;
    void waitForTone(snd::ToneJob& job, int ms) override;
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
    QTimer toneWake_;
    std::chrono::steady_clock::time_point lastIdle_{};
};

} // namespace app
