// The optional event logs for sighted helpers, bug reports and end-to-end tests.
#pragma once

#include <string_view>

namespace obs {

// Appends "milliseconds since start<TAB>event<TAB>details" to the file named by the environment variable
// (VOKALA_SPEECH_LOG, VOKALA_SOUND_LOG), UTF-8, one line per event. Does nothing when it is unset.
void logEvent(const char* envVar, std::string_view event, std::string_view details);

inline void soundLog(std::string_view event, std::string_view details) { logEvent("VOKALA_SOUND_LOG", event, details); }
inline void speechLog(std::string_view event, std::string_view details) {
    logEvent("VOKALA_SPEECH_LOG", event, details);
}

} // namespace obs
