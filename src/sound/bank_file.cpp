// The sounds.dat wave bank file: a magic, a count, then each wave's name, format and PCM bytes.
#include "sound/bank_file.h"

#include "sound/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snd {
namespace {

// Converts between a list of waves and the bank's byte layout, and loads or saves that layout as a
// file. Reading checks the header and the wave count, then takes one record at a time through a
// bounds-aware cursor; each record must pass the same name and shape checks that encoding applies.
// Both directions refuse names that differ only in case. Problems are thrown as BankError, and the
// functions that take a path put it in front of the message.
constexpr char kMagic[8] = {'V', 'K', 'L', 'W', 'A', 'V', 'E', 'S'};
constexpr std::uint16_t kVersion = 1;
// 8 bytes of magic, 2 of version, 2 reserved and 4 of wave count.
constexpr std::size_t kHeaderBytes = 16;
// name length byte + one name byte + rate + channels + bits + data length
constexpr std::size_t kMinWaveBytes = 1 + 1 + 4 + 1 + 1 + 4;

// Folds ASCII letters only, whatever the locale. Used for comparing names; the stored name keeps
// its case.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A cursor over bytes that it borrows, so the buffer must outlive it. The reading methods do not
// check bounds: a caller must ask has() for the full length first. Numbers are little-endian.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t left() const { return size_ - pos_; }
    // Comparing with what is left, instead of adding n to the position, cannot overflow however
    // large n is.
    bool has(std::size_t n) const { return n <= left(); }
    std::uint8_t u8() { return data_[pos_++]; }
    std::uint16_t u16() {
        std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        // Starts at the highest byte: 01 02 00 00 becomes 0x0201, which is 513.
        for (int i = 3; i >= 0; --i) v = v << 8 | data_[pos_ + static_cast<std::size_t>(i)];
        pos_ += 4;
        return v;
    }
    const std::uint8_t* take(std::size_t n) {
        const std::uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Makes raw name bytes fit for an error message: a byte outside printable ASCII is shown in hex,
// so a line feed becomes \x0A. At most 64 bytes of the name are shown.
std::string printable(const std::uint8_t* p, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n && i < kBankMaxNameLength; ++i) {
        if (p[i] >= 0x20 && p[i] < 0x7F) {
            s += static_cast<char>(p[i]);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", p[i]);
            s += hex;
        }
    }
    return s;
}

// Reads one wave record; `index` counts from 1 for the messages.
WaveData readWave(Reader& in, std::uint32_t index) {
    const std::string where = "wave " + std::to_string(index);
    if (!in.has(1)) throw BankError(where + " runs past the end of the file");
    const std::size_t nameLength = in.u8();
    if (nameLength == 0) throw BankError(where + " has an empty name");
    if (!in.has(nameLength)) throw BankError(where + " runs past the end of the file");
    const std::uint8_t* nameBytes = in.take(nameLength);
    WaveData w;
    w.name.assign(reinterpret_cast<const char*>(nameBytes), nameLength);
    try {
        checkWaveName(w.name);
    } catch (const BankError&) {
        // The message of checkWaveName holds the name's raw bytes, so it is replaced by one with
        // the wave's number and the escaped name.
        throw BankError(where + " has a bad name \"" + printable(nameBytes, nameLength) +
                        "\" (1 to 64 letters, digits, '_', '-' or '.')");
    }
    const std::string named = where + " (" + w.name + ")";
    // One check covers the four fixed fields, 10 bytes in all, so the reads below need none of
    // their own.
    if (!in.has(4 + 1 + 1 + 4)) throw BankError(named + " runs past the end of the file");
    const std::uint32_t rate = in.u32();
    w.channels = in.u8();
    w.bitsPerSample = in.u8();
    const std::uint32_t bytes = in.u32();
    // Tested while still unsigned: a value too large for int is refused before the cast.
    if (rate < kBankMinRate || rate > kBankMaxRate)
        throw BankError(named + " has an unsupported sample rate " + std::to_string(rate));
    w.sampleRate = static_cast<int>(rate);
    if (bytes > kBankMaxWaveBytes)
        throw BankError(named + " claims an absurd size of " + std::to_string(bytes) + " bytes");
    // The claimed length must be present in the file before the samples are copied, so a false
    // length cannot cause an allocation.
    if (!in.has(bytes)) throw BankError(named + " runs past the end of the file");
    const std::uint8_t* pcm = in.take(bytes);
    w.pcm.assign(pcm, pcm + bytes);
    // Channels, bits and whole frames are still unchecked at this point.
    checkWave(w);
    return w;
}

} // namespace

