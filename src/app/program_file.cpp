// The interpreter itself reads no file: the program's bytes are read here and handed to it.
#include "app/program_file.h"

#include "app/settings.h"
#include "basic/interpreter.h"
#include "localization/cp1250.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

// Reads all of fd; false with errno set when a read fails (a folder fails here, with EISDIR).
bool readall(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// A script's interpreter line means nothing to the language; the line feed stays, so that the rows of
// messages still match the file's.
void dropinterpreterline(std::string& bytes) {
    if (bytes.compare(0, 2, "#!") != 0) return;
    const std::size_t end = bytes.find('\n');
    bytes.erase(0, end == std::string::npos ? bytes.size() : end);
}

} // namespace

ProgramText readprogram(const std::string& path) {
    ProgramText text;
    std::string bytes;
    if (path == "-") {
        if (!readall(STDIN_FILENO, bytes)) {
            text.reason = std::strerror(errno);
            return text;
        }
    } else {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || !readall(fd, bytes)) {
            text.reason = std::strerror(errno);
            if (fd >= 0) ::close(fd);
            return text;
        }
        ::close(fd);
    }
    dropinterpreterline(bytes);
    text.bytes = std::move(bytes);
    return text;
}

std::optional<std::string> readprogramfile(const std::string& path) { return readprogram(path).bytes; }

std::string programname(const std::string& path) { return path == "-" ? std::string("<stdin>") : path; }

void reportunreadable(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "vokala: %s: %s\n", programname(path).c_str(), reason.c_str());
}

int checkprogram(const std::string& path) {
    settings::loadlanguage();
    const ProgramText text = readprogram(path);
    if (!text.bytes) {
        reportunreadable(path, text.reason);
        return 2;
    }
    const std::vector<std::string> errors = basic::check(*text.bytes);
    for (const std::string& e : errors) std::printf("%s\n", loc::fromCp1250(e).c_str());
    return errors.empty() ? 0 : 1;
}

} // namespace app
