// Finding and loading the desktop library: beside the executable (the ready folder), or in the installed
// library folder.
#include "app/desktop_library.h"

#include "app/paths.h"
#include "app/whole_file.h"

#include <dlfcn.h>
#include <filesystem>

#ifndef VOKALA_LIBRARY_FROM_BIN
// Taken relative to the executable's folder; a build that defines its own value keeps it.
#define VOKALA_LIBRARY_FROM_BIN "../libexec/vokala"
#endif

namespace app {

namespace {

constexpr char kLibraryName[] = "vokala-desktop.so";

// Symbolic links are resolved first, so an executable started through a link looks beside the real
// file.
std::string libraryfile() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::canonical(paths::executablepath(), error);
    const std::filesystem::path folder = exe.parent_path();
    const std::filesystem::path beside = folder / kLibraryName;
    if (isfile(beside.string())) return beside.string();
    return (folder / VOKALA_LIBRARY_FROM_BIN / kLibraryName).lexically_normal().string();
}

} // namespace

const DesktopLibrary* desktoplibrary(std::string& problem) {
    static std::string failure;
    // Initialised once per process: later calls repeat the first outcome, failure text included,
    // without loading again.
    static const DesktopLibrary* library = []() -> const DesktopLibrary* {
        const std::string file = libraryfile();
        // RTLD_NOW resolves function symbols here, so a missing one fails at load and not in
        // mid-run. The handle stays open because the returned functions live in the library.
        if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
            using Entry = const DesktopLibrary* (*)();
            if (auto entry = reinterpret_cast<Entry>(dlsym(handle, "vokala_desktop_library"))) return entry();
        }
        const char* reason = dlerror();
        // The loader's reason names the file.
        failure = std::string("vokala: ") + (reason ? reason : (file + ": no entry point").c_str());
        return nullptr;
    }();
    // Empty after a successful load.
    problem = failure;
    return library;
}

} // namespace app
