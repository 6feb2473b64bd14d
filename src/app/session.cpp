#include "app/session.h"

namespace app {

SessionState::SessionState() : previousRuntime_(vkl::setstate(&runtime)), previousInput_(input::setstate(&input)) {}

SessionState::~SessionState() {
    vkl::setstate(previousRuntime_);
    input::setstate(previousInput_);
}

} // namespace app
