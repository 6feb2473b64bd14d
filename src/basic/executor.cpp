// The executor's loop: one switch over the instruction stream, values on two typed stacks.
#include "basic/executor.h"

#include "localization/cp1250.h"
#include "localization/string_table.h"
#include "runtime/host.h"
#include "runtime/commands.h"
#include "sound/wave_bank.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <new>
#include <stdexcept>

namespace basic {

namespace {

constexpr int kJumpsPerClockLook = 1024;
// A program that never waits still lets the window handle its events this often.
constexpr auto kPumpInterval = std::chrono::milliseconds(20);

double truth(bool b) { return b ? -1 : 0; }

// Where a number stands for a whole number (an index, a position, a count, a code, a zone), classic BASIC
// rounds it to the nearest, halves away from 0; INT and FIX are the ways to cut it.
// Inline: it is on the path of every array element.
double nearest(double v) {
    if (!(std::fabs(v) < 4503599627370496.0)) return v; // from 2^52 on every double is whole (or not a number)
    const auto t = static_cast<double>(static_cast<std::int64_t>(v));
    const double f = v - t;
    return f >= 0.5 ? t + 1 : f <= -0.5 ? t - 1 : t;
}

std::int32_t integer(double v) { return vkl::trunc32(nearest(v)); }

// The element of a one-dimensional array that the index x rounds to, when it is within the array: the common
// case, without a call. Any other case (more dimensions, no DIM yet, out of bounds, not a number) is false,
// for Executor::element to take or refuse.
template <class Array> bool quickindex(const Array& a, double x, std::size_t& at) {
    if (!(x >= 0 && x <= a.top)) return false;
    const auto whole = static_cast<std::int64_t>(x); // through a signed whole number: the cheaper conversion
    at = static_cast<std::size_t>(whole);
    if (x - static_cast<double>(whole) >= 0.5) ++at; // halves away from 0; never past the bound, which is whole
    return true;
}

// x MOD d for a whole x below 2^31 in size and a whole d from 1 to 2^31 - 1 whose inverse is given: the
// quotient that the inverse gives is off by at most one, which the remainder's range tells and mends. The
// remainder takes the sign of x, as the division of whole numbers leaves it.
// Inline by force, as divide(): the executor's loop is too large for the compiler to inline it by itself.
[[gnu::always_inline]] inline double wholemod(std::int64_t x, std::int64_t d, double inverse) {
    const std::int64_t a = x < 0 ? -x : x;
    std::int64_t r = a - static_cast<std::int64_t>(static_cast<double>(a) * inverse) * d;
    if (r < 0) r += d;
    else if (r >= d) r -= d;
    return static_cast<double>(x < 0 ? -r : r);
}

// A run that has used its budget of jumps (Executor::limitJumps).
struct OutOfBudget {};

constexpr std::size_t kZone = 14; // the columns of a PRINT zone
constexpr int kRedoMessage = 81;  // the string table's "?Redo from start"

// A result that is too large for a double stops the run, as classic BASIC does: never INF or NAN.
double finite(double v) {
    if (!std::isfinite(v)) throw Error(ErrorCode::Overflow);
    return v;
}

// The whole number that NOT, AND, OR and XOR work on; past 32 bits it is an overflow, not clipped.
std::int32_t whole(double v) {
    v = nearest(v);
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) throw Error(ErrorCode::Overflow);
    return static_cast<std::int32_t>(v);
}

// An address of the memory image, which wraps at 65536; past 32 bits it would be clipped, so it is refused.
bool address(double a) {
    a = nearest(a);
    return a >= -2147483648.0 && a <= 2147483647.0;
}

// The count of TAB and SPC: a whole number of 16 bits without sign, as the classic interpreters take it
// (TAB(-3) is TAB(65533)).
long columns(double v) {
    v = nearest(v);
    if (!(v >= -32768 && v <= 65535)) throw Error(ErrorCode::Overflow);
    return v < 0 ? static_cast<long>(v) + 65536 : static_cast<long>(v);
}

[[gnu::always_inline]] inline double divide(double x, double y) {
    if (y == 0) throw Error(ErrorCode::DivisionByZero);
    return finite(x / y);
}

double power(double x, double y) {
    if (x == 0 && y < 0) throw Error(ErrorCode::DivisionByZero);
    if (x < 0 && y != std::trunc(y)) throw Error(ErrorCode::BadArgument, "^");
    return finite(std::pow(x, y));
}

} // namespace

std::string formatnumber(double v) {
    if (v == 0) return " 0"; // also -0
    char out[32];
    char* o = out;
    *o++ = v < 0 ? '-' : ' ';
    const double a = std::fabs(v);
    if (a < 1e7 && a == static_cast<double>(static_cast<std::int32_t>(a))) {
        // A whole number of at most seven digits, the common case: its digits as they are.
        o = std::to_chars(o, out + sizeof out, static_cast<std::int32_t>(a)).ptr;
        return std::string(out, o);
    }
    // d.dddddde+XX: seven significant digits, rounded as printf's %.6e rounds them
    char buf[32];
    char* e = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 6).ptr;
    *e = 0;
    if (e - buf < 12 || buf[1] != '.')
        return std::string(out, o) + std::string(buf, static_cast<std::size_t>(e - buf)); // not finite: never printed
    char digits[7];
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, 6);
    int exponent = std::atoi(buf + 9);
    int k = 7;
    while (k > 1 && digits[k - 1] == '0') --k;
    auto put = [&o](const char* from, int count) {
        std::memcpy(o, from, static_cast<std::size_t>(count));
        o += count;
    };
    // Fixed while seven digits and places are enough: below 1E+07, and no more than seven decimal places.
    if (exponent < 7 && (exponent >= 0 || k - exponent - 1 <= 7)) {
        if (exponent >= 0) {
            if (k <= exponent + 1) {
                put(digits, k);
                o = std::fill_n(o, exponent + 1 - k, '0');
            } else {
                put(digits, exponent + 1);
                *o++ = '.';
                put(digits + exponent + 1, k - exponent - 1);
            }
        } else {
            *o++ = '.';
            o = std::fill_n(o, -exponent - 1, '0');
            put(digits, k);
        }
        return std::string(out, o);
    }
    *o++ = digits[0];
    if (k > 1) {
        *o++ = '.';
        put(digits + 1, k - 1);
    }
    *o++ = 'E';
    *o++ = exponent < 0 ? '-' : '+';
    const int x = std::abs(exponent);
    if (x >= 100) *o++ = static_cast<char>('0' + x / 100);
    *o++ = static_cast<char>('0' + x / 10 % 10);
    *o++ = static_cast<char>('0' + x % 10);
    return std::string(out, o);
}

