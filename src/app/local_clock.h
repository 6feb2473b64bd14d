// The time of day and a seed, as every host gives them to the runtime.
#pragma once

#include <cstdint>
#include <ctime>

namespace app {

// The local time and a seed from a high-resolution counter.
std::tm localtimenow();
std::uint32_t clockseednow();

} // namespace app
