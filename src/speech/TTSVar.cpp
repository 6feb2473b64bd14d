// Speech state shared across the system.
#include "TTSVar.h"

namespace speech {

bool usesapi5 = false;
bool voiceallowed = false;
bool voiceready = false;
bool sapi4speaking = false;
bool sapi5speaking = false;
std::array<echokeytype, 256> echokeys{};
std::set<char> worddelimiters;

} // namespace speech