void checkWaveName(const std::string& name) {
    if (name.empty()) throw BankError("empty wave name");
    if (name.size() > kBankMaxNameLength) throw BankError("wave name \"" + name + "\" is longer than 64 characters");
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) throw BankError("bad wave name \"" + name + "\" (1 to 64 letters, digits, '_', '-' or '.')");
    }
}

void checkWave(const WaveData& w) {
    const std::string named = "wave " + w.name;
    if (w.sampleRate < kBankMinRate || w.sampleRate > kBankMaxRate)
        throw BankError(named + " has an unsupported sample rate " + std::to_string(w.sampleRate));
    if (w.channels != 1 && w.channels != 2)
        throw BankError(named + " has an unsupported format: " + std::to_string(w.channels) + " channels (1 or 2)");
    if (w.bitsPerSample != 8 && w.bitsPerSample != 16)
        throw BankError(named + " has an unsupported format: " + std::to_string(w.bitsPerSample) +
                        " bits per sample (8 or 16)");
    if (w.pcm.size() > kBankMaxWaveBytes)
        throw BankError(named + " is too large (" + std::to_string(w.pcm.size()) + " bytes)");
    // The checks above leave only 1, 2 or 4 bytes here (stereo at 16 bits: 2 * 16 / 8 = 4), so the
    // remainder below never divides by zero.
    const std::size_t frame = static_cast<std::size_t>(w.channels * w.bitsPerSample / 8);
    if (w.pcm.empty() || w.pcm.size() % frame != 0)
        throw BankError(named + " holds " + std::to_string(w.pcm.size()) + " bytes, not whole frames of " +
                        std::to_string(frame) + " bytes");
}

