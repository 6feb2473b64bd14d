// The speech operations (engine branches are being written; the recorder seam works now).
#include "Speech.h"

#include "TTSVar.h"

namespace speech {
namespace {
SpeechHooks hooks;
SpeechRecorder* recorder = nullptr;
} // namespace

void setHooks(SpeechHooks h) { hooks = std::move(h); }
void setRecorder(SpeechRecorder* r) { recorder = r; }

void speak(const std::string& text) {
    if (recorder) recorder->onSpeak(text, true);
}

void speakasync(const std::string& text) {
    if (recorder) recorder->onSpeak(text, false);
}

void speakchar(const std::string& text) {
    if (recorder) recorder->onSpeakChar(text);
}

void stopspeech() {
    if (recorder) recorder->onStop();
}

bool iscapital(unsigned char c, int) { return c >= 'A' && c <= 'Z'; }

} // namespace speech
