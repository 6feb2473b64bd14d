// Where the program's files are: the ready folder beside the executable, or the user's and the installed folders.
#pragma once

#include <string>
#include <vector>

namespace paths {

// What the places depend on, apart from the working folder (which is looked at when a file is needed).
struct Surroundings {
    std::string executable; // the executable's path; symbolic links are resolved when the layout is made
    std::string home;       // $HOME
    std::string configHome; // $XDG_CONFIG_HOME as set: empty or relative means unset
    std::string dataHome;   // $XDG_DATA_HOME, likewise
};

// The running program's surroundings.
Surroundings fromProcess();

// The running executable's real path.
std::string executablepath();

struct Layout {
    // Portable: the settings file and the data files beside the executable, every other file in the
    // working folder.
    bool portable = true;
    std::string inifile;
    // Installed only: the user's folder for ram.dat.
    std::string userdata;
    // The data files shipped with the program: the installed data folder, or the ready folder itself.
    std::string shared;
};

// Portable when the wave bank stands beside the executable (the ready folder); otherwise installed, whatever
// the permissions, since root may write anywhere.
Layout layoutfor(const Surroundings& s);

// The layout in use. Until use() is called, the portable layout of the running executable, which is what
// tests get; the entry chooses the real one before anything reads a file.
const Layout& current();
void use(const Layout& layout);

struct Lookup {
    std::string path;                // empty when not found; a bare name when found in the working folder
    std::vector<std::string> looked; // every place looked at, in order, as absolute paths
};

// A data file shipped with the program (wave bank, Braille table, key names): the working folder first, then
// the installed data folder or, portable, the folder of the executable, whatever the working folder is.
Lookup finddata(const std::string& name);

// ram.dat: the working folder's file when the program is portable or the working folder holds one, else the
// one in the user's data folder (which may not exist yet).
std::string userfile(const std::string& name);

// For a file that was not found: its name alone in the ready folder (whose message stays as it always was),
// else its name and every place looked at.
std::string notfound(const Lookup& lookup, const std::string& name);

// Makes the folder and its parents; false when that fails.
bool makefolder(const std::string& folder);

} // namespace paths
