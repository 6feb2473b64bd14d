// The BrlAPI backend: a worker thread owns the connection, the caller only hands it lines.
#include "braille/brlapi_display.h"

#include "localization/cp1250.h"

#include <brlapi.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

namespace braille {
namespace {

// The server's exceptions (a request it refused, a display that went away) arrive inside whichever
// BrlAPI call the worker makes next; the library's default handler would end the process. Every BrlAPI
// call runs on the worker thread, so the mark is the thread's own.
thread_local bool connectionBroken = false;
void BRLAPI_STDCALL onException(brlapi_handle_t*, int, brlapi_packetType_t, const void*, size_t) {
    connectionBroken = true;
}

// The keys that move along the line; every other key stays with the server.
constexpr std::array<brlapi_keyCode_t, 4> kPanKeys{
    BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINLT,
    BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINRT,
    BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNBEG,
    BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNEND,
};

} // namespace

struct BrlapiDisplay::Worker {
    // What the caller asked for, under the mutex.
    std::mutex mutex;
    std::u32string line;
    int cursor = LineOutput::kNoCursor;
    bool lineChanged = false;
    bool active = false;
    bool stop = false;
    std::atomic<bool> isConnected{false};
    std::atomic<int> attempts{0};
    int wake = -1; // an eventfd: the caller's changes end the worker's wait

    // The worker thread's own.
    brlapi_handle_t* handle = nullptr;
    int fd = -1;
    int width = 0;
    std::u32string shown;
    int shownCursor = LineOutput::kNoCursor;
    int windowStart = 0;
    std::chrono::steady_clock::time_point nextAttempt{};

    Worker() : wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Worker() {
        if (wake >= 0) close(wake);
    }

    void notify() {
        const std::uint64_t one = 1;
        if (write(wake, &one, sizeof one) < 0) {} // a full counter wakes the worker just as well
    }

