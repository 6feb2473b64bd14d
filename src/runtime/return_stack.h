// The return stack of a translated program: GOSUB pushes a return id, RETURN pops it.
#pragma once

#include <cstdint>

namespace vkl {

struct tstacknode {
    std::int32_t value;
    tstacknode* next;
};

struct tlinestack {
    tstacknode* head = nullptr;
    tlinestack() = default;
    tlinestack(const tlinestack&) = delete;
    tlinestack& operator=(const tlinestack&) = delete;
    ~tlinestack();
};

// An id that no GOSUB pushes: popping an empty stack yields it, so the dispatcher ends the run.
constexpr std::int32_t kNoReturnId = -1;

void stackclear(tlinestack& stack);
void stackpush(std::int32_t value, tlinestack& stack);
void stackpop(std::int32_t& value, tlinestack& stack);

// The counted loop's test after each pass: adds the step and tells whether the body runs again.
inline bool fornext(double& v, double step, double limit) {
    v += step;
    return step > 0 ? v <= limit : v >= limit;
}

} // namespace vkl
