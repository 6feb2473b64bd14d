// The runtime: screen, PRINT and the commands of a program.
#include "runtime/commands.h"

#include <utility>

#include "localization/cp1250.h"
#include "runtime/host.h"
#include "runtime/observer.h"
#include "sound/wave_bank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace vkl {

namespace {
RuntimeState* theState = nullptr;
} // namespace

RuntimeState* setstate(RuntimeState* s) { return std::exchange(theState, s); }
RuntimeState& state() {
    if (!theState) throw std::logic_error("runtime state not set");
    return *theState;
}

// The host and the observer belong to the state in use: a host is set once its state is in use, and taken
// back before that state is put away, so that the state in use before never keeps a host that has gone.
// Taking one back when no state is in use has nothing to take.
void sethost(Host* h) {
    if (h || theState) state().host = h;
}
Host& host() {
    Host* h = state().host;
    if (!h) throw std::logic_error("runtime host not set");
    return *h;
}

void setobserver(RuntimeObserver* o) {
    if (o || theState) state().observer = o;
}
RuntimeObserver* observer() { return theState ? theState->observer : nullptr; }

std::int32_t trunc32(double x) {
    if (std::isnan(x)) return 0;
    x = std::trunc(x);
    if (x >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (x <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

// ---------------------------------------------------------------- screen

const std::array<std::string, kScreenRows>& screenlines() { return state().screen; }

void clearscreen() {
    for (auto& line : state().screen) line.clear();
}

std::string screentext() {
    std::string out;
    for (int i = 0; i < kScreenRows; ++i) {
        if (i) out += '\n';
        out += state().screen[static_cast<std::size_t>(i)];
    }
    return out;
}

namespace {

void writeAt(int row, int x, const std::string& piece) {
    std::string& line = state().screen[static_cast<std::size_t>(row)];
    if (line.size() < kScreenColumns) line.resize(kScreenColumns, ' ');
    line.replace(static_cast<std::size_t>(x), piece.size(), piece);
    line.resize(kScreenColumns);
}

void newline(int& x, int& y) {
    ++y;
    x = 0;
    if (y > kScreenRows - 1) {
        y = kScreenRows - 1;
        std::move(state().screen.begin() + 1, state().screen.end(), state().screen.begin());
        state().screen.back().clear();
    }
}

} // namespace

void scrwrite(const std::string& input) {
    int x = state().cursor.getcolumn();
    int y = state().cursor.getrow();
    std::string text = input;
    if (x + static_cast<int>(text.size()) > kScreenColumns) {
        do {
            std::size_t room = static_cast<std::size_t>(kScreenColumns - x);
            writeAt(y, x, text.substr(0, room));
            text.erase(0, room);
            newline(x, y);
        } while (text.size() > static_cast<std::size_t>(kScreenColumns));
    }
    writeAt(y, x, text);
    x += static_cast<int>(text.size());
    const int endColumn = x;
    const bool newLine = state().printmode == 0;
    if (newLine) newline(x, y);
    state().cursor.setcolumn(static_cast<std::uint8_t>(x));
    state().cursor.setrow(static_cast<std::uint8_t>(y));
    // A new line leaves the text on the row above the cursor's, also when the screen has scrolled.
    if (RuntimeObserver* o = observer()) o->onPrinted(newLine ? y - 1 : y, endColumn);
    host().screenChanged();
}

namespace {
bool isPauseMark(char c) { return c == '.' || c == ',' || c == ';' || c == '?'; }
constexpr int kPauseMs = 300;
} // namespace

void printtext(const std::string& text, std::uint8_t mode) {
    host().holdpoint();
    if (RuntimeObserver* o = observer()) o->onPrint(text, mode);
    state().printmode = mode;
    scrwrite(text);
    if (text.empty()) return;
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
    if (i < text.size() && isPauseMark(text[i])) {
        // Blanks after a mark are not skipped: a blank ends the pauses.
        while (i < text.size() && isPauseMark(text[i])) {
            if (RuntimeObserver* o = observer()) o->onPause(kPauseMs);
            host().sleepMs(kPauseMs);
            ++i;
        }
        host().speak(text.substr(i));
    } else {
        host().speak(text);
    }
}

// ---------------------------------------------------------------- between the threads

void putkey(const std::string& code) {
    Meeting& m = *state().meeting;
    {
        std::lock_guard lock(m.mutex);
        state().keybuffer = code;
    }
    m.wake.notify_all();
}

void clearkeys() {
    std::lock_guard lock(state().meeting->mutex);
    state().keybuffer.clear();
}

void requeststop() {
    Meeting& m = *state().meeting;
    {
        // Under the lock, so that a wait between its test and its sleep cannot miss it.
        std::lock_guard lock(m.mutex);
        m.stop = true;
    }
    m.wake.notify_all();
}

void requestclose() {
    Meeting& m = *state().meeting;
    {
        std::lock_guard lock(m.mutex);
        m.closing = true;
        m.stop = true;
    }
    m.wake.notify_all();
}

void clearstop() {
    Meeting& m = *state().meeting;
    m.stop = m.closing.load();
}

bool stoprequested() {
    const Meeting& m = *state().meeting;
    return m.stop.load(std::memory_order_relaxed) || m.closing.load(std::memory_order_relaxed);
}

void checkstop() {
    if (stoprequested()) throw Break();
}

void holdrun() {
    Meeting& m = *state().meeting;
    {
        std::lock_guard lock(m.mutex);
        m.held = true;
    }
    // The tone the program waits for is silenced, as a key silences it.
    endtonewait();
}

void releaserun() {
    Meeting& m = *state().meeting;
    {
        std::lock_guard lock(m.mutex);
        m.held = false;
    }
    m.wake.notify_all();
}

bool runheld() { return state().meeting->held.load(std::memory_order_relaxed); }

void waitwhileheld() {
    Meeting& m = *state().meeting;
    if (!m.held.load(std::memory_order_relaxed)) return;
    while (!waitfor(std::chrono::hours(1), [&m] { return !m.held.load(); })) {}
}

// ---------------------------------------------------------------- commands

void runreset() {
    state().lastwave = 1;
    state().lastduration = 1;
    state().cursor.setcolumn(0);
}

std::string inkey() {
    Host& h = host();
    h.holdpoint();
    h.checkInput();
    if (state().keybuffer.empty()) h.idle();
    std::string key;
    {
        std::lock_guard lock(state().meeting->mutex);
        key.swap(state().keybuffer);
    }
    if (RuntimeObserver* o = observer(); o && !key.empty()) o->onKey(key);
    return key;
}

std::string inputline() {
    host().holdpoint();
    std::string line = host().inputLine();
    if (RuntimeObserver* o = observer()) o->onInput(line);
    return line;
}

namespace {
std::string toneWaveName(std::size_t place, int wave) { return "snd" + std::to_string(place) + std::to_string(wave); }
} // namespace

void endtonewait() {
    Meeting& m = *state().meeting;
    {
        std::lock_guard lock(m.mutex);
        if (!state().tonewait) return;
        state().tonewait = false;
        // Silence now, not when the wait wakes up.
        for (snd::ToneJob* job : state().waitedTones) job->stop();
    }
    m.wake.notify_all();
}

void playtones(const std::vector<double>& tones, double duration, double wave) {
    host().holdpoint();
    if (RuntimeObserver* o = observer()) o->onSound(tones, duration, wave);
    if (!state().vokalasounds) return;
    Host& h = host();
    int w = wave > 9 ? state().lastwave : trunc32(wave);
    int d = duration < 0 ? state().lastduration : trunc32(duration);
    state().lastwave = static_cast<std::uint8_t>(w);
    state().lastduration = d;
    Meeting& m = *state().meeting;
    {
        std::lock_guard lock(m.mutex);
        state().tonewait = true;
    }
    snd::WaveList& bank = h.waves();
    std::vector<snd::Wave*> sounding;
    for (std::size_t i = 0; i < tones.size(); ++i) sounding.push_back(&bank.find(toneWaveName(i + 1, w)));
    for (std::size_t i = 0; i < tones.size(); ++i) {
        int t = trunc32(tones[i]);
        if (t == 0) t = 2;
        snd::Wave& sw = *sounding[i];
        sw.setLooped(true);
        sw.setFrequency(t * 64);
        sw.setVolume(state().sndvolume);
    }
    // The places start together; the duration counts from their first sample.
    std::unique_ptr<snd::ToneJob> job;
    try {
        job = bank.startTones(sounding, std::max(d, 0));
    } catch (...) {
        std::lock_guard lock(m.mutex);
        state().tonewait = false;
        throw;
    }
    {
        std::lock_guard lock(m.mutex);
        state().waitedTones.push_back(job.get());
    }
    auto done = [&m, &job] {
        std::lock_guard lock(m.mutex);
        state().waitedTones.pop_back();
        // The end of this call's duration also ends the wait of a call it is nested in.
        state().tonewait = false;
        job->stop();
    };
    try {
        h.waitForTone(*job, std::max(d, 0));
    } catch (...) {
        done();
        throw;
    }
    done();
}

namespace {
void playOnce(const std::string& name) {
    if (!state().vokalasounds) return;
    snd::Wave& w = host().waves().find(name);
    w.setVolume(state().sndvolume);
    w.play(true);
}
} // namespace

void beep() {
    host().holdpoint();
    if (RuntimeObserver* o = observer()) o->onBeep();
    playOnce("beep");
}

void click(double n) {
    host().holdpoint();
    if (RuntimeObserver* o = observer()) o->onClick(n);
    playOnce("click" + std::to_string(trunc32(n)));
}

std::uint8_t peek(double address) { return state().ram[static_cast<std::size_t>(trunc32(address)) & 0xFFFF]; }

namespace {
double draw() {
    state().rndseed = state().rndseed * 134775813u + 1u;
    return state().rndseed / 4294967296.0;
}
} // namespace

void randomize() { state().rndseed = host().clockSeed(); }

void seedrnd(double n) {
    // The same number always starts the same sequence.
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof n);
    std::memcpy(&bits, &n, sizeof bits);
    state().rndseed = static_cast<std::uint32_t>(bits ^ (bits >> 32));
}

double rnd(double x) {
    if (x == 0) return state().lastrnd;
    if (x < 0) seedrnd(x);
    // Each number takes two steps of the generator, as it always has: a seed keeps choosing the same
    // melodies of the built-in game.
    state().lastrnd = draw();
    draw();
    return state().lastrnd;
}

std::string timestr() {
    std::tm t = host().localTime();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d %02d %02d ", t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

std::string leftstr(const std::string& text, double n) {
    std::int32_t k = trunc32(n);
    if (k <= 0) return {};
    return text.substr(0, static_cast<std::size_t>(k));
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The integer rule that programs rely on: leading blanks, an optional sign, then decimal digits,
// or hexadecimal digits after "$" or "0x"; nothing may follow. Hexadecimal values wrap to 32 bits.
bool toInt32(const std::string& s, std::int32_t& out) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= s.size()) return false;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        int d = hex ? hexValue(s[i]) : (isDigit(s[i]) ? s[i] - '0' : -1);
        if (d < 0) return false;
        v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
        if (hex ? v > 0xFFFFFFFFull : v > 0x80000000ull) return false;
    }
    if (hex) {
        auto u = static_cast<std::uint32_t>(v);
        if (negative) u = 0u - u;
        out = static_cast<std::int32_t>(u);
        return true;
    }
    if (!negative && v > 0x7FFFFFFFull) return false;
    out = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(v)) : static_cast<std::int32_t>(v);
    return true;
}

