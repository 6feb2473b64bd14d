// The key-name table's storage, shared by the key-name loader and speech.
#include "common/keynames.h"

namespace common {

std::array<echokeytype, 256> echokeys{};

} // namespace common
