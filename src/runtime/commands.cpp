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

Host& Runtime::host() const {
    if (!host_) throw std::logic_error("runtime host not set");
    return *host_;
}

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

void Runtime::show(const std::string& text, bool newline) {
    const Screen::End end = screen.write(text, newline);
    if (RuntimeObserver* o = observer_) o->onPrinted(end.row, end.column);
    host().screenChanged();
}

void Runtime::echo(const std::string& text) { show(text, true); }

void Runtime::screenchanged() { host().screenChanged(); }

namespace {
bool isPauseMark(char c) { return c == '.' || c == ',' || c == ';' || c == '?'; }
constexpr int kPauseMs = 300;
} // namespace

void Runtime::printtext(const std::string& text, std::uint8_t mode) {
    host().holdpoint();
    if (RuntimeObserver* o = observer_) o->onPrint(text, mode);
    show(text, mode == 0);
    if (text.empty()) return;
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
    if (i < text.size() && isPauseMark(text[i])) {
        // Blanks after a mark are not skipped: a blank ends the pauses.
        while (i < text.size() && isPauseMark(text[i])) {
            if (RuntimeObserver* o = observer_) o->onPause(kPauseMs);
            host().sleepMs(kPauseMs);
            ++i;
        }
        host().speak(text.substr(i));
    } else {
        host().speak(text);
    }
}

// ---------------------------------------------------------------- between the threads

void Runtime::putkey(const std::string& code) {
    Meeting& m = *meeting;
    {
        std::lock_guard lock(m.mutex);
        keybuffer = code;
    }
    m.wake.notify_all();
}

void Runtime::clearkeys() {
    std::lock_guard lock(meeting->mutex);
    keybuffer.clear();
}

void Runtime::requeststop() {
    Meeting& m = *meeting;
    {
        // Under the lock, so that a wait between its test and its sleep cannot miss it.
        std::lock_guard lock(m.mutex);
        m.stop = true;
    }
    m.wake.notify_all();
}

void Runtime::requestclose() {
    Meeting& m = *meeting;
    {
        std::lock_guard lock(m.mutex);
        m.closing = true;
        m.stop = true;
    }
    m.wake.notify_all();
}

void Runtime::clearstop() {
    Meeting& m = *meeting;
    m.stop = m.closing.load();
}

bool Runtime::stoprequested() const {
    const Meeting& m = *meeting;
    return m.stop.load(std::memory_order_relaxed) || m.closing.load(std::memory_order_relaxed);
}

void Runtime::checkstop() const {
    if (stoprequested()) throw Break();
}

void Runtime::holdrun() {
    Meeting& m = *meeting;
    {
        std::lock_guard lock(m.mutex);
        m.held = true;
    }
    // The tone the program waits for is silenced, as a key silences it.
    endtonewait();
}

void Runtime::releaserun() {
    Meeting& m = *meeting;
    {
        std::lock_guard lock(m.mutex);
        m.held = false;
    }
    m.wake.notify_all();
}

bool Runtime::runheld() const { return meeting->held.load(std::memory_order_relaxed); }

void Runtime::waitwhileheld() {
    Meeting& m = *meeting;
    if (!m.held.load(std::memory_order_relaxed)) return;
    while (!waitfor(std::chrono::hours(1), [&m] { return !m.held.load(); })) {}
}

// ---------------------------------------------------------------- commands

void Runtime::runreset() {
    lastwave = 1;
    lastduration = 1;
    screen.moveto(screen.row(), 0);
}

std::string Runtime::inkey() {
    Host& h = host();
    h.holdpoint();
    h.checkInput();
    // The window's thread types into the buffer under the lock: looking at it takes the lock too.
    bool none = false;
    {
        std::lock_guard lock(meeting->mutex);
        none = keybuffer.empty();
    }
    if (none) h.idle();
    std::string key;
    {
        std::lock_guard lock(meeting->mutex);
        key.swap(keybuffer);
    }
    if (RuntimeObserver* o = observer_; o && !key.empty()) o->onKey(key);
    return key;
}