// Decimal number with "." as the point whatever the locale; anything malformed gives 0.
double toDecimal(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return 0;
    }
    if (i != s.size()) return 0;
    // strtod would follow the locale's decimal point; parse the mantissa and exponent ourselves.
    std::size_t k = start;
    bool negative = false;
    if (s[k] == '+' || s[k] == '-') negative = s[k++] == '-';
    std::string mantissa;
    int scale = 0;
    bool afterPoint = false;
    for (; k < s.size() && s[k] != 'e' && s[k] != 'E'; ++k) {
        if (s[k] == '.') {
            afterPoint = true;
            continue;
        }
        mantissa += s[k];
        if (afterPoint) --scale;
    }
    long exponent = 0;
    if (k < s.size()) exponent = std::strtol(s.c_str() + k + 1, nullptr, 10);
    // strtol saturates a huge exponent at the ends of long, where adding the scale would overflow. Any
    // exponent past a billion already gives 0 or infinity for every mantissa shorter than that.
    exponent = std::clamp(exponent, -1000000000L, 1000000000L);
    // Digits and an exponent without a decimal point read alike in every locale.
    std::string normal = mantissa + "e" + std::to_string(exponent + scale);
    double v = std::strtod(normal.c_str(), nullptr);
    return negative ? -v : v;
}

} // namespace

double val(const std::string& text) {
    if (text.find('%') != std::string::npos) {
        std::string converted = text;
        std::replace(converted.begin(), converted.end(), '%', '$');
        std::int32_t v = 0;
        if (!toInt32(converted, v))
            throw RuntimeError("'" + loc::fromCp1250(converted) + "' is not a valid integer value");
        return v;
    }
    return toDecimal(text);
}

} // namespace vkl
