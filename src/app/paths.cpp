// The two layouts (portable, installed) and the look-ups of data files and the memory image.
#include "app/paths.h"

#include "app/whole_file.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#ifndef VOKALA_DATA_FROM_BIN
#define VOKALA_DATA_FROM_BIN "../share/vokala"
#endif

namespace paths {

namespace fs = std::filesystem;

namespace {

std::optional<Layout> chosen;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

fs::path realexecutable(const std::string& path) {
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    return error ? fs::absolute(path, error) : real;
}

std::string clean(const fs::path& p) {
    std::string s = p.lexically_normal().string();
    if (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The settings file beside the executable, every other file in the working folder.
Layout portablelayout(const fs::path& exe) {
    // The last extension only: "game.exe" and "vokala" both become "<name>.ini" in the same folder.
    std::string name = exe.filename().string();
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    Layout l;
    l.portable = true;
    l.inifile = clean(exe.parent_path() / (name + ".ini"));
    l.shared = clean(exe.parent_path());
    return l;
}

// An XDG base folder: the variable when it holds an absolute path, else the default below the home folder.
std::string xdgfolder(const std::string& variable, const std::string& home, const char* fallback) {
    if (!variable.empty() && fs::path(variable).is_absolute()) return clean(variable);
    return clean(fs::path(home) / fallback);
}

} // namespace

std::string executablepath() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

Surroundings fromProcess() {
    std::string home = environment("HOME");
    if (home.empty()) home.assign(1, '/');
    return {executablepath(), home, environment("XDG_CONFIG_HOME"), environment("XDG_DATA_HOME")};
}

Layout layoutfor(const Surroundings& s) {
    const fs::path exe = realexecutable(s.executable);
    const fs::path folder = exe.parent_path();
    if (app::isfile((folder / "sounds.dat").string())) return portablelayout(exe);
    Layout l;
    l.portable = false;
    l.inifile = xdgfolder(s.configHome, s.home, ".config") + "/vokala/vokala.ini";
    l.userdata = xdgfolder(s.dataHome, s.home, ".local/share") + "/vokala";
    l.shared = clean(folder / VOKALA_DATA_FROM_BIN);
    return l;
}

const Layout& current() {
    // Not chosen by the entry (tests): every file where the ready folder would have it.
    if (!chosen) chosen = portablelayout(realexecutable(executablepath()));
    return *chosen;
}

void use(const Layout& layout) { chosen = layout; }

Lookup finddata(const std::string& name) {
    Lookup r;
    r.looked.push_back(app::absolutepath(name));
    if (app::isfile(name)) {
        r.path = name;
        return r;
    }
    const Layout& l = current();
    if (l.shared.empty()) return r;
    const std::string installed = l.shared + "/" + name;
    r.looked.push_back(installed);
    if (app::isfile(installed)) r.path = installed;
    return r;
}

std::string userfile(const std::string& name) {
    const Layout& l = current();
    if (l.portable || app::isfile(name)) return name;
    return l.userdata + "/" + name;
}

std::string notfound(const Lookup& lookup, const std::string& name) {
    if (lookup.looked.size() <= 1 || current().portable) return name;
    std::string out = name + ": ";
    for (std::size_t i = 0; i < lookup.looked.size(); ++i) {
        if (i > 0) out += ", ";
        out += lookup.looked[i];
    }
    return out;
}

bool makefolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    return !error;
}

} // namespace paths
