// The voice settings as one value, as the settings file keeps them.
#pragma once

#include <string>

namespace speech {

// The voice's name as the list shows it (UTF-8, empty for none) and the pitch, speed and volume positions.
// The settings file keeps them; the voice dialog takes and gives them.
struct VoiceSettings {
    std::string person;
    int pitch = 0;
    int speed = 0;
    int volume = 255;
};

} // namespace speech