double numberat(std::string_view s, std::size_t* used) {
    auto blank = [&s](std::size_t i) { return i < s.size() && (s[i] == ' ' || s[i] == '\t'); };
    auto digit = [&s](std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    std::size_t i = 0;
    while (blank(i)) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    double v = 0;
    std::size_t end = 0;
    auto hexdigit = [&s](std::size_t at) {
        if (at >= s.size()) return -1;
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[at])));
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::size_t hex = i < s.size() && s[i] == '%'                                               ? i + 1
                      : i + 1 < s.size() && s[i] == '&' && (s[i + 1] == 'H' || s[i + 1] == 'h') ? i + 2
                                                                                                : 0;
    if (hex) {
        std::size_t k = hex;
        for (; hexdigit(k) >= 0; ++k) v = v * 16 + hexdigit(k);
        if (k > hex) end = k;
        else v = 0;
    } else {
        std::size_t k = i;
        std::size_t count = 0;
        while (digit(k)) ++k, ++count;
        if (k < s.size() && s[k] == '.') {
            ++k;
            while (digit(k)) ++k, ++count;
        }
        if (count) {
            std::string number(s.substr(i, k - i));
            if (k < s.size() && (s[k] == 'E' || s[k] == 'e' || s[k] == 'D' || s[k] == 'd')) {
                std::size_t x = k + 1;
                if (x < s.size() && (s[x] == '+' || s[x] == '-')) ++x;
                if (digit(x)) {
                    while (digit(x)) ++x;
                    number += 'e';
                    number += s.substr(k + 1, x - k - 1);
                    k = x;
                }
            }
            if (number[0] == '.') number.insert(0, "0");
            auto r = std::from_chars(number.data(), number.data() + number.size(), v);
            if (r.ec == std::errc::result_out_of_range) {
                // Too large or too small for a double: which of them, the exponent's sign says.
                std::size_t e = number.find('e');
                v = e != std::string::npos && number[e + 1] == '-' ? 0 : HUGE_VAL;
            }
            end = k;
        }
    }
    if (used) {
        if (end) {
            while (blank(end)) ++end;
        }
        *used = end;
    }
    return negative ? -v : v;
}

Executor::Executor(const Program& program, vkl::Runtime& runtime)
    : p_(program), rt_(runtime), nums_(program.numNames.size() + static_cast<std::size_t>(program.numStack) + 1, 0.0),
      strs_(program.strNames.size()), numArrays_(program.numArrayNames.size()),
      strArrays_(program.strArrayNames.size()), defined_(program.fnNames.size(), -1),
      ss_(static_cast<std::size_t>(program.strStack) + 1), stop_(&runtime.meeting->stop),
      inverses_(program.numbers.size(), 0.0) {
    // A run starts with no line of an earlier one waiting to be printed.
    rt_.screen.pending.clear();
    for (std::size_t i = 0; i < inverses_.size(); ++i) {
        const double d = program.numbers[i];
        if (d >= 1 && d < 2147483648.0 && d == static_cast<double>(static_cast<std::int64_t>(d))) inverses_[i] = 1 / d;
    }
}

std::optional<Error> Executor::run() {
    rt_.randomize();
    return resume(0);
}

std::optional<Error> Executor::resume(std::int32_t pc) {
    pc_ = pc;
    stopped_ = false;
    continueAt_ = -1;
    budget_ = kJumpsPerClockLook;
    lastPump_ = std::chrono::steady_clock::now();
    auto error = [this](ErrorCode code, std::string arg, bool reached = false) {
        // What the program printed before the error comes before the error's message (unless Stop cuts it short).
        try {
            if (!rt_.screen.pending.empty()) flush(0);
        } catch (const vkl::Break&) {
            rt_.clearstop();
        }
        std::int32_t at = pc_ > 0 ? pc_ - 1 : 0;
        return Error{code, p_.lineOf.empty() ? 0 : p_.lineOf[static_cast<std::size_t>(at)], 0, std::move(arg), reached};
    };
    try {
        while (!(trace_ ? execute<true>() : execute<false>())) {}
    } catch (const Error& e) {
        // The runtime's own failures pass out when asked; every other error is the program's.
        if (e.code == ErrorCode::Failure && passRuntimeErrors_) throw;
        return error(e.code, e.arg, e.reached);
    } catch (const OutOfBudget&) {
        return std::nullopt;
    } catch (const vkl::Break&) {
        // Stop: the run ends as at STOP, in the line it was in, with what it had printed shown. When the
        // session is closing, the Break goes on to the caller: nothing more is printed.
        rt_.clearstop();
        rt_.checkstop();
        if (!rt_.screen.pending.empty()) flush(0);
        stopped_ = true;
        stopLine_ = p_.lineOf.empty() ? 0 : p_.lineOf[static_cast<std::size_t>(pc_ > 0 ? pc_ - 1 : 0)];
        return std::nullopt;
    } catch (const snd::WaveNotFound& e) {
        if (passRuntimeErrors_) throw;
        return error(ErrorCode::MissingWave, e.wavename());
    } catch (const std::bad_alloc&) {
        return error(ErrorCode::TooLarge, {});
    } catch (const std::length_error&) {
        return error(ErrorCode::TooLarge, {});
    }
    return std::nullopt;
}

void Executor::clear() {
    carried_ = {};
    std::fill(nums_.begin(), nums_.begin() + static_cast<std::ptrdiff_t>(p_.numNames.size()), 0.0);
    for (std::string& t : strs_) t.clear();
    numArrays_.assign(numArrays_.size(), NumArray{});
    strArrays_.assign(strArrays_.size(), StrArray{});
    std::fill(defined_.begin(), defined_.end(), -1);
    loops_.clear();
    calls_.clear();
}

void Executor::pump() {
    budget_ = kJumpsPerClockLook;
    if (jumpLimit_ >= 0 && --jumpLimit_ < 0) throw OutOfBudget{};
    auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ < kPumpInterval) return;
    flush(1); // a program that computes for long still shows and says what it has printed
    rt_.host().checkInput();
    lastPump_ = std::chrono::steady_clock::now();
}

void Executor::jump(std::int32_t pc, std::int32_t line) {
    if (pc < 0) throw Error(ErrorCode::MissingLine, std::to_string(line), true);
    // A loop ends at Stop: every loop jumps.
    if (stop_->load(std::memory_order_relaxed)) throw vkl::Break();
    pc_ = pc;
    if (--budget_ == 0) pump();
}

