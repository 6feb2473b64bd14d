// A benchmark's program runs as the window runs one: on a thread of its own with app::ProgramHost, whose posted
// work lands on an object of the main thread while that thread runs Qt's event loop; keys come from the main
// thread while the program waits, as a real key does.
#pragma once

#include "app/program_host.h"
#include "runtime/commands.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <sys/prctl.h>

#include <exception>
#include <functional>
#include <thread>
#include <utility>

namespace bench {

class ProgramThread {
public:
    // The parts' window is this object's own, on the thread that makes it (the main thread).
    explicit ProgramThread(app::ProgramHost::Parts parts) : host_(runtime_, onWindow(std::move(parts), &window_)) {
        runtime_.sethost(&host_);
    }
    ~ProgramThread() { runtime_.sethost(nullptr); }
    ProgramThread(const ProgramThread&) = delete;
    ProgramThread& operator=(const ProgramThread&) = delete;

    // A fresh start's screen, keys and sound settings, run by this thread's host.
    vkl::Runtime& runtime() { return runtime_; }

    // On the main thread: runs `work` on the program's thread and the event loop until it is done. What the
    // work throws is thrown here.
    void run(const std::function<void()>& work) {
        QEventLoop loop;
        std::exception_ptr failure;
        std::thread program([&] {
            // As the window's program thread: tone lengths end on its timed waits, whose wake-ups the kernel
            // must not defer.
            prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(
                &window_, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
        loop.exec();
        program.join();
        if (failure) std::rethrow_exception(failure);
    }

    // From the program's thread: `key` runs on the main thread `ms` later, while the program goes on or waits.
    void keyAfter(int ms, std::function<void()> key) {
        QMetaObject::invokeMethod(
            &window_, [ms, key = std::move(key)] { QTimer::singleShot(ms, Qt::PreciseTimer, key); },
            Qt::QueuedConnection);
    }

private:
    static app::ProgramHost::Parts onWindow(app::ProgramHost::Parts parts, QObject* window) {
        parts.window = window;
        return parts;
    }
    QObject window_;
    vkl::Runtime runtime_;
    app::ProgramHost host_;
};

} // namespace bench
