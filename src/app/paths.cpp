// The two layouts (portable, installed) and the look-ups of data files, the memory image and the data file.
#include "app/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>

#ifndef VOKALA_DATA_FROM_BIN
#define VOKALA_DATA_FROM_BIN "../share/vokala"
#endif

namespace paths {

namespace {

std::optional<Layout> chosen;

// A folder of that name is not the file.
bool isfile(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

// An XDG base folder: the variable when it holds an absolute path, else the default below the home folder.
QString xdgfolder(const QString& variable, const QString& home, const char* fallback) {
    if (!variable.isEmpty() && QDir::isAbsolutePath(variable)) return QDir::cleanPath(variable);
    return QDir::cleanPath(home + "/" + fallback);
}

QFileInfo realexecutable(const QString& path) {
    const QFileInfo exe(path);
    const QString real = exe.canonicalFilePath();
    return real.isEmpty() ? exe : QFileInfo(real);
}

// The settings file beside the executable, every other file in the working folder.
Layout portablelayout(const QFileInfo& exe) {
    // The last extension only: "game.exe" and "vokala" both become "<name>.ini" in the same folder.
    QString name = exe.fileName();
    if (const qsizetype dot = name.lastIndexOf('.'); dot > 0) name.truncate(dot);
    Layout l;
    l.portable = true;
    l.inifile = exe.absolutePath() + "/" + name + ".ini";
    l.shared = exe.absolutePath();
    return l;
}

} // namespace

Surroundings fromProcess() {
    return {QCoreApplication::applicationFilePath(), QDir::homePath(), qEnvironmentVariable("XDG_CONFIG_HOME"),
            qEnvironmentVariable("XDG_DATA_HOME")};
}

Layout layoutfor(const Surroundings& s) {
    const QFileInfo exe = realexecutable(s.executable);
    const QString folder = exe.absolutePath();
    if (isfile(folder + "/sounds.dat")) return portablelayout(exe);
    Layout l;
    l.portable = false;
    l.inifile = xdgfolder(s.configHome, s.home, ".config") + "/vokala/vokala.ini";
    l.userdata = xdgfolder(s.dataHome, s.home, ".local/share") + "/vokala";
    l.shared = QDir::cleanPath(folder + "/" + VOKALA_DATA_FROM_BIN);
    return l;
}

const Layout& current() {
    // Not chosen by the entry (tests): every file where the ready folder would have it.
    if (!chosen) chosen = portablelayout(realexecutable(QCoreApplication::applicationFilePath()));
    return *chosen;
}

void use(const Layout& layout) { chosen = layout; }

Lookup finddata(const QString& name) {
    Lookup r;
    r.looked << QDir::current().absoluteFilePath(name);
    if (isfile(name)) {
        r.path = name;
        return r;
    }
    const Layout& l = current();
    if (l.shared.isEmpty()) return r;
    const QString installed = l.shared + "/" + name;
    r.looked << installed;
    if (isfile(installed)) r.path = installed;
    return r;
}

QString userfile(const QString& name) {
    const Layout& l = current();
    if (l.portable || isfile(name)) return name;
    return l.userdata + "/" + name;
}

QString notfound(const Lookup& lookup, const QString& name) {
    if (lookup.looked.size() <= 1 || current().portable) return name;
    return name + ": " + lookup.looked.join(", ");
}

} // namespace paths