void Executor::gosub(std::int32_t pc, std::int32_t line) {
    if (pc < 0) throw Error(ErrorCode::MissingLine, std::to_string(line), true);
    if (calls_.size() >= kMaxGosubs) throw Error(ErrorCode::TooManyGosubs);
    calls_.push_back({pc_, loops_.size()});
    jump(pc, line);
}

template <class Array> std::size_t Executor::element(Array& a, int n, const double* index) {
    if (a.dims == 0) {
        // An array used before any DIM has the indices 0 to 10 in each dimension.
        std::size_t total = 1;
        for (int i = 0; i < n; ++i) total *= 11;
        if (total > kMaxElements) throw Error(ErrorCode::TooLarge);
        a.dims = n;
        std::fill(a.bound, a.bound + n, 10);
        a.top = n == 1 ? 10 : -1;
        a.v.assign(total, {});
    }
    if (n != a.dims) throw Error(ErrorCode::BadIndex);
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) {
        double x = nearest(index[i]);
        if (!(x >= 0 && x <= a.bound[i])) throw Error(ErrorCode::BadIndex);
        at = at * static_cast<std::size_t>(a.bound[i] + 1) + static_cast<std::size_t>(x);
    }
    return at;
}

template <class Array> void Executor::dim(Array& a, int n, const double* bounds) {
    if (a.dims != 0) throw Error(ErrorCode::AlreadyDimensioned);
    std::size_t total = 1;
    std::int32_t b[kMaxDims] = {};
    for (int i = 0; i < n; ++i) {
        double x = nearest(bounds[i]);
        if (!(x >= 0)) throw Error(ErrorCode::BadIndex);
        if (x >= static_cast<double>(kMaxElements)) throw Error(ErrorCode::TooLarge);
        b[i] = static_cast<std::int32_t>(x);
        total *= static_cast<std::size_t>(b[i]) + 1;
        if (total > kMaxElements) throw Error(ErrorCode::TooLarge);
    }
    a.v.assign(total, {});
    a.dims = n;
    std::copy(b, b + kMaxDims, a.bound);
    a.top = n == 1 ? b[0] : -1;
}

void Executor::forpush(std::int32_t counter, double limit, double step, std::int32_t after) {
    // A FOR on a counter that already has an open loop restarts it: that loop and those inside it close.
    std::size_t base = calls_.empty() ? 0 : calls_.back().loops;
    for (std::size_t i = loops_.size(); i > base; --i)
        if (loops_[i - 1].counter == counter) {
            loops_.resize(i - 1);
            break;
        }
    double& v = nums_[static_cast<std::size_t>(counter)];
    if ((step > 0 && v > limit) || (step < 0 && v < limit)) {
        // Already past its limit: the body is skipped, and its NEXT counts once, as the classic interpreters
        // leave the counter (FOR I = 5 TO 1 leaves I at 6).
        if (after < 0) throw Error(ErrorCode::ForWithoutNext);
        const std::int32_t named = p_.code[static_cast<std::size_t>(after - 1)].a;
        if (named >= 0 && named != counter) throw Error(ErrorCode::NextWithoutFor);
        v = finite(v + step);
        jump(after, 0);
        return;
    }
    loops_.push_back({counter, limit, step, pc_});
}

void Executor::next(std::int32_t counter) {
    std::size_t base = calls_.empty() ? 0 : calls_.back().loops;
    std::size_t i = loops_.size();
    if (counter >= 0)
        while (i > base && loops_[i - 1].counter != counter) --i;
    if (i <= base) throw Error(ErrorCode::NextWithoutFor);
    loops_.resize(i); // NEXT of an outer counter closes the loops inside it
    Loop& l = loops_.back();
    double& v = nums_[static_cast<std::size_t>(l.counter)];
    v = finite(v + l.step);
    // The body has run once already; it runs again while the counter has not passed the limit. A step of
    // 0 never passes it: the loop goes on, as a classic one does.
    if ((l.step > 0 && v <= l.limit) || (l.step < 0 && v >= l.limit) || l.step == 0) jump(l.body, 0);
    else loops_.pop_back();
}

const DataItem& Executor::read() {
    if (data_ >= p_.data.size()) throw Error(ErrorCode::OutOfData);
    return p_.data[data_++];
}

void Executor::flush(std::uint8_t mode) {
    if (rt_.screen.pending.empty() && mode == 1) return;
    std::string text;
    text.swap(rt_.screen.pending);
    if (!text.empty() || mode == 0) rt_.printtext(text, mode);
}

void Executor::printitem(const std::string& item) {
    if (rt_.screen.pending.size() + item.size() > kMaxText) throw Error(ErrorCode::TooLarge);
    // An item that does not fit in the rest of the line begins a new one, unless the line is empty or the
    // item begins a line of its own; one longer than a line runs on over the next ones.
    std::size_t width = 0;
    bool ownLine = false;
    for (char c : item) {
        if (c == '\r' || c == '\n') {
            ownLine = true;
            break;
        }
        if (static_cast<unsigned char>(c) >= ' ') ++width;
    }
    const std::size_t c = rt_.screen.printcolumn();
    if (!ownLine && c > 1 && c - 1 + width > static_cast<std::size_t>(vkl::kScreenColumns)) flush(0);
    rt_.screen.pending += item;
    // CHR$(10) and CHR$(13) in a printed text begin a new line, as on a classic terminal.
    for (std::size_t at; (at = rt_.screen.pending.find_first_of("\r\n")) != std::string::npos;) {
        std::string done = rt_.screen.pending.substr(0, at);
        rt_.screen.pending.erase(0, at + 1);
        rt_.printtext(done, 0);
    }
}

std::string Executor::ask(std::int32_t prompt, bool question) {
    if (prompt >= 0) rt_.screen.pending += p_.texts[static_cast<std::size_t>(prompt)];
    if (question) rt_.screen.pending += "? ";
    flush(1);
    std::string answer = rt_.inputline();
    // The answer stands on the screen after the prompt and ends its line; the typist has heard it already.
    rt_.echo(answer);
    return answer;
}

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Splits an answer into its comma-separated items, one for each kind; false when it does not fit them:
// too few or too many items, or an item of a number that is not one. A quoted item may hold commas.
bool splitanswer(const std::string& a, const std::string& kinds, std::vector<std::string>& out) {
    out.clear();
    std::size_t i = 0;
    for (;;) {
        while (i < a.size() && (a[i] == ' ' || a[i] == '\t')) ++i;
        std::string field;
        bool quoted = i < a.size() && a[i] == '"';
        if (quoted) {
            std::size_t close = a.find('"', i + 1);
            if (close == std::string::npos) close = a.size();
            field = a.substr(i + 1, close - i - 1);
            i = std::min(close + 1, a.size());
            while (i < a.size() && (a[i] == ' ' || a[i] == '\t')) ++i;
            if (i < a.size() && a[i] != ',') return false;
        } else {
            std::size_t start = i;
            while (i < a.size() && a[i] != ',') ++i;
            field = std::string(trimmed(std::string_view(a).substr(start, i - start)));
        }
        if (out.size() >= kinds.size()) return false;
        if (kinds[out.size()] == 'n') {
            std::size_t used = 0;
            double v = numberat(field, &used);
            if (quoted || (!field.empty() && used != field.size()) || !std::isfinite(v)) return false;
        }
        out.push_back(std::move(field));
        if (i < a.size() && a[i] == ',') {
            ++i;
            continue;
        }
        return out.size() == kinds.size();
    }
}

} // namespace

