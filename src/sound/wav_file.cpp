// Standard PCM WAV files: RIFF chunks, a plain PCM fmt chunk (or its extensible form) and the data chunk.
#include "sound/wav_file.h"

#include "sound/bank_file.h"
#include "sound/file_bytes.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace snd {
namespace {

// Converts between WAV bytes and WaveData. Reading loads the whole file within a size limit, then
// parseWav walks the chunks until it has the samples, checking the format before it relies on it.
// Writing builds a fixed 44-byte header in memory and puts the samples after it. Failures found
// here are thrown as WavError, and readWav adds the path to those of the parser.
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::uint64_t kMaxWavBytes = 256ull << 20;

std::uint32_t le(const std::uint8_t* p, int n) {
    std::uint32_t v = 0;
    // Goes from the last byte down, so the first ends up lowest: 44 AC in hex reads as 0xAC44, or
    // 44100. n may be at most 4.
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

void put(std::string& out, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out += static_cast<char>(v >> (8 * i));
}

} // namespace

WaveData parseWav(const std::uint8_t* data, std::size_t size) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        throw WavError("not a RIFF/WAVE file");
    WaveData w;
    bool haveFormat = false, haveData = false;
    std::size_t pos = 12;
    // The first data chunk ends the walk, so whatever follows it is ignored.
    while (pos + 8 <= size && !haveData) {
        const std::uint8_t* chunk = data + pos;
        const std::uint32_t length = le(chunk + 4, 4);
        const std::size_t body = pos + 8;
        // Compares with the bytes left instead of adding length to body, which could overflow
        // where size_t has 32 bits. The loop condition guarantees that body is not beyond size.
        const bool fits = length <= size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (!fits || length < 16) throw WavError("the format chunk is truncated");
            const std::uint8_t* f = data + body;
            std::uint16_t tag = static_cast<std::uint16_t>(le(f, 2));
            // The extensible form holds the real tag in the first two bytes of its subformat, at
            // offset 24. If the chunk is too short for that, the tag stays 0xFFFE and is refused
            // below.
            if (tag == kFormatExtensible && length >= 40) tag = static_cast<std::uint16_t>(le(f + 24, 2));
            if (tag != kFormatPcm)
                throw WavError("unsupported format (format tag " + std::to_string(tag) + "; only plain PCM)");
            w.channels = static_cast<int>(le(f + 2, 2));
            const std::uint32_t rate = le(f + 4, 4);
            w.bitsPerSample = static_cast<int>(le(f + 14, 2));
            if (w.channels != 1 && w.channels != 2)
                throw WavError(std::to_string(w.channels) + " channels not supported (mono or stereo)");
            if (w.bitsPerSample != 8 && w.bitsPerSample != 16)
                throw WavError(std::to_string(w.bitsPerSample) + " bits per sample not supported (8 or 16)");
            if (rate < kBankMinRate || rate > kBankMaxRate)
                throw WavError("sample rate " + std::to_string(rate) + " not supported");
            w.sampleRate = static_cast<int>(rate);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The frame size used below comes from the format chunk, so that has to be read first.
            if (!haveFormat) throw WavError("the data chunk comes before the format chunk");
            // A writer that never patched the length leaves it too large: take what is there.
            const std::size_t n = fits ? length : size - body;
            // The checks on channels and bits leave only 1, 2 or 4 here, so the remainder below
            // never divides by zero.
            const std::size_t frame = static_cast<std::size_t>(w.channels * w.bitsPerSample / 8);
            // An incomplete last frame is dropped: 1003 bytes of 16-bit stereo give 1000.
            w.pcm.assign(data + body, data + body + (n - n % frame));
            haveData = true;
        }
        if (!fits) break;
        // Chunks start at even offsets, so an odd length is followed by a pad byte that it does
        // not count: a body of 5 bytes takes up 6.
        pos = body + length + (length & 1);
    }
    if (!haveFormat) throw WavError("no format chunk");
    if (!haveData) throw WavError("no data chunk");
    if (w.pcm.empty()) throw WavError("no samples");
    return w;
}

WaveData readWav(const std::string& path) {
    FileBytes file = readWholeFile(path, kMaxWavBytes);
    switch (file.problem) {
    case FileBytes::Folder:
        throw WavError(path + ": a folder, not a WAV file");
    case FileBytes::CannotOpen:
        throw WavError(path + ": cannot open the file (" + file.detail + ")");
    case FileBytes::CannotRead:
        // Bytes that did arrive show that the read broke off midway; with none, the broader
        // message below is used.
        if (!file.bytes.empty()) throw WavError(path + ": cannot read the file");
        [[fallthrough]];
    case FileBytes::TooLarge:
        throw WavError(path + ": cannot read the file or it is too large");
    case FileBytes::None:
        break;
    }
    try {
        return parseWav(file.bytes.data(), file.bytes.size());
    } catch (const WavError& e) {
        throw WavError(path + ": " + e.what());
    }
}

void writeWav(const std::string& path, const WaveData& w) {
    // The fields are written as given, without the checks that parseWav makes.
    const std::uint32_t frame = static_cast<std::uint32_t>(w.channels * w.bitsPerSample / 8);
    const std::uint32_t bytes = static_cast<std::uint32_t>(w.pcm.size());
    std::string h = "RIFF";
    // 36 is 4 bytes for WAVE, 24 for the format chunk and 8 for the data chunk's header. With 3
    // sample bytes the total is 40, pad included, while the data length stays 3.
    put(h, 36 + bytes + (bytes & 1), 4);
    h += "WAVEfmt ";
    put(h, 16, 4);
    put(h, kFormatPcm, 2);
    put(h, static_cast<std::uint32_t>(w.channels), 2);
    put(h, static_cast<std::uint32_t>(w.sampleRate), 4);
    // Bytes per second: 44100 at 4 bytes a frame gives 176400.
    put(h, static_cast<std::uint32_t>(w.sampleRate) * frame, 4);
    put(h, frame, 2);
    put(h, static_cast<std::uint32_t>(w.bitsPerSample), 2);
    h += "data";
    put(h, bytes, 4);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw WavError(path + ": cannot create the file (" + std::strerror(errno) + ")");
    f.write(h.data(), static_cast<std::streamsize>(h.size()));
    f.write(reinterpret_cast<const char*>(w.pcm.data()), static_cast<std::streamsize>(w.pcm.size()));
    if (bytes & 1) f.put('\0');
    // Flushing here brings out errors of buffered writes, which the stream's destructor would not
    // report.
    if (!f.flush()) throw WavError(path + ": cannot write the file");
}

} // namespace snd
