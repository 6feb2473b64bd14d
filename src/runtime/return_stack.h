// The return stack of a translated program: GOSUB pushes a return id, RETURN pops it.
#pragma once

#include <cstdint>

namespace vkl {

struct ReturnStackNode {
    std::int32_t value;
    ReturnStackNode* next;
};

struct ReturnStack {
    ReturnStackNode* head = nullptr;
    ReturnStack() = default;
    ReturnStack(const ReturnStack&) = delete;
    ReturnStack& operator=(const ReturnStack&) = delete;
    ~ReturnStack();
};

// An id that no GOSUB pushes: popping an empty stack yields it, so the dispatcher ends the run.
constexpr std::int32_t kNoReturnId = -1;

void stackclear(ReturnStack& stack);
void stackpush(std::int32_t value, ReturnStack& stack);
void stackpop(std::int32_t& value, ReturnStack& stack);

// The counted loop's test after each pass: adds the step and tells whether the body runs again.
inline bool fornext(double& v, double step, double limit) {
    v += step;
    return step > 0 ? v <= limit : v >= limit;
}

} // namespace vkl
