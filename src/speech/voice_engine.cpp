// Result codes of the voice-engine layer and the error that carries a failed one.
#include "speech/voice_engine.h"

#include <cstdio>

namespace speech {

SpeechError::SpeechError(HResult code, const std::string& what) : std::runtime_error(what), code_(code) {}

std::string resultText(HResult code) {
    switch (code) {
    case S_OK:
        return "The operation completed successfully.";
    case E_NOTIMPL:
        return "Not implemented.";
    case E_FAIL:
        return "Unspecified error.";
    case E_INVALIDARG:
        return "The parameter is incorrect.";
    default: {
        char buf[48];
        std::snprintf(buf, sizeof buf, "Error 0x%08X.", static_cast<unsigned>(code));
        return buf;
    }
    }
}

void check(HResult result, const char* call) {
    if (result != S_OK) throw SpeechError(result, std::string(call) + ": " + resultText(result));
}

} // namespace speech
