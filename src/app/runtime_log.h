// The runtime's SOUND statements in the sound log, beside the waves the device plays.
#pragma once

#include "runtime/observer.h"

namespace app {

// Writes "sound" lines to VOKALA_SOUND_LOG: each SOUND statement with the values the program passed,
// also those that stayed silent, so a bug report shows what was asked for and not only what sounded.
class RuntimeLog : public vkl::RuntimeObserver {
public:
    void onSound(const std::vector<double>& tones, double duration, double wave) override;
};

} // namespace app
