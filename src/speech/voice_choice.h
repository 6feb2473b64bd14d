// The chosen voice without the voice dialog: finding a voice by its name, the default voice, and the saved
// pitch, speed and volume given to the engine.
#pragma once

#include "speech/speech_state.h"

#include <optional>
#include <string>

namespace speech {

// The voice engine's mode whose name, as the voice list shows it (UTF-8), matches; letter case ignored.
std::optional<TtsModeInfo> findvoice(const std::string& person);
// The voice the list picks by itself: "Jakub", else the first one the engine lists.
std::optional<TtsModeInfo> defaultvoice();

// Gives the selected engine one attribute at a track bar's position (the volume bar shows the high byte),
// silencing what it says first. Does nothing without an engine.
void setattribute(Track track, int position);

// Selects the named voice and gives it the pitch, speed and volume in this order, each kept within the
// range the engine reported, as the dialog's track bars keep them. False, with nothing changed, when the
// engine lists no such voice.
bool applyvoice(const VoiceSettings& settings);

} // namespace speech
