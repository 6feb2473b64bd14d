// Finding and loading the desktop library: beside the executable (the ready folder), or in the installed
// library folder.
#include "app/desktop_library.h"

#include "app/paths.h"
#include "app/whole_file.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

#ifndef VOKALA_LIBRARY_FROM_BIN
#define VOKALA_LIBRARY_FROM_BIN "../libexec/vokala"
#endif

namespace app {

namespace {

constexpr char kLibraryName[] = "vokala-desktop.so";

std::string libraryfile() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::canonical(paths::executablepath(), error);
    const std::filesystem::path folder = exe.parent_path();
    const std::filesystem::path beside = folder / kLibraryName;
    if (isfile(beside.string())) return beside.string();
    return (folder / VOKALA_LIBRARY_FROM_BIN / kLibraryName).lexically_normal().string();
}

} // namespace

const DesktopLibrary& desktoplibrary() {
    static const DesktopLibrary* library = [] {
        const std::string file = libraryfile();
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
        const char* problem = nullptr;
        if (handle) {
            using Entry = const DesktopLibrary* (*)();
            if (auto entry = reinterpret_cast<Entry>(dlsym(handle, "vokala_desktop_library"))) return entry();
        }
        problem = dlerror();
        std::fprintf(stderr, "vokala: cannot load %s: %s\n", file.c_str(), problem ? problem : "no entry point");
        std::exit(1);
    }();
    return *library;
}

} // namespace app
