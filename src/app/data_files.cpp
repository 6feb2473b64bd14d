// The memory image: in the working folder, or, installed, in the user's data folder
// unless the working folder holds it.
#include "app/data_files.h"

#include "app/paths.h"
#include "app/whole_file.h"

#include "runtime/commands.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace datafiles {

namespace {

constexpr char kRamFile[] = "ram.dat";

std::string failure(const std::string& what, const std::string& file, const std::string& reason) {
    return what + " " + app::absolutepath(file) + ": " + reason;
}

} // namespace

std::string loadram(vkl::Runtime& s) {
    s.ram.fill(0);
    s.imageUnreadable = false;
    s.imageFile = paths::userfile(kRamFile);
    if (!app::isfile(s.imageFile)) return {};
    const int fd = ::open(s.imageFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        s.imageUnreadable = true;
        return failure("Cannot read the memory image", s.imageFile, std::strerror(errno));
    }
    std::size_t have = 0;
    while (have < s.ram.size()) {
        const ssize_t n = ::read(fd, s.ram.data() + have, s.ram.size() - have);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            s.ram.fill(0);
            s.imageUnreadable = true;
            return failure("Cannot read the memory image", s.imageFile, std::strerror(error));
        }
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return {};
}

std::string saveram(const vkl::Runtime& s) {
    if (s.imageUnreadable) return {}; // the failed load has been reported; the file stays as it is
    const std::string file = s.imageFile.empty() ? paths::userfile(kRamFile) : s.imageFile;
    // The user's data folder may not exist yet; when it cannot be made, opening says why.
    paths::makefolder(std::filesystem::path(app::absolutepath(file)).parent_path().string());
    const std::string reason =
        app::replacefile(file, std::string(reinterpret_cast<const char*>(s.ram.data()), s.ram.size()));
    return reason.empty() ? std::string() : failure("Cannot write the memory image", file, reason);
}

} // namespace datafiles
