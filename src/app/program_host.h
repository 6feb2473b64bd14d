// The host of a program that runs on a thread of its own: a channel to the window's thread. What the program
// prints, says and asks goes to the window as posted work; keys and Stop come back through the runtime
// state's meeting point, on which every wait of the program's thread sleeps.
#pragma once

#include "app/local_clock.h"
#include "runtime/commands.h"
#include "runtime/host.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace app {

class ProgramHost : public vkl::Host {
public:
    struct Parts {
        QObject* window = nullptr;             // the posted work runs on its thread
        std::function<snd::WaveList&()> waves; // the session's wave list (the device is safe from any thread)
        // On the program's thread, right after a change: takes what the window needs to show it and returns
        // the work that shows it, which then runs on the window's thread.
        std::function<std::function<void()>()> screenChanged;
        // On the window's thread: the input dialog's line (Windows-1250).
        std::function<std::string()> inputLine;
        // On the window's thread: direct mode's line editor, opened with a text; nothing when it is left.
        std::function<std::optional<std::string>(const std::string& initial)> editLine;
        // On the window's thread: starts saying the text and calls `done` there when it has been said.
        std::function<void(const std::string& text, std::function<void()> done)> speak;
        // On the window's thread: silences what is being said.
        std::function<void()> stopSpeech;
        // The window's own runtime calls (a menu's tones, a test's prints) say a text there and return when
        // it has been said.
        std::function<void(const std::string& text)> speakHere;
    };
    ProgramHost(vkl::Runtime& runtime, Parts parts);

    void checkInput() override;
    void idle() override;
    void sleepMs(int ms) override;
    void waitForTone(snd::ToneJob& job, int ms) override;
    void speak(const std::string& text) override;
    std::string inputLine() override;
    // Direct mode's next line, typed in the window's line editor (not a program's question).
    std::optional<std::string> editLine(const std::string& initial);
    snd::WaveList& waves() override;
    std::tm localTime() override;
    std::uint32_t clockSeed() override;
    void screenChanged() override;
    // The program's thread waits here while the window holds the run; the window's own calls never do.
    void holdpoint() override;

    // How long a key read that found nothing may sleep before it returns (milliseconds).
    static constexpr int kIdleWakeUp = 20;
    // A poll that comes later than this after the previous empty one followed other work, not a spin.
    static constexpr int kBusyGap = 2;

private:
    void post(std::function<void()> work);
    // The window's thread uses the runtime too (a menu's tones): there, nothing is posted and Stop is not heard.
    bool onWindowThread() const;
    vkl::Runtime& rt_;
    Parts parts_;
    std::chrono::steady_clock::time_point lastIdle_{};
};

} // namespace app
