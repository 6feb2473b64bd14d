// A voice as the voice list shows it: the language it speaks named in the interface language.
#pragma once

#include <QString>

namespace speech {
struct TtsModeInfo;
} // namespace speech

// The engine's name of a voice whose name is its language ("Czech", "English (Great Britain)"), with that
// language named in the interface language instead ("Čeština", "Angličtina (Great Britain)"). A voice
// named otherwise (a person's name) or without a language keeps the engine's name.
QString voicecaption(const speech::TtsModeInfo& mode);
