// The key-name table's storage, shared by the key-name loader and speech.
#include "common/key_names.h"

namespace common {

std::array<EchoKey, 256> echokeys{};

} // namespace common