std::vector<WaveData> readBankBytes(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    // The length is tested first, so memcmp does not read past a shorter input.
    if (!in.has(sizeof kMagic) || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        throw BankError("not a wave bank (wrong magic)");
    if (!in.has(kHeaderBytes)) throw BankError("the header is truncated");
    in.take(sizeof kMagic);
    const std::uint16_t version = in.u16();
    const std::uint16_t reserved = in.u16();
    if (version != kVersion || reserved != 0)
        throw BankError("unsupported wave bank version " + std::to_string(version));
    // Each record takes at least 12 bytes: a 40-byte file has 24 left after its header and can
    // claim 2 waves at most.
    const std::uint32_t count = in.u32();
    // Checked against the bytes present before anything is reserved for it.
    if (count > kBankMaxWaves || count > in.left() / kMinWaveBytes)
        throw BankError("absurd wave count " + std::to_string(count) + " for a file of " + std::to_string(size) +
                        " bytes");
    std::vector<WaveData> waves;
    waves.reserve(count);
    std::set<std::string> names;
    for (std::uint32_t i = 1; i <= count; ++i) {
        WaveData w = readWave(in, i);
        // "Beep" and "beep" count as the same name, and the second one is refused.
        if (!names.insert(lower(w.name)).second)
            throw BankError("wave " + std::to_string(i) + " repeats the name " + w.name);
        waves.push_back(std::move(w));
    }
    // The count must account for the whole file; leftover bytes make the bank invalid.
    if (in.left() != 0) throw BankError(std::to_string(in.left()) + " stray bytes after the last wave");
    return waves;
}

std::vector<WaveData> readBank(const std::string& path) {
    FileBytes file = readWholeFile(path, kBankMaxFileBytes);
    switch (file.problem) {
    case FileBytes::Folder:
        throw BankError(path + ": a folder, not a wave bank");
    case FileBytes::CannotOpen:
        throw BankError(path + ": cannot open the file (" + file.detail + ")");
    case FileBytes::CannotRead:
        throw BankError(path + ": cannot read the file");
    case FileBytes::TooLarge:
        throw BankError(path + ": the file is too large for a wave bank (" + file.detail + " bytes)");
    case FileBytes::None:
        break;
    }
    try {
        return readBankBytes(file.bytes.data(), file.bytes.size());
    } catch (const BankError& e) {
        // The parser knows no file name, so the path is added here.
        throw BankError(path + ": " + e.what());
    }
}

// Validates every wave and adds up the size in a first pass, then writes the bytes in a second, so
// bad input fails before any output is built.
std::vector<std::uint8_t> encodeBank(const std::vector<WaveData>& waves) {
    if (waves.size() > kBankMaxWaves) throw BankError("too many waves (" + std::to_string(waves.size()) + ")");
    std::set<std::string> names;
    std::size_t total = kHeaderBytes;
    for (const WaveData& w : waves) {
        checkWaveName(w.name);
        checkWave(w);
        if (!names.insert(lower(w.name)).second) throw BankError("the name " + w.name + " appears twice");
        // The minimum already counts one name byte, hence the - 1: a 4-letter name with 100 bytes
        // of samples takes 11 + 4 + 100 = 115.
        total += kMinWaveBytes - 1 + w.name.size() + w.pcm.size();
    }
    std::vector<std::uint8_t> out;
    out.reserve(total);
    for (char c : kMagic) out.push_back(static_cast<std::uint8_t>(c)); // (insert() trips a GCC 12 false warning)
    put16(out, kVersion);
    put16(out, 0);
    put32(out, static_cast<std::uint32_t>(waves.size()));
    for (const WaveData& w : waves) {
        // The name check caps the length at 64, so it fits in one byte.
        out.push_back(static_cast<std::uint8_t>(w.name.size()));
        out.insert(out.end(), w.name.begin(), w.name.end());
        put32(out, static_cast<std::uint32_t>(w.sampleRate));
        out.push_back(static_cast<std::uint8_t>(w.channels));
        out.push_back(static_cast<std::uint8_t>(w.bitsPerSample));
        put32(out, static_cast<std::uint32_t>(w.pcm.size()));
        out.insert(out.end(), w.pcm.begin(), w.pcm.end());
    }
    return out;
}

void writeBank(const std::string& path, const std::vector<WaveData>& waves) {
    std::vector<std::uint8_t> bytes;
    try {
        // Encoding comes before any file is created, so invalid waves leave the disk untouched.
        bytes = encodeBank(waves);
    } catch (const BankError& e) {
        throw BankError(path + ": " + e.what());
    }
    // The temporary file sits in the target's folder because rename cannot move a file across file
    // systems. mkstemp replaces the X's in this string, which then holds the real name for the
    // later calls.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) throw BankError(path + ": cannot create a temporary file (" + std::strerror(errno) + ")");
    auto fail = [&](const char* what) {
        // Saved first, since close and unlink may change errno. The lambda always throws, so
        // nothing after a call to it runs.
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        throw BankError(path + ": " + what + " (" + std::strerror(err) + ")");
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is tried again; a partial write moves `done` on and the
        // loop sends the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("cannot write the file");
        done += static_cast<std::size_t>(n);
    }
    // mkstemp creates 0600; a bank is an ordinary data file.
    ::fchmod(fd, 0644);
    // The data is forced to disk before the rename, so that a crash cannot leave the target's name
    // on unwritten contents.
    if (::fsync(fd) != 0) fail("cannot write the file");
    // `fail` is not used here because it would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw BankError(path + ": cannot write the file (" + std::strerror(err) + ")");
    }
    // Replaces an existing bank in one step; if it fails, the old file stays as it was and the
    // temporary one is removed.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw BankError(path + ": cannot replace the file (" + std::strerror(err) + ")");
    }
}

} // namespace snd
