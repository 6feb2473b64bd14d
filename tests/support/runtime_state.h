// A test's own runtime state (screen, keys, memory image, sound settings), in use while it lives.
#pragma once

#include "runtime/commands.h"
#include "support/use_state.h"

namespace testing_support {

using UseRuntimeState = UseState<vkl::RuntimeState, vkl::setstate>;

} // namespace testing_support
