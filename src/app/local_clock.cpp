// The clocks the hosts read.
#include "app/local_clock.h"

#include <chrono>

namespace app {

std::tm localtimenow() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    // Fills the caller's own struct, so threads share no static buffer.
    localtime_r(&now, &t);
    return t;
}

std::uint32_t clockseednow() {
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    // Keeps the low 32 bits, the fastest-changing ones.
    return static_cast<std::uint32_t>(ticks);
}

} // namespace app