void Executor::input(const InputSpec& spec) {
    for (;;) {
        if (splitanswer(ask(spec.prompt, spec.question), spec.kinds, fields_)) return;
        // Not a run-time error: the question comes again.
        rt_.printtext(loc::GetString(kRedoMessage), 0);
    }
}

void Executor::printzone() {
    // Zones of 14 columns, as many as fit whole in a line; from the last one on, "," begins a new line.
    const std::size_t c = rt_.screen.printcolumn();
    const std::size_t next = (c - 1) / kZone + 1;
    if (next >= static_cast<std::size_t>(vkl::kScreenColumns) / kZone) {
        flush(0);
        return;
    }
    rt_.screen.pending.append(1 + kZone * next - c, ' ');
}

void Executor::printtab(double n) {
    // Columns past the width wrap; a column left of the cursor is on the next line.
    const long to = (std::max(0L, columns(n) - 1) % vkl::kScreenColumns) + 1;
    const auto c = static_cast<long>(rt_.screen.printcolumn());
    if (to < c) {
        flush(0);
        rt_.screen.pending.append(static_cast<std::size_t>(to - 1), ' ');
    } else {
        rt_.screen.pending.append(static_cast<std::size_t>(to - c), ' ');
    }
}

void Executor::printspc(double n) {
    rt_.screen.pending.append(static_cast<std::size_t>(columns(n) % vkl::kScreenColumns), ' ');
}

void Executor::trace(std::int32_t pc) {
    if (!p_.lineStart[static_cast<std::size_t>(pc)]) return;
    rt_.screen.pending += "[" + std::to_string(p_.lineOf[static_cast<std::size_t>(pc)]) + "]";
    flush(1);
}

// Where the compiler allows it, each instruction ends with the jump to the next one's code, found in a table by
// its Op, rather than with a return to one switch: one jump less per instruction, and each has its own history in
// the processor's prediction of jumps.
// Either way an instruction of the list without its handler stops the build: its label in the table is not
// defined, or the switch lacks its case (-Wswitch, an error here). VKL_SWITCH builds the switch with GCC or Clang
// as well.
#if defined(__GNUC__) && !defined(VKL_SWITCH)
#define VKL_THREADED 1
#else
#define VKL_THREADED 0
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic" // the addresses of labels and the jumps to them
#pragma GCC diagnostic error "-Wswitch"
#elif defined(_MSC_VER)
#pragma warning(push)
#pragma warning(error : 4062) // an enumerator without its case
#endif

