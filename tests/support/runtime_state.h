// A fresh runtime state, in use for as long as the object lives; the one in use before comes back after.
#pragma once

#include "runtime/commands.h"

namespace testing_support {

class UseRuntimeState {
public:
    UseRuntimeState() : previous_(vkl::setstate(&state)) {}
    ~UseRuntimeState() { vkl::setstate(previous_); }
    UseRuntimeState(const UseRuntimeState&) = delete;
    UseRuntimeState& operator=(const UseRuntimeState&) = delete;

    vkl::RuntimeState state;

private:
    vkl::RuntimeState* previous_;
};

} // namespace testing_support
