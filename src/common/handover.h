// Work handed to another thread through a queue that ThreadSanitizer cannot see into: Qt's posted events
// wait on a lock of Qt's own, in a library built without it. Wrapped, the work tells it that everything the
// handing thread did before handing it over happens before the work runs, and that the run happens before the
// work is destroyed, on whichever thread Qt lets go of it. Elsewhere the wrapper costs nothing.
#pragma once

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define VOKALA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VOKALA_THREAD_SANITIZER 1
#endif
#endif

#ifdef VOKALA_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace common {

template <class Work> class Handover {
public:
    explicit Handover(Work work) : work_(std::move(work)) { handed(); }
    Handover(const Handover& other) : work_(other.work_) { handed(); }
    Handover(Handover&& other) noexcept : work_(std::move(other.work_)) { handed(); }
    Handover& operator=(const Handover&) = delete;
    Handover& operator=(Handover&&) = delete;
    ~Handover() { taken(); }

    void operator()() {
        taken();
        work_();
        handed();
    }

private:
#ifdef VOKALA_THREAD_SANITIZER
    void handed() { __tsan_release(this); }
    void taken() { __tsan_acquire(this); }
#else
    void handed() {}
    void taken() {}
#endif
    Work work_;
};

// QMetaObject::invokeMethod(receiver, common::handover(work), Qt::QueuedConnection) for work that another
// thread runs.
template <class Work> Handover<Work> handover(Work work) { return Handover<Work>(std::move(work)); }

} // namespace common