    void run();
    void waitForWake(int ms);
    bool connect();
    void disconnect();
    bool writeWindow();
    bool readKeys();
};

void BrlapiDisplay::Worker::waitForWake(int ms) {
    pollfd p{wake, POLLIN, 0};
    if (poll(&p, 1, ms) > 0) {
        std::uint64_t count = 0;
        if (read(wake, &count, sizeof count) < 0) {}
    }
}

bool BrlapiDisplay::Worker::connect() {
    ++attempts;
    connectionBroken = false;
    handle = static_cast<brlapi_handle_t*>(std::calloc(1, brlapi_getHandleSize()));
    if (!handle) return false;
    // Without settings the library takes BRLAPI_HOST and BRLAPI_AUTH, or the local server's defaults.
    fd = brlapi__openConnection(handle, nullptr, nullptr);
    if (fd < 0) {
        std::free(handle);
        handle = nullptr;
        return false;
    }
    brlapi__setExceptionHandler(handle, onException);
    unsigned int x = 0, y = 0;
    // A terminal of our own (no path): the program is no console application, and the display's other
    // clients keep theirs.
    const bool ready = brlapi__enterTtyModeWithPath(handle, nullptr, 0, nullptr) >= 0 &&
                       brlapi__ignoreAllKeys(handle) >= 0 &&
                       brlapi__acceptKeys(handle, brlapi_rangeType_code, kPanKeys.data(),
                                          static_cast<unsigned int>(kPanKeys.size())) >= 0 &&
                       brlapi__getDisplaySize(handle, &x, &y) >= 0 && x > 0 && !connectionBroken;
    if (!ready) {
        disconnect();
        return false;
    }
    width = static_cast<int>(x);
    isConnected = true;
    return true;
}

void BrlapiDisplay::Worker::disconnect() {
    if (!handle) return;
    // Closing the connection also leaves its terminal: the server shows what it showed before.
    brlapi__closeConnection(handle);
    std::free(handle);
    handle = nullptr;
    fd = -1;
    isConnected = false;
}

bool BrlapiDisplay::Worker::writeWindow() {
    const auto length = static_cast<int>(shown.size());
    std::u32string part =
        shown.substr(static_cast<std::size_t>(std::min(windowStart, length)), static_cast<std::size_t>(width));
    part.resize(static_cast<std::size_t>(width), U' ');
    const std::string text = loc::toUtf8(part);
    brlapi_writeArguments_t args = BRLAPI_WRITEARGUMENTS_INITIALIZER;
    args.regionBegin = 1;
    args.regionSize = width;
    args.text = text.c_str();
    args.textSize = static_cast<int>(text.size());
    args.charset = "UTF-8";
    const int cell = shownCursor - windowStart;
    args.cursor = shownCursor >= 0 && cell >= 0 && cell < width ? cell + 1 : BRLAPI_CURSOR_OFF;
    return brlapi__write(handle, &args) >= 0 && !connectionBroken;
}

bool BrlapiDisplay::Worker::readKeys() {
    brlapi_keyCode_t code = 0;
    for (;;) {
        const int got = brlapi__readKey(handle, 0, &code);
        if (got < 0 || connectionBroken) return false;
        if (got == 0) return true;
        if ((code & BRLAPI_KEY_TYPE_MASK) != BRLAPI_KEY_TYPE_CMD) continue;
        const auto length = static_cast<int>(shown.size());
        int start = windowStart;
        switch (code & BRLAPI_KEY_CODE_MASK) {
        case BRLAPI_KEY_CMD_FWINLT:
            start = Window::panned(windowStart, -1, length, width);
            break;
        case BRLAPI_KEY_CMD_FWINRT:
            start = Window::panned(windowStart, 1, length, width);
            break;
        case BRLAPI_KEY_CMD_LNBEG:
            start = 0;
            break;
        case BRLAPI_KEY_CMD_LNEND:
            start = Window::startFor(length, width, std::max(length - 1, 0));
            break;
        default:
            break;
        }
        if (start == windowStart) continue;
        windowStart = start;
        if (!writeWindow()) return false;
    }
}

void BrlapiDisplay::Worker::run() {
    // A write to a connection that the server has closed fails with EPIPE here instead of ending the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        bool wanted = false;
        bool changed = false;
        {
            std::lock_guard lock(mutex);
            if (stop) break;
            wanted = active;
            changed = lineChanged;
            if (changed) {
                shown = line;
                shownCursor = cursor;
                lineChanged = false;
            }
        }
        if (!wanted) {
            disconnect();
            waitForWake(-1);
            continue;
        }
        if (!handle) {
            const auto now = std::chrono::steady_clock::now();
            if (now < nextAttempt) {
                waitForWake(static_cast<int>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(nextAttempt - now).count() + 1));
                continue;
            }
            if (!connect()) {
                nextAttempt = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRetryMs);
                continue;
            }
            changed = true;
        }
        if (changed) {
            windowStart = Window::startFor(static_cast<int>(shown.size()), width, shownCursor);
            if (!writeWindow()) {
                disconnect();
                nextAttempt = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRetryMs);
                continue;
            }
        }
        std::array<pollfd, 2> fds{{{wake, POLLIN, 0}, {fd, POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) {
            std::uint64_t count = 0;
            if (read(wake, &count, sizeof count) < 0) {}
        }
        if (fds[1].revents && !readKeys()) {
            // The server went away (or the display with it): tried again a little later, silently.
            disconnect();
            nextAttempt = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRetryMs);
        }
    }
    disconnect();
}

BrlapiDisplay::BrlapiDisplay() : worker_(std::make_shared<Worker>()) {
    std::packaged_task<void()> task([w = worker_] { w->run(); });
    finished_ = task.get_future();
    thread_ = std::thread(std::move(task));
}

BrlapiDisplay::~BrlapiDisplay() {
    {
        std::lock_guard lock(worker_->mutex);
        worker_->stop = true;
    }
    worker_->notify();
    // A connection attempt to a host that does not answer may take minutes, and the program's end must not
    // wait for it: such a worker is let go, and keeps its state alive until it ends.
    if (finished_.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready) thread_.join();
    else thread_.detach();
}

void BrlapiDisplay::show(const std::u32string& line, int cursor) {
    {
        std::lock_guard lock(worker_->mutex);
        worker_->line = line;
        worker_->cursor = cursor;
        worker_->lineChanged = true;
    }
    worker_->notify();
}

void BrlapiDisplay::setActive(bool active) {
    {
        std::lock_guard lock(worker_->mutex);
        if (worker_->active == active) return;
        worker_->active = active;
    }
    worker_->notify();
}

bool BrlapiDisplay::connected() const { return worker_->isConnected; }

int BrlapiDisplay::attempts() const { return worker_->attempts; }

} // namespace braille
