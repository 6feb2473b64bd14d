// The memory image "ram.dat" and the optional data file "data.dta", where paths::userfile puts them.
#pragma once

#include <QString>

namespace datafiles {

// Zeroes vkl::state().ram, then fills it from the first bytes of "ram.dat" (at most 65,536; the rest stays zero).
// No file is no error. Returns an empty text on success, else a message naming the file and the reason;
// ram then holds zeros only.
QString loadram();

// Writes exactly the 65,536 bytes of vkl::state().ram to "ram.dat", replacing it atomically. Returns an empty text
// on success, else a message naming the file and the reason; the old file is then untouched. After a
// loadram that could not read an existing "ram.dat" it writes nothing, so that file is kept as it is.
QString saveram();

// When "data.dta" exists, opens it for reading for a run and returns true; throws std::runtime_error with
// a message naming the file when it exists but cannot be opened.
bool opendatafile();
// Closes the data file of the run; closing one that is not open is no error.
void closedatafile();
bool datafileopen();

} // namespace datafiles
