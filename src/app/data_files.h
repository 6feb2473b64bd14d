// The memory image "ram.dat", where paths::userfile puts them.
#pragma once

#include <string>

namespace vkl {
class Runtime;
}

namespace datafiles {

// Zeroes the runtime's ram, then fills it from the first bytes of "ram.dat" (at most 65,536; the rest stays zero).
// No file is no error. Returns an empty text on success, else a message naming the file and the reason;
// ram then holds zeros only.
std::string loadram(vkl::Runtime& runtime);

// Writes exactly the 65,536 bytes of the runtime's ram to "ram.dat", replacing it atomically. Returns an empty text
// on success, else a message naming the file and the reason; the old file is then untouched. After a
// loadram that could not read an existing "ram.dat" it writes nothing, so that file is kept as it is.
std::string saveram(const vkl::Runtime& runtime);

} // namespace datafiles
