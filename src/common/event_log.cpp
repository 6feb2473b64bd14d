// Event logs: lines appended and flushed at once, so a log survives a crash up to its last event.
#include "common/event_log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace obs {
namespace {

const auto kStart = std::chrono::steady_clock::now();

struct Logs {
    std::mutex mutex;
    std::map<std::string, std::FILE*> files;
};

Logs& logs() {
    static Logs l;
    return l;
}

} // namespace

void logEvent(const char* envVar, std::string_view event, std::string_view details) {
    const char* path = std::getenv(envVar);
    if (!path || !*path) return;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kStart);
    Logs& l = logs();
    std::lock_guard lock(l.mutex);
    std::FILE*& f = l.files[path];
    if (!f) f = std::fopen(path, "a");
    if (!f) return;
    std::fprintf(f, "%lld\t%.*s\t%.*s\n", static_cast<long long>(ms.count()), static_cast<int>(event.size()),
                 event.data(), static_cast<int>(details.size()), details.data());
    std::fflush(f);
}

} // namespace obs