template <bool Trace> bool Executor::execute() {
    const Instr* code = p_.code.data();
    const double* numbers = p_.numbers.data();
    double* vars = nums_.data(); // moves only when a function's body needs more stack
    double* ns = vars + p_.numNames.size();
    std::string* ss = ss_.data();
    const Instr* ip = code + pc_; // the next instruction; pc_ is brought up to date for the helpers that use it
    auto here = [&] { return static_cast<std::int32_t>(ip - code); };
    int n = 0; // number stack: ns[0..n)
    int s = 0; // text stack: ss[0..s)
    // The right operand of an operator on two numbers: from the stack, or the instruction's constant or variable.
    auto right = [&](const Instr& in) { return in.b == 0 ? ns[--n] : in.b == 1 ? numbers[in.a] : vars[in.a]; };
    // The element of the number array a at the variable b plus c (NumElemV, AddE, SubE).
    auto elementv = [&](const Instr& in) {
        NumArray& a = numArrays_[static_cast<std::size_t>(in.a)];
        const double x = vars[in.b] + in.c;
        std::size_t at;
        if (!quickindex(a, x, at)) {
            if (in.c != 0) finite(x); // as the sum of its own instruction would have been checked
            at = element(a, 1, &x);
        }
        return a.v[at];
    };
#if VKL_THREADED
    // The address of each instruction's code, by its Op; every one is filled.
    const void* labels[kOpCount] = {};
#define VKL_LABEL(NAME, ...) labels[static_cast<std::size_t>(Op::NAME)] = &&op_##NAME;
    VKL_INSTRUCTIONS(VKL_LABEL)
#undef VKL_LABEL
#define VKL_OP(NAME) op_##NAME:
#define VKL_NEXT                                                                                                       \
    do {                                                                                                               \
        if constexpr (Trace) trace(here());                                                                            \
        in = ip++;                                                                                                     \
        goto* labels[static_cast<std::size_t>(in->op)];                                                                \
    } while (false)
#else
#define VKL_OP(NAME) case Op::NAME:
#define VKL_NEXT break
#endif
    const Instr* in = ip;
    try {
#if VKL_THREADED
        VKL_NEXT;
        {
#else
        for (;;) {
            if constexpr (Trace) trace(here());
            in = ip++;
            switch (in->op) {
#endif
            VKL_OP(NumConst)
            ns[n++] = numbers[in->a];
            VKL_NEXT;
            VKL_OP(NumVar)
            ns[n++] = vars[in->a];
            VKL_NEXT;
            VKL_OP(NumElemV)
            ns[n++] = elementv(*in);
            VKL_NEXT;
            VKL_OP(AddE)
            ns[n - 1] = finite(ns[n - 1] + elementv(*in));
            VKL_NEXT;
            VKL_OP(SubE)
            ns[n - 1] = finite(ns[n - 1] - elementv(*in));
            VKL_NEXT;
            VKL_OP(NumElem) {
                NumArray& a = numArrays_[static_cast<std::size_t>(in->a)];
                n -= in->b;
                std::size_t at;
                if (in->b != 1 || !quickindex(a, ns[n], at)) at = element(a, in->b, ns + n);
                ns[n++] = a.v[at];
            }
            VKL_NEXT;
            VKL_OP(StrConst)
            ss[s++] = p_.texts[static_cast<std::size_t>(in->a)];
            VKL_NEXT;
            VKL_OP(StrVar)
            ss[s++] = strs_[static_cast<std::size_t>(in->a)];
            VKL_NEXT;
            VKL_OP(StrElem) {
                StrArray& a = strArrays_[static_cast<std::size_t>(in->a)];
                n -= in->b;
                ss[s++] = a.v[element(a, in->b, ns + n)];
            }
            VKL_NEXT;
            VKL_OP(Neg)
            ns[n - 1] = -ns[n - 1];
            VKL_NEXT;
// An operator on two numbers with its three kinds of right operand: the stack, a constant, a variable.
#define VKL_BINARY(NAME, RESULT)                                                                                       \
    VKL_OP(NAME) {                                                                                                     \
        const double r = ns[--n];                                                                                      \
        const double l = ns[n - 1];                                                                                    \
        ns[n - 1] = RESULT;                                                                                            \
        VKL_NEXT;                                                                                                      \
    }                                                                                                                  \
    VKL_OP(NAME##C) {                                                                                                  \
        const double r = numbers[in->a];                                                                               \
        const double l = ns[n - 1];                                                                                    \
        ns[n - 1] = RESULT;                                                                                            \
        VKL_NEXT;                                                                                                      \
    }                                                                                                                  \
    VKL_OP(NAME##V) {                                                                                                  \
        const double r = vars[in->a];                                                                                  \
        const double l = ns[n - 1];                                                                                    \
        ns[n - 1] = RESULT;                                                                                            \
        VKL_NEXT;                                                                                                      \
    }
            VKL_BINARY(Add, finite(l + r))
            VKL_BINARY(Sub, finite(l - r))
            VKL_BINARY(Mul, finite(l * r))
            VKL_BINARY(Div, divide(l, r))
            VKL_BINARY(Eq, truth(l == r))
            VKL_BINARY(Ne, truth(l != r))
            VKL_BINARY(Lt, truth(l < r))
            VKL_BINARY(Gt, truth(l > r))
            VKL_BINARY(Le, truth(l <= r))
            VKL_BINARY(Ge, truth(l >= r))
#undef VKL_BINARY
            VKL_OP(Mod)
            VKL_OP(IntDiv) {
                if (in->op == Op::Mod && in->b == 1 && inverses_[static_cast<std::size_t>(in->a)] > 0) {
                    // A whole number MOD a whole constant (a counter MOD 7): a multiplication by the constant's
                    // inverse rather than a division, which costs as much as the rest of the loop.
                    const double x = in->c ? vars[in->c - 1] : ns[n - 1];
                    const auto xi = static_cast<std::int64_t>(x);
                    if (std::fabs(x) < 2147483648.0 && static_cast<double>(xi) == x) {
                        if (!in->c) --n;
                        ns[n++] = wholemod(xi, static_cast<std::int64_t>(numbers[in->a]),
                                           inverses_[static_cast<std::size_t>(in->a)]);
                        VKL_NEXT;
                    }
                }
                double d = right(*in);
                if (in->c) ns[n++] = vars[in->c - 1]; // the left operand is a variable (only with the right one given)
                if (in->op == Op::Mod && std::fabs(ns[n - 1]) < 2147483648.0 && std::fabs(d) < 2147483648.0) {
                    // Both whole already (a counter MOD a variable): nothing to round, one whole division.
                    const auto xi = static_cast<std::int32_t>(ns[n - 1]), di = static_cast<std::int32_t>(d);
                    if (xi == ns[n - 1] && di == d && di != 0) {
                        ns[n - 1] = static_cast<double>(xi % di);
                        VKL_NEXT;
                    }
                }
                d = nearest(d);
                if (d == 0) throw Error(ErrorCode::DivisionByZero);
                double x = nearest(ns[n - 1]);
                if (in->op == Op::IntDiv) ns[n - 1] = std::trunc(x / d);
                else if (std::fabs(x) < 2147483648.0 && std::fabs(d) < 2147483648.0) // quicker than fmod
                    ns[n - 1] = static_cast<double>(static_cast<std::int32_t>(x) % static_cast<std::int32_t>(d));
                else ns[n - 1] = std::fmod(x, d);
            }
            VKL_NEXT;
            VKL_OP(Pow) {
                double r = right(*in);
                ns[n - 1] = power(ns[n - 1], r);
            }
            VKL_NEXT;
            VKL_OP(StrEq)
            VKL_OP(StrNe)
            VKL_OP(StrLt)
            VKL_OP(StrGt)
            VKL_OP(StrLe)
            VKL_OP(StrGe) {
                s -= 2;
                // Byte by byte, as unsigned characters: std::string's compare does exactly that.
                int c = ss[s].compare(ss[s + 1]);
                bool r = in->op == Op::StrEq   ? c == 0
                         : in->op == Op::StrNe ? c != 0
                         : in->op == Op::StrLt ? c < 0
                         : in->op == Op::StrGt ? c > 0
                         : in->op == Op::StrLe ? c <= 0
                                               : c >= 0;
                ns[n++] = truth(r);
            }
            VKL_NEXT;
            VKL_OP(Not)
            ns[n - 1] = ~whole(ns[n - 1]);
            VKL_NEXT;
            VKL_OP(And) {
                double r = right(*in);
                ns[n - 1] = whole(ns[n - 1]) & whole(r);
            }
            VKL_NEXT;
            VKL_OP(Or) {
                double r = right(*in);
                ns[n - 1] = whole(ns[n - 1]) | whole(r);
            }
            VKL_NEXT;
            VKL_OP(Xor) {
                double r = right(*in);
                ns[n - 1] = whole(ns[n - 1]) ^ whole(r);
            }
            VKL_NEXT;
            VKL_OP(ToInt) {
                double r = std::round(ns[n - 1]);
                if (!(r >= -32768 && r <= 32767)) throw Error(ErrorCode::Overflow);
                ns[n - 1] = r;
            }
            VKL_NEXT;
            VKL_OP(Concat)
            --s;
            if (ss[s - 1].size() + ss[s].size() > kMaxText) throw Error(ErrorCode::TooLarge);
            ss[s - 1] += ss[s];
            VKL_NEXT;
            VKL_OP(FnInkey)
            flush(1);
            ss[s++] = rt_.inkey();
            VKL_NEXT;
            VKL_OP(FnRnd)
            ns[n - 1] = rt_.rnd(ns[n - 1]);
            VKL_NEXT;
            VKL_OP(FnRnd1)
            ns[n++] = rt_.rnd(1);
            VKL_NEXT;
            VKL_OP(FnTime)
            ss[s++] = rt_.timestr();
            VKL_NEXT;
            VKL_OP(FnLeft) {
                --n;
                std::int32_t k = integer(ns[n]);
                std::string& t = ss[s - 1];
                t.resize(k <= 0 ? 0 : std::min(t.size(), static_cast<std::size_t>(k))); // in place: no new text
            }
            VKL_NEXT;
            VKL_OP(FnRight) {
                --n;
                std::string& t = ss[s - 1];
                std::int32_t k = integer(ns[n]);
                if (k <= 0) t.clear();
                else if (static_cast<std::size_t>(k) < t.size()) t.erase(0, t.size() - static_cast<std::size_t>(k));
            }
            VKL_NEXT;
            VKL_OP(FnMid2)
            VKL_OP(FnMid3) {
                double count = kMaxText;
                if (in->op == Op::FnMid3) count = nearest(ns[--n]);
                double start = nearest(ns[--n]);
                if (!(start >= 1) || !(count >= 0)) throw Error(ErrorCode::BadArgument, "MID$");
                const std::string& of = in->b ? strs_[static_cast<std::size_t>(in->a)] : ss[s - 1];
                std::size_t from =
                    start > static_cast<double>(of.size()) ? of.size() : static_cast<std::size_t>(start) - 1;
                std::size_t len = count > static_cast<double>(kMaxText) ? kMaxText : static_cast<std::size_t>(count);
                if (in->b) {
                    ss[s++].assign(of, from, len);
                } else {
                    std::string& t = ss[s - 1];
                    t.erase(0, from); // in place: no new text
                    if (len < t.size()) t.resize(len);
                }
            }
            VKL_NEXT;
            VKL_OP(FnLen)
            if (in->b) ns[n++] = static_cast<double>(strs_[static_cast<std::size_t>(in->a)].size());
            else --s, ns[n++] = static_cast<double>(ss[s].size());
            VKL_NEXT;
            VKL_OP(FnVal)
            --s, ns[n++] = finite(numberat(ss[s]));
            VKL_NEXT;
            VKL_OP(FnStr)
            ss[s++] = formatnumber(ns[--n]);
            VKL_NEXT;
            VKL_OP(FnChr) {
                double c = nearest(ns[--n]);
                if (!(c >= 0 && c < 256)) throw Error(ErrorCode::BadArgument, "CHR$");
                ss[s++] = std::string(1, static_cast<char>(static_cast<unsigned char>(c)));
            }
            VKL_NEXT;
            VKL_OP(FnAsc) {
                const std::string& of = in->b ? strs_[static_cast<std::size_t>(in->a)] : ss[--s];
                if (of.empty()) throw Error(ErrorCode::BadArgument, "ASC");
                ns[n++] = static_cast<unsigned char>(of[0]);
            }
            VKL_NEXT;
// A function of one number that takes the top of the stack, x, and leaves its result there.
#define VKL_UNARY(NAME, RESULT)                                                                                        \
    VKL_OP(NAME) {                                                                                                     \
        const double x = ns[n - 1];                                                                                    \
        ns[n - 1] = RESULT;                                                                                            \
    }                                                                                                                  \
    VKL_NEXT;
            VKL_UNARY(FnInt, std::floor(x))
            VKL_UNARY(FnFix, std::trunc(x))
            VKL_UNARY(FnCint, std::round(x))
            VKL_UNARY(FnAbs, std::fabs(x))
            VKL_UNARY(FnSgn, x > 0 ? 1 : x < 0 ? -1 : 0)
            VKL_OP(FnSqr)
            if (ns[n - 1] < 0) throw Error(ErrorCode::BadArgument, "SQR");
            ns[n - 1] = std::sqrt(ns[n - 1]);
            VKL_NEXT;
            VKL_UNARY(FnSin, std::sin(x))
            VKL_UNARY(FnCos, std::cos(x))
            VKL_UNARY(FnTan, finite(std::tan(x)))
            VKL_UNARY(FnAtn, std::atan(x))
            VKL_UNARY(FnExp, finite(std::exp(x)))
            VKL_OP(FnLog)
            if (!(ns[n - 1] > 0)) throw Error(ErrorCode::BadArgument, "LOG");
            ns[n - 1] = std::log(ns[n - 1]);
            VKL_NEXT;
#undef VKL_UNARY
            VKL_OP(FnPeek)
            if (!address(ns[n - 1])) throw Error(ErrorCode::BadArgument, "PEEK");
            ns[n - 1] = rt_.peek(nearest(ns[n - 1]));
            VKL_NEXT;
            VKL_OP(FnSpace) {
                double k = nearest(ns[--n]);
                if (!(k >= 0 && k <= static_cast<double>(kMaxText))) throw Error(ErrorCode::BadArgument, "SPACE$");
                ss[s++] = std::string(static_cast<std::size_t>(k), ' ');
            }
            VKL_NEXT;
            VKL_OP(FnString)
            VKL_OP(FnStringS) {
                char c = 0;
                if (in->op == Op::FnString) {
                    double given = nearest(ns[--n]);
                    if (!(given >= 0 && given < 256)) throw Error(ErrorCode::BadArgument, "STRING$");
                    c = static_cast<char>(static_cast<unsigned char>(given));
                } else {
                    --s;
                    if (ss[s].empty()) throw Error(ErrorCode::BadArgument, "STRING$");
                    c = ss[s][0];
                }
                double k = nearest(ns[--n]);
                if (!(k >= 0 && k <= static_cast<double>(kMaxText))) throw Error(ErrorCode::BadArgument, "STRING$");
                ss[s++] = std::string(static_cast<std::size_t>(k), c);
            }
            VKL_NEXT;
            VKL_OP(FnInstr2)
            VKL_OP(FnInstr3) {
                s -= 2;
                double start = 1;
                if (in->op == Op::FnInstr3) start = nearest(ns[--n]);
                if (!(start >= 1 && start < 256.0 * 65536)) throw Error(ErrorCode::BadArgument, "INSTR");
                auto from = static_cast<std::size_t>(start) - 1;
                std::size_t at = from > ss[s].size() ? std::string::npos : ss[s].find(ss[s + 1], from);
                ns[n++] = at == std::string::npos ? 0 : static_cast<double>(at + 1);
            }
            VKL_NEXT;
            VKL_OP(FnPos)
            ns[n - 1] = static_cast<double>(rt_.screen.printcolumn());
            VKL_NEXT;
            VKL_OP(FnUcase)
            VKL_OP(FnLcase)
            for (char& c : ss[s - 1])
                c = static_cast<char>(in->op == Op::FnUcase ? std::toupper(static_cast<unsigned char>(c))
                                                            : std::tolower(static_cast<unsigned char>(c)));
            VKL_NEXT;
            VKL_OP(FnCall) {
                // The definition that ran last; none yet is the classic "undefined user function".
                const std::int32_t d = defined_[static_cast<std::size_t>(in->a)];
                const std::string& name = p_.fnNames[static_cast<std::size_t>(in->a)];
                if (d < 0) throw Error(ErrorCode::UndefinedFunction, name, true);
                const Function& f = p_.functions[static_cast<std::size_t>(d)];
                if (frames_.size() >= kMaxGosubs) throw Error(ErrorCode::TooComplex);
                int nn = in->b & 0xFF, sn = (in->b >> 8) & 0xFF;
                const auto texts = std::count(f.kinds.begin(), f.kinds.end(), 's');
                if (sn != texts || nn + sn != static_cast<int>(f.kinds.size()))
                    throw Error(ErrorCode::ArgumentCount, name, true);
                FnFrame frame{here(), {}, {}};
                int ni = n - nn, si = s - sn;
                for (std::size_t k = 0; k < f.kinds.size(); ++k) {
                    auto slot = static_cast<std::size_t>(f.params[k]);
                    if (f.kinds[k] == 'n') {
                        frame.nums.push_back(nums_[slot]);
                        nums_[slot] = ns[ni++];
                    } else {
                        frame.strs.push_back(std::move(strs_[slot]));
                        strs_[slot] = std::move(ss[si++]);
                    }
                }
                n -= nn;
                s -= sn;
                frames_.push_back(std::move(frame));
                // The body's values go above the caller's: the stacks grow when they must.
                if (p_.numNames.size() + static_cast<std::size_t>(n + f.numStack + 1) > nums_.size()) {
                    nums_.resize(p_.numNames.size() + static_cast<std::size_t>(n + f.numStack) * 2 + 1);
                    vars = nums_.data();
                    ns = vars + p_.numNames.size();
                }
                if (static_cast<std::size_t>(s + f.strStack + 1) > ss_.size()) {
                    ss_.resize(static_cast<std::size_t>(s + f.strStack) * 2 + 1);
                    ss = ss_.data();
                }
                ip = code + f.entry;
            }
            VKL_NEXT;
            VKL_OP(FnReturn) {
                if (frames_.empty()) throw Error(ErrorCode::ReturnWithoutGosub);
                const Function& f = p_.functions[static_cast<std::size_t>(in->a)];
                FnFrame& frame = frames_.back();
                std::size_t ni = frame.nums.size(), si = frame.strs.size();
                for (std::size_t k = f.kinds.size(); k-- > 0;) {
                    auto slot = static_cast<std::size_t>(f.params[k]);
                    if (f.kinds[k] == 'n') nums_[slot] = frame.nums[--ni];
                    else strs_[slot] = std::move(frame.strs[--si]);
                }
                ip = code + frame.resume;
                frames_.pop_back();
            }
            VKL_NEXT;
            VKL_OP(Skip)
            ip = code + in->a;
            VKL_NEXT;
            VKL_OP(Def) {
                const Function& f = p_.functions[static_cast<std::size_t>(in->a)];
                defined_[static_cast<std::size_t>(f.name)] = in->a;
                ip = code + f.end;
            }
            VKL_NEXT;
            VKL_OP(Fail) {
                const Error& e = p_.faults[static_cast<std::size_t>(in->a)];
                throw Error(e.code, e.arg, true);
            }

            VKL_OP(LetNum)
            vars[in->a] = ns[--n];
            VKL_NEXT;
            VKL_OP(LetNumElemV) {
                NumArray& a = numArrays_[static_cast<std::size_t>(in->a)];
                std::size_t at;
                if (!quickindex(a, vars[in->b], at)) at = element(a, 1, vars + in->b);
                a.v[at] = ns[--n];
            }
            VKL_NEXT;
            VKL_OP(LetStr)
            strs_[static_cast<std::size_t>(in->a)].swap(ss[--s]);
            VKL_NEXT;
            VKL_OP(LetAdd)
            vars[in->a] = finite(vars[in->a] + ns[--n]);
            VKL_NEXT;
            VKL_OP(LetSub)
            vars[in->a] = finite(vars[in->a] - ns[--n]);
            VKL_NEXT;
            VKL_OP(AppendStr) {
                std::string& v = strs_[static_cast<std::size_t>(in->a)];
                --s;
                if (v.size() + ss[s].size() > kMaxText) throw Error(ErrorCode::TooLarge);
                v += ss[s];
            }
            VKL_NEXT;
            VKL_OP(LetNumElem) {
                NumArray& a = numArrays_[static_cast<std::size_t>(in->a)];
                double v = ns[--n];
                n -= in->b;
                std::size_t at;
                if (in->b != 1 || !quickindex(a, ns[n], at)) at = element(a, in->b, ns + n);
                a.v[at] = v;
            }
            VKL_NEXT;
            VKL_OP(LetStrElem) {
                StrArray& a = strArrays_[static_cast<std::size_t>(in->a)];
                n -= in->b;
                a.v[element(a, in->b, ns + n)].swap(ss[--s]);
            }
            VKL_NEXT;
            VKL_OP(DimNum)
            n -= in->b;
            dim(numArrays_[static_cast<std::size_t>(in->a)], in->b, ns + n);
            VKL_NEXT;
            VKL_OP(DimStr)
            n -= in->b;
            dim(strArrays_[static_cast<std::size_t>(in->a)], in->b, ns + n);
            VKL_NEXT;
            VKL_OP(PrintNum)
            printitem(formatnumber(ns[--n]) + ' ');
            VKL_NEXT;
            VKL_OP(PrintStr)
            printitem(ss[--s]);
            VKL_NEXT;
            VKL_OP(PrintZone)
            printzone();
            VKL_NEXT;
            VKL_OP(PrintTab)
            printtab(ns[--n]);
            VKL_NEXT;
            VKL_OP(PrintSpc)
            printspc(ns[--n]);
            VKL_NEXT;
            VKL_OP(PrintEnd)
            // A line left open by ";" or "," waits for the rest of the line, so that it is spoken whole
            // ("IS IT A " and the animal, the "? " of the INPUT after it); see flush(). A line filled to
            // its last column has moved the cursor to the next one already: the end of the PRINT then
            // leaves an empty line, as on the classic screen.
            if (in->a == 0) {
                const bool filled = rt_.screen.full();
                flush(0);
                if (filled) flush(0);
            }
            VKL_NEXT;
            VKL_OP(Sound) {
                n -= in->a;
                std::vector<double> tones(ns + n, ns + n + in->a);
                n -= 2;
                // Waves 0 to 9, and 10 for the last one again; the rest do not exist.
                if (!(ns[n] > -1 && ns[n] < 11)) {
                    std::string given = formatnumber(ns[n]);
                    throw Error(ErrorCode::WaveRange, given[0] == ' ' ? given.substr(1) : given);
                }
                flush(1);
                rt_.playtones(tones, ns[n + 1], ns[n]);
            }
            VKL_NEXT;
            VKL_OP(Beep)
            flush(1);
            rt_.beep();
            VKL_NEXT;
            VKL_OP(Click)
            flush(1);
            rt_.click(ns[--n]);
            VKL_NEXT;
            VKL_OP(Goto)
            if (in->a >= 0 && budget_ > 1 && !stop_->load(std::memory_order_relaxed)) {
                // The common case of jump(), without the call: the line exists, no Stop, the clock not yet due.
                --budget_;
                ip = code + in->a;
                VKL_NEXT;
            }
            pc_ = here();
            jump(in->a, in->b);
            ip = code + pc_;
            VKL_NEXT;
            VKL_OP(IfFalse)
            if (ns[--n] == 0) ip = code + in->a;
            VKL_NEXT;
            VKL_OP(Gosub)
            if (in->a >= 0 && calls_.size() < kMaxGosubs && budget_ > 1 && !stop_->load(std::memory_order_relaxed)) {
                // The common case of gosub(), as Goto has it.
                calls_.push_back({here(), loops_.size()});
                --budget_;
                ip = code + in->a;
                VKL_NEXT;
            }
            pc_ = here();
            gosub(in->a, in->b);
            ip = code + pc_;
            VKL_NEXT;
            VKL_OP(Return) {
                if (calls_.empty()) throw Error(ErrorCode::ReturnWithoutGosub);
                Call c = calls_.back();
                calls_.pop_back();
                loops_.resize(c.loops);
                ip = code + c.resume;
            }
            VKL_NEXT;
            VKL_OP(ForPush)
            n -= 2;
            pc_ = here();
            forpush(in->a, ns[n], ns[n + 1], in->b);
            ip = code + pc_;
            VKL_NEXT;
            VKL_OP(Next) {
                // The innermost loop of this subroutine, named or not: the common case, without the search.
                if (loops_.size() > (calls_.empty() ? 0 : calls_.back().loops) &&
                    (in->a < 0 || loops_.back().counter == in->a)) {
                    const Loop& l = loops_.back();
                    double& v = vars[l.counter];
                    v = finite(v + l.step);
                    if (l.step > 0 ? v <= l.limit : l.step < 0 ? v >= l.limit : true) {
                        ip = code + l.body;
                        if (--budget_ == 0) pump();
                    } else {
                        loops_.pop_back();
                    }
                    VKL_NEXT;
                }
                pc_ = here();
                next(in->a);
                ip = code + pc_;
            }
            VKL_NEXT;
            VKL_OP(OnGoto)
            VKL_OP(OnGosub) {
                double v = nearest(ns[--n]);
                if (!(v >= 0 && v < 256)) throw Error(ErrorCode::BadArgument, "ON");
                // Values without a target of their own go on with the next statement.
                if (!(v >= 1 && v < in->b + 1.0)) VKL_NEXT;
                const Target& t = p_.targets[static_cast<std::size_t>(in->a + static_cast<std::int32_t>(v) - 1)];
                pc_ = here();
                if (in->op == Op::OnGoto) jump(t.pc, t.line);
                else gosub(t.pc, t.line);
                ip = code + pc_;
            }
            VKL_NEXT;
            VKL_OP(Input)
            input(p_.inputs[static_cast<std::size_t>(in->a)]);
            VKL_NEXT;
            VKL_OP(InputNum)
            ns[n++] = numberat(fields_[static_cast<std::size_t>(in->a)]);
            VKL_NEXT;
            VKL_OP(InputStr)
            ss[s++] = std::move(fields_[static_cast<std::size_t>(in->a)]);
            VKL_NEXT;
            VKL_OP(LineInput)
            ss[s++] = ask(in->b, false);
            VKL_NEXT;
            VKL_OP(Read) {
                const DataItem& d = read();
                if (in->a) {
                    ss[s++] = d.text;
                } else {
                    if (!d.number) throw Error(ErrorCode::TextForNumber);
                    ns[n++] = d.value;
                }
            }
            VKL_NEXT;
            VKL_OP(Restore)
            if (in->a < 0) throw Error(ErrorCode::MissingLine, std::to_string(in->b), true);
            data_ = static_cast<std::size_t>(in->a);
            VKL_NEXT;
            VKL_OP(Randomize)
            rt_.randomize();
            VKL_NEXT;
            VKL_OP(RandomizeN)
            rt_.seedrnd(ns[--n]);
            VKL_NEXT;
            VKL_OP(Poke) {
                n -= 2;
                const double value = nearest(ns[n + 1]);
                if (!address(ns[n]) || !(value >= 0 && value < 256)) throw Error(ErrorCode::BadArgument, "POKE");
                rt_.ram[static_cast<std::size_t>(vkl::trunc32(nearest(ns[n]))) & 0xFFFF] =
                    static_cast<std::uint8_t>(value);
            }
            VKL_NEXT;
            VKL_OP(Cls)
            flush(1);
            rt_.screen.clear();
            rt_.screen.moveto(0, 0);
            rt_.screenchanged();
            VKL_NEXT;
            VKL_OP(Tron)
            VKL_OP(Troff)
            if (trace_ != (in->op == Op::Tron)) {
                trace_ = in->op == Op::Tron;
                pc_ = here();
                return false; // a statement of its own: both stacks are empty
            }
            VKL_NEXT;
            VKL_OP(Clear)
            clear();
            VKL_NEXT;
            VKL_OP(Run)
            clear();
            data_ = 0;
            pc_ = here();
            jump(in->a, in->b);
            ip = code + pc_;
            VKL_NEXT;
            VKL_OP(Stop)
            flush(1);
            stopped_ = true;
            stopLine_ = p_.lineOf[static_cast<std::size_t>(here() - 1)];
            continueAt_ = here();
            return true;
            VKL_OP(End)
            flush(1);
            return true;
#if !VKL_THREADED
        }
#endif
    }
#undef VKL_OP
#undef VKL_NEXT
}
catch (...) {
    pc_ = here(); // the line of an error is the line of the instruction that raised it
    throw;
}
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#elif defined(_MSC_VER)
#pragma warning(pop)
#endif
#undef VKL_THREADED

} // namespace basic
