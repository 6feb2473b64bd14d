// Speech state shared across the system: interface choice, readiness, the key-name table, and the voice
// engine's set-up and voice selection.
#pragma once

#include "common/key_names.h"
#include "speech/espeak_engine.h"
#include "speech/system_voice.h"
#include "speech/voice_engine.h"

#include "speech/voice_settings.h"

#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace speech {

// The key-name table read by speakchar; it lives in the common library, where the loader fills it.
using common::EchoKey;

struct SpeechHooks;   // speech.h
class SpeechRecorder; // speech.h
class ScreenReader;   // screen_reader.h

// One track bar as selectvoice found its attribute: the range, the position and the tick interval (none:
// the bar keeps its own).
struct TrackSetting {
    std::uint32_t min = 0;
    std::uint32_t max = 0;
    int position = 0;
    std::optional<int> tick;
};

// Which voice speaks and in what state it is: the voice engine with its chosen voice, the system voice, and
// what the user allows. The program owns one for its whole run (tests one per test) and puts it in use with
// setstate; the speech operations and the dialogs work on the one in use.
struct SpeechState {
    bool systemVoiceInUse = false;    // the system voice (Speech Dispatcher) speaks rather than the voice engine
    bool voiceAllowed = false;        // the user allows the voice; gates the voice engine in speak/speakasync
    bool voiceReady = false;          // an engine is ready
    bool engineSpeaking = false;      // the voice engine's audio is playing
    bool systemVoiceSpeaking = false; // the system voice is speaking
    // What speakchar says for a character: the key-name table of the interface language.
    common::KeyNameTable keyNames{};
    // Characters at which a spoken word ends: carriage return, space and comma (set up with the voice dialog).
    std::set<char> wordDelimiters;

    // The voice engine (espeak-ng, or a scripted engine in tests). The engine goes before its enumerator.
    std::unique_ptr<TtsEnum> enumerator; // null: the voice engine is not available
    std::unique_ptr<TtsEngine> engine;   // the selected engine (its attributes are its own)
    std::optional<TtsModeInfo> mode;     // the mode last chosen in the voice list
    std::uint32_t sinkKey = 0;
    // The engine's attributes as selectvoice found them: the value and its range.
    std::uint32_t speed = 0, minSpeed = 0, maxSpeed = 0;
    std::uint16_t pitch = 0, minPitch = 0, maxPitch = 0;
    std::uint32_t volume = 0, minVolume = 0, maxVolume = 0;

    // The system voice (Speech Dispatcher, or a recording double in tests); null until connected.
    std::unique_ptr<SystemVoice> systemVoice;

    // The program around the speech layer: its hooks (speech.h), the recorder that tests listen with, and the
    // count of speech operations.
    std::shared_ptr<SpeechHooks> hooks;
    SpeechRecorder* recorder = nullptr;
    // The screen reader that the speech decisions ask (setScreenReader); null for none.
    const ScreenReader* screenReader = nullptr;
    std::uint64_t generation = 0;
    // Where the engine's audio plays, how the system voice is made, and who hears that it was lost.
    PcmStreamFactory speechAudio;
    std::function<std::unique_ptr<SystemVoice>(std::string& error)> systemVoiceFactory = connectSpeechDispatcher;
    std::function<void(const std::string& message)> systemVoiceLost;

    // What the last selectvoice found of each attribute (indexed by Track); none where the engine has none.
    std::array<std::optional<TrackSetting>, 3> tracks;

    // The text a running program waits on (speakthen): who hears that it has been said, and the timer that
    // looks for its end.
    std::function<void()> whenSaid;
    std::unique_ptr<QTimer> saidTimer;
};

// Puts a state in use and returns the one that was (null for none); state() throws when none is in use.
SpeechState* setstate(SpeechState* s);
SpeechState& state();
// Whether a state is in use (the shutdown at the application's end may come after its owner has gone).
bool hasstate();

// The one notification sink: AudioStart sets engineSpeaking, AudioStop clears it.
TtsNotifySink& notifysink();

// Forgets every engine object, then creates the espeak-ng enumerator; a failure leaves enumerator null and
// is not reported. Call once at start-up, before the settings are read.
void speechinit();
// As speechinit, with the enumerator made by the given function (tests pass a ScriptedEnum).
void speechinit(const std::function<std::unique_ptr<TtsEnum>()>& createEnumerator);
// True exactly when the voice engine started and lists at least one voice.
bool olderInterfaceAvailable();
// Where the engine's speech audio plays: asked once per selectvoice. Set it when the sound device exists.
void setSpeechAudio(PcmStreamFactory makeStream);

// The attributes whose ranges selectvoice finds.
enum class Track { speed, pitch, volume };

// Selects mode as the engine, probes its speed, pitch and volume (kept in the state's tracks, where the voice
// dialog reads them for its track bars) and registers the sink. Does nothing without enumerator or mode; a failed
// engine call raises SpeechError.
void selectvoice();

// The check mark of the system-voice menu item: systemVoiceInUse and voiceReady take it. Switching on connects to
// Speech Dispatcher once; when it cannot be reached the answer is the message to show (empty: fine), and
// the speech operations then stay silent with the system voice instead of waiting.
std::string setSystemVoiceInUse(bool checked);
// Makes the system voice with the given function instead of Speech Dispatcher (tests).
void setSystemVoiceFactory(std::function<std::unique_ptr<SystemVoice>(std::string& error)> factory);

// The system voice failed (its daemon went away): connects it afresh. False, with the reason, when it
// cannot be reached.
bool reconnectSystemVoice(std::string& error);
// The system voice is gone for good: speech goes on with the chosen voice (systemVoiceInUse cleared, voiceReady
// as the voice engine allows), and the hook below hears of it once, with the message to show.
void fallBackFromSystemVoice(const std::string& reason);
// Told when speech has fallen back from the system voice (default: a line on standard error). The
// program shows the message and prepares the chosen voice.
void setSystemVoiceLostHook(std::function<void(const std::string& message)> hook);

// Releases both engines (the voice engine's audio stream first). Call before the sound device is freed.
void speechshutdown();

} // namespace speech
