// Where the program's files are: the ready folder beside the executable, or the user's and the installed folders.
#pragma once

#include <QString>
#include <QStringList>

namespace paths {

// What the places depend on, apart from the working folder (which is looked at when a file is needed).
struct Surroundings {
    QString executable; // the executable's path; symbolic links are resolved when the layout is made
    QString home;       // $HOME
    QString configHome; // $XDG_CONFIG_HOME as set: empty or relative means unset
    QString dataHome;   // $XDG_DATA_HOME, likewise
};

// The running program's surroundings.
Surroundings fromProcess();

struct Layout {
    // Portable: the settings file and the data files beside the executable, every other file in the
    // working folder.
    bool portable = true;
    QString inifile;
    // Installed only: the user's folder for ram.dat and data.dta.
    QString userdata;
    // The data files shipped with the program: the installed data folder, or the ready folder itself.
    QString shared;
};

// Portable when the wave bank stands beside the executable (the ready folder); otherwise installed, whatever
// the permissions, since root may write anywhere.
Layout layoutfor(const Surroundings& s);

// The layout in use. Until use() is called, the portable layout of the running executable, which is what
// tests get; the entry chooses the real one before anything reads a file.
const Layout& current();
void use(const Layout& layout);

struct Lookup {
    QString path;       // empty when not found; a bare name when found in the working folder
    QStringList looked; // every place looked at, in order, as absolute paths
};

// A data file shipped with the program (wave bank, Braille table, key names): the working folder first, then
// the installed data folder or, portable, the folder of the executable, whatever the working folder is.
Lookup finddata(const QString& name);

// ram.dat or data.dta: the working folder's file when the program is portable or the working folder holds one,
// else the one in the user's data folder (which may not exist yet).
QString userfile(const QString& name);

// For a file that was not found: its name alone in the ready folder (whose message stays as it always was),
// else its name and every place looked at.
QString notfound(const Lookup& lookup, const QString& name);

} // namespace paths
