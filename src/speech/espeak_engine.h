// The voice-engine layer on espeak-ng: its voices as modes, its speech as PCM played through our sound device.
#pragma once

#include "speech/voice_engine.h"

#include <functional>
#include <memory>
#include <string>

namespace snd {
class PcmStream;
}

namespace speech {

using PcmStreamFactory = std::function<std::unique_ptr<snd::PcmStream>()>;

// espeak-ng's ranges as the engine layer reports them (speed in words per minute).
constexpr std::uint32_t kEspeakMinSpeed = 80, kEspeakMaxSpeed = 450;
constexpr std::uint16_t kEspeakMaxPitch = 99;
constexpr int kEspeakMaxVolume = 200;

// The enumerator over the installed espeak-ng voices (no variants), the Czech voice first, then the rest
// in espeak-ng's order. Null, with the reason in error, when espeak-ng does not start or lists no voice.
// Select asks makeStream for the stream that the engine's audio plays through.
std::unique_ptr<TtsEnum> createEspeakEnum(PcmStreamFactory makeStream, std::string& error);

// The volume of the engine layer (left channel low 16 bits, right high) from espeak-ng's 0..200, and back.
std::uint32_t espeakVolumeToChannels(int volume);
int channelsToEspeakVolume(std::uint32_t channels);

// Applies control tags \Pit=n\, \Spd=n\ and \Vol=n\ (n decimal; Vol in 0..65535 of one channel) to the
// three values; unknown tags are ignored. False when the text is not a sequence of tags.
bool parseControlTags(const std::string& tags, int& speed, int& pitch, int& volume);

} // namespace speech