std::string Runtime::inputline() {
    host().holdpoint();
    std::string line = host().inputLine();
    if (RuntimeObserver* o = observer_) o->onInput(line);
    return line;
}

std::vector<snd::Wave*> tonewaves(snd::WaveList& bank, const std::vector<double>& tones, int wave,
                                  std::int32_t volume) {
    std::vector<snd::Wave*> sounding;
    for (std::size_t i = 0; i < tones.size(); ++i)
        sounding.push_back(&bank.find("snd" + std::to_string(i + 1) + std::to_string(wave)));
    for (std::size_t i = 0; i < tones.size(); ++i) {
        int t = trunc32(tones[i]);
        if (t == 0) t = 2;
        sounding[i]->setLooped(true);
        sounding[i]->setFrequency(t * 64);
        sounding[i]->setVolume(volume);
    }
    return sounding;
}

void Runtime::endtonewait() {
    Meeting& m = *meeting;
    {
        std::lock_guard lock(m.mutex);
        if (!tonewait) return;
        tonewait = false;
        // Silence now, not when the wait wakes up.
        for (snd::ToneJob* job : waitedTones) job->stop();
    }
    m.wake.notify_all();
}

void Runtime::playtones(const std::vector<double>& tones, double duration, double wave) {
    host().holdpoint();
    if (RuntimeObserver* o = observer_) o->onSound(tones, duration, wave);
    if (!vokalasounds) return;
    Host& h = host();
    int w = wave > 9 ? lastwave : trunc32(wave);
    int d = duration < 0 ? lastduration : trunc32(duration);
    lastwave = static_cast<std::uint8_t>(w);
    lastduration = d;
    Meeting& m = *meeting;
    {
        std::lock_guard lock(m.mutex);
        tonewait = true;
    }
    snd::WaveList& bank = h.waves();
    const std::vector<snd::Wave*> sounding = tonewaves(bank, tones, w, sndvolume);
    // The places start together; the duration counts from their first sample.
    std::unique_ptr<snd::ToneJob> job;
    try {
        job = bank.startTones(sounding, std::max(d, 0));
    } catch (...) {
        std::lock_guard lock(m.mutex);
        tonewait = false;
        throw;
    }
    {
        std::lock_guard lock(m.mutex);
        waitedTones.push_back(job.get());
    }
    auto done = [this, &m, &job] {
        std::lock_guard lock(m.mutex);
        waitedTones.pop_back();
        // The end of this call's duration also ends the wait of a call it is nested in.
        tonewait = false;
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

void Runtime::playOnce(const std::string& name) {
    if (!vokalasounds) return;
    snd::Wave& w = host().waves().find(name);
    w.setVolume(sndvolume);
    w.play(true);
}

void Runtime::beep() {
    host().holdpoint();
    if (RuntimeObserver* o = observer_) o->onBeep();
    playOnce("beep");
}

void Runtime::click(double n) {
    host().holdpoint();
    if (RuntimeObserver* o = observer_) o->onClick(n);
    playOnce("click" + std::to_string(trunc32(n)));
}

std::uint8_t Runtime::peek(double address) const { return ram[static_cast<std::size_t>(trunc32(address)) & 0xFFFF]; }

double Runtime::draw() {
    rndseed = rndseed * 134775813u + 1u;
    return rndseed / 4294967296.0;
}

void Runtime::randomize() { rndseed = host().clockSeed(); }

void Runtime::seedrnd(double n) {
    // The same number always starts the same sequence.
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof n);
    std::memcpy(&bits, &n, sizeof bits);
    rndseed = static_cast<std::uint32_t>(bits ^ (bits >> 32));
}

double Runtime::rnd(double x) {
    if (x == 0) return lastrnd;
    if (x < 0) seedrnd(x);
    // Each number takes two steps of the generator, as it always has: a seed keeps choosing the same
    // melodies of the built-in game.
    lastrnd = draw();
    draw();
    return lastrnd;
}

std::string Runtime::timestr() const {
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
            throw Error::failure("'" + converted + "' is not a valid integer value",
                                 "'" + loc::fromCp1250(converted) + "' is not a valid integer value");
        return v;
    }
    return toDecimal(text);
}

} // namespace vkl
