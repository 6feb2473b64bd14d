// The executor's loop: one switch over the instruction stream, values on two typed stacks.
#include "basic/executor.h"

#include "localization/cp1250.h"
#include "runtime/host.h"
#include "runtime/commands.h"
#include "sound/wave_bank.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <new>
#include <stdexcept>

namespace basic {

namespace {

// Raised by an instruction; run() adds the line and turns it into the Error it returns.
struct RunError {
    ErrorCode code;
    std::string arg;
};

constexpr int kJumpsPerClockLook = 1024;
// A program that never waits still lets the window handle its events this often.
constexpr auto kPumpInterval = std::chrono::milliseconds(20);

double truth(bool b) { return b ? -1 : 0; }

std::int32_t integer(double v) { return vkl::trunc32(v); }

} // namespace

std::string formatnumber(double v) {
    if (v == 0) return "0"; // also -0
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    std::size_t e = s.find('e');
    if (e == std::string::npos) { // inf or nan
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    int exponent = std::atoi(s.c_str() + e + 1);
    if (exponent >= -5 && exponent < 16) {
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        return std::string(buf, r.ptr);
    }
    s[e] = 'E';
    return s;
}

Executor::Executor(const Program& program)
    : p_(program), nums_(program.numNames.size(), 0.0), strs_(program.strNames.size()),
      numArrays_(program.numArrayNames.size()), strArrays_(program.strArrayNames.size()),
      ns_(static_cast<std::size_t>(program.numStack) + 1), ss_(static_cast<std::size_t>(program.strStack) + 1) {}

std::optional<Error> Executor::run() {
    vkl::randomize();
    pc_ = 0;
    budget_ = kJumpsPerClockLook;
    lastPump_ = std::chrono::steady_clock::now();
    auto error = [this](ErrorCode code, std::string arg) {
        std::int32_t at = pc_ > 0 ? pc_ - 1 : 0;
        return Error{code, p_.lineOf.empty() ? 0 : p_.lineOf[static_cast<std::size_t>(at)], 0, std::move(arg)};
    };
    try {
        execute();
    } catch (const RunError& e) {
        return error(e.code, e.arg);
    } catch (const snd::WaveNotFound& e) {
        return error(ErrorCode::MissingWave, e.wavename());
    } catch (const vkl::RuntimeError& e) {
        return error(ErrorCode::Failure, loc::toCp1250(e.what())); // its text is UTF-8
    } catch (const std::bad_alloc&) {
        return error(ErrorCode::TooLarge, {});
    } catch (const std::length_error&) {
        return error(ErrorCode::TooLarge, {});
    }
    return std::nullopt;
}

void Executor::pump() {
    budget_ = kJumpsPerClockLook;
    auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ < kPumpInterval) return;
    vkl::host().processEvents();
    lastPump_ = std::chrono::steady_clock::now();
}

void Executor::jump(std::int32_t pc, std::int32_t line) {
    if (pc < 0) throw RunError{ErrorCode::MissingLine, std::to_string(line)};
    pc_ = pc;
    if (--budget_ == 0) pump();
}

void Executor::gosub(std::int32_t pc, std::int32_t line) {
    if (pc < 0) throw RunError{ErrorCode::MissingLine, std::to_string(line)};
    if (calls_.size() >= kMaxGosubs) throw RunError{ErrorCode::TooManyGosubs, {}};
    calls_.push_back({pc_, loops_.size()});
    jump(pc, line);
}

template <class Array> std::size_t Executor::element(Array& a, int n, const double* index) {
    if (a.dims == 0) {
        // An array used before any DIM has the indices 0 to 10.
        a.dims = n;
        a.bound[0] = a.bound[1] = 10;
        a.v.assign(n == 1 ? 11 : 121, {});
    }
    if (n != a.dims) throw RunError{ErrorCode::BadIndex, {}};
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) {
        double x = index[i];
        if (!(x > -1 && x < a.bound[i] + 1.0)) throw RunError{ErrorCode::BadIndex, {}};
        at = at * static_cast<std::size_t>(a.bound[i] + 1) + static_cast<std::size_t>(x);
    }
    return at;
}

template <class Array> void Executor::dim(Array& a, int n, const double* bounds) {
    if (a.dims != 0) throw RunError{ErrorCode::AlreadyDimensioned, {}};
    std::size_t total = 1;
    std::int32_t b[2] = {0, 0};
    for (int i = 0; i < n; ++i) {
        double x = bounds[i];
        if (!(x > -1)) throw RunError{ErrorCode::BadIndex, {}};
        if (x >= static_cast<double>(kMaxElements)) throw RunError{ErrorCode::TooLarge, {}};
        b[i] = static_cast<std::int32_t>(x);
        total *= static_cast<std::size_t>(b[i]) + 1;
    }
    if (total > kMaxElements) throw RunError{ErrorCode::TooLarge, {}};
    a.v.assign(total, {});
    a.dims = n;
    a.bound[0] = b[0];
    a.bound[1] = b[1];
}

void Executor::forpush(std::int32_t counter, double limit, double step) {
    // A FOR on a counter that already has an open loop restarts it: that loop and those inside it close.
    std::size_t base = calls_.empty() ? 0 : calls_.back().loops;
    for (std::size_t i = loops_.size(); i > base; --i)
        if (loops_[i - 1].counter == counter) {
            loops_.resize(i - 1);
            break;
        }
    loops_.push_back({counter, limit, step, pc_});
}

void Executor::next(std::int32_t counter) {
    std::size_t base = calls_.empty() ? 0 : calls_.back().loops;
    std::size_t i = loops_.size();
    if (counter >= 0)
        while (i > base && loops_[i - 1].counter != counter) --i;
    if (i <= base) throw RunError{ErrorCode::NextWithoutFor, {}};
    loops_.resize(i); // NEXT of an outer counter closes the loops inside it
    Loop& l = loops_.back();
    double& v = nums_[static_cast<std::size_t>(l.counter)];
    v += l.step;
    // The body has run once already; it runs again while the counter has not passed the limit.
    if ((l.step > 0 && v <= l.limit) || (l.step < 0 && v >= l.limit)) jump(l.body, 0);
    else loops_.pop_back();
}

const DataItem& Executor::read() {
    if (data_ >= p_.data.size()) throw RunError{ErrorCode::OutOfData, {}};
    return p_.data[data_++];
}

std::string Executor::input(std::int32_t prompt) {
    if (prompt >= 0) vkl::printtext(p_.texts[static_cast<std::size_t>(prompt)], 1);
    std::string answer = vkl::inputline();
    // The answer stands on the screen after the prompt and ends its line; the typist has heard it already.
    vkl::state().printmode = 0;
    vkl::scrwrite(answer);
    return answer;
}

void Executor::execute() {
    const Instr* code = p_.code.data();
    double* ns = ns_.data();
    std::string* ss = ss_.data();
    int n = 0; // number stack: ns[0..n)
    int s = 0; // text stack: ss[0..s)
    for (;;) {
        const Instr& in = code[pc_++];
        switch (in.op) {
        case Op::NumConst:
            ns[n++] = p_.numbers[static_cast<std::size_t>(in.a)];
            break;
        case Op::NumVar:
            ns[n++] = nums_[static_cast<std::size_t>(in.a)];
            break;
        case Op::NumElem: {
            NumArray& a = numArrays_[static_cast<std::size_t>(in.a)];
            n -= in.b;
            ns[n] = a.v[element(a, in.b, ns + n)];
            ++n;
            break;
        }
        case Op::StrConst:
            ss[s++] = p_.texts[static_cast<std::size_t>(in.a)];
            break;
        case Op::StrVar:
            ss[s++] = strs_[static_cast<std::size_t>(in.a)];
            break;
        case Op::StrElem: {
            StrArray& a = strArrays_[static_cast<std::size_t>(in.a)];
            n -= in.b;
            ss[s++] = a.v[element(a, in.b, ns + n)];
            break;
        }
        case Op::Neg:
            ns[n - 1] = -ns[n - 1];
            break;
        case Op::Add:
            --n, ns[n - 1] += ns[n];
            break;
        case Op::Sub:
            --n, ns[n - 1] -= ns[n];
            break;
        case Op::Mul:
            --n, ns[n - 1] *= ns[n];
            break;
        case Op::Div:
            --n;
            if (ns[n] == 0) throw RunError{ErrorCode::DivisionByZero, {}};
            ns[n - 1] /= ns[n];
            break;
        case Op::Mod: {
            --n;
            double d = std::trunc(ns[n]);
            if (d == 0) throw RunError{ErrorCode::DivisionByZero, {}};
            ns[n - 1] = std::fmod(std::trunc(ns[n - 1]), d);
            break;
        }
        case Op::Pow:
            --n, ns[n - 1] = std::pow(ns[n - 1], ns[n]);
            break;
        case Op::Eq:
            --n, ns[n - 1] = truth(ns[n - 1] == ns[n]);
            break;
        case Op::Ne:
            --n, ns[n - 1] = truth(ns[n - 1] != ns[n]);
            break;
        case Op::Lt:
            --n, ns[n - 1] = truth(ns[n - 1] < ns[n]);
            break;
        case Op::Gt:
            --n, ns[n - 1] = truth(ns[n - 1] > ns[n]);
            break;
        case Op::Le:
            --n, ns[n - 1] = truth(ns[n - 1] <= ns[n]);
            break;
        case Op::Ge:
            --n, ns[n - 1] = truth(ns[n - 1] >= ns[n]);
            break;
        case Op::StrEq:
        case Op::StrNe:
        case Op::StrLt:
        case Op::StrGt:
        case Op::StrLe:
        case Op::StrGe: {
            s -= 2;
            // Byte by byte, as unsigned characters: std::string's compare does exactly that.
            int c = ss[s].compare(ss[s + 1]);
            bool r = in.op == Op::StrEq   ? c == 0
                     : in.op == Op::StrNe ? c != 0
                     : in.op == Op::StrLt ? c < 0
                     : in.op == Op::StrGt ? c > 0
                     : in.op == Op::StrLe ? c <= 0
                                          : c >= 0;
            ns[n++] = truth(r);
            break;
        }
        case Op::Not:
            ns[n - 1] = ~integer(ns[n - 1]);
            break;
        case Op::And:
            --n, ns[n - 1] = integer(ns[n - 1]) & integer(ns[n]);
            break;
        case Op::Or:
            --n, ns[n - 1] = integer(ns[n - 1]) | integer(ns[n]);
            break;
        case Op::Concat:
            --s;
            if (ss[s - 1].size() + ss[s].size() > kMaxText) throw RunError{ErrorCode::TooLarge, {}};
            ss[s - 1] += ss[s];
            break;
        case Op::FnInkey:
            ss[s++] = vkl::inkey();
            break;
        case Op::FnRnd:
            ns[n - 1] = vkl::rnd(ns[n - 1]);
            break;
        case Op::FnTime:
            ss[s++] = vkl::timestr();
            break;
        case Op::FnLeft:
            --n, ss[s - 1] = vkl::leftstr(ss[s - 1], ns[n]);
            break;
        case Op::FnRight: {
            --n;
            std::string& t = ss[s - 1];
            std::int32_t k = integer(ns[n]);
            if (k <= 0) t.clear();
            else if (static_cast<std::size_t>(k) < t.size()) t.erase(0, t.size() - static_cast<std::size_t>(k));
            break;
        }
        case Op::FnMid2:
        case Op::FnMid3: {
            double count = kMaxText;
            if (in.op == Op::FnMid3) count = ns[--n];
            double start = ns[--n];
            std::string& t = ss[s - 1];
            if (!(start >= 1) || !(count >= 0)) throw RunError{ErrorCode::BadArgument, "MID$"};
            std::size_t from = start > static_cast<double>(t.size()) ? t.size() : static_cast<std::size_t>(start) - 1;
            std::size_t len = count > static_cast<double>(kMaxText) ? kMaxText : static_cast<std::size_t>(count);
            t = t.substr(from, len);
            break;
        }
        case Op::FnLen:
            --s, ns[n++] = static_cast<double>(ss[s].size());
            break;
        case Op::FnVal:
            --s, ns[n++] = vkl::val(ss[s]);
            break;
        case Op::FnStr:
            ss[s++] = formatnumber(ns[--n]);
            break;
        case Op::FnChr: {
            double c = ns[--n];
            if (!(c > -1 && c < 256)) throw RunError{ErrorCode::BadArgument, "CHR$"};
            ss[s++] = std::string(1, static_cast<char>(static_cast<unsigned char>(c)));
            break;
        }
        case Op::FnAsc:
            --s;
            if (ss[s].empty()) throw RunError{ErrorCode::BadArgument, "ASC"};
            ns[n++] = static_cast<unsigned char>(ss[s][0]);
            break;
        case Op::FnInt:
            ns[n - 1] = std::floor(ns[n - 1]);
            break;
        case Op::FnAbs:
            ns[n - 1] = std::fabs(ns[n - 1]);
            break;
        case Op::FnSgn:
            ns[n - 1] = ns[n - 1] > 0 ? 1 : ns[n - 1] < 0 ? -1 : 0;
            break;
        case Op::FnSqr:
            if (ns[n - 1] < 0) throw RunError{ErrorCode::BadArgument, "SQR"};
            ns[n - 1] = std::sqrt(ns[n - 1]);
            break;
        case Op::FnPeek:
            ns[n - 1] = vkl::peek(ns[n - 1]);
            break;

        case Op::LetNum:
            nums_[static_cast<std::size_t>(in.a)] = ns[--n];
            break;
        case Op::LetStr:
            strs_[static_cast<std::size_t>(in.a)].swap(ss[--s]);
            break;
        case Op::LetNumElem: {
            NumArray& a = numArrays_[static_cast<std::size_t>(in.a)];
            double v = ns[--n];
            n -= in.b;
            a.v[element(a, in.b, ns + n)] = v;
            break;
        }
        case Op::LetStrElem: {
            StrArray& a = strArrays_[static_cast<std::size_t>(in.a)];
            n -= in.b;
            a.v[element(a, in.b, ns + n)].swap(ss[--s]);
            break;
        }
        case Op::DimNum:
            n -= in.b;
            dim(numArrays_[static_cast<std::size_t>(in.a)], in.b, ns + n);
            break;
        case Op::DimStr:
            n -= in.b;
            dim(strArrays_[static_cast<std::size_t>(in.a)], in.b, ns + n);
            break;
        case Op::PrintNum:
            line_ += formatnumber(ns[--n]);
            break;
        case Op::PrintStr:
            if (line_.size() + ss[s - 1].size() > kMaxText) throw RunError{ErrorCode::TooLarge, {}};
            line_ += ss[--s];
            break;
        case Op::PrintZone: {
            // Zones of 8 columns, counted from where the line will begin on the screen.
            std::size_t column = (vkl::state().cursor.getcolumn() + line_.size()) % vkl::kScreenColumns;
            line_.append(8 - column % 8, ' ');
            break;
        }
        case Op::PrintEnd: {
            std::string text;
            text.swap(line_);
            vkl::printtext(text, static_cast<std::uint8_t>(in.a));
            break;
        }
        case Op::Sound: {
            n -= in.a;
            std::vector<double> tones(ns + n, ns + n + in.a);
            n -= 2;
            vkl::playtones(tones, ns[n + 1], ns[n]);
            break;
        }
        case Op::Beep:
            vkl::beep();
            break;
        case Op::Click:
            vkl::click(ns[--n]);
            break;
        case Op::Goto:
            jump(in.a, in.b);
            break;
        case Op::IfFalse:
            if (ns[--n] == 0) pc_ = in.a;
            break;
        case Op::Gosub:
            gosub(in.a, in.b);
            break;
        case Op::Return: {
            if (calls_.empty()) throw RunError{ErrorCode::ReturnWithoutGosub, {}};
            Call c = calls_.back();
            calls_.pop_back();
            loops_.resize(c.loops);
            pc_ = c.resume;
            break;
        }
        case Op::ForPush:
            n -= 2;
            forpush(in.a, ns[n], ns[n + 1]);
            break;
        case Op::Next:
            next(in.a);
            break;
        case Op::OnGoto:
        case Op::OnGosub: {
            double v = ns[--n];
            // Values without a target of their own go on with the next statement.
            if (!(v >= 1 && v < in.b + 1.0)) break;
            const Target& t = p_.targets[static_cast<std::size_t>(in.a + static_cast<std::int32_t>(v) - 1)];
            if (in.op == Op::OnGoto) jump(t.pc, t.line);
            else gosub(t.pc, t.line);
            break;
        }
        case Op::Input:
            if (in.a) ss[s++] = input(in.b);
            else ns[n++] = vkl::val(input(in.b));
            break;
        case Op::Read: {
            const DataItem& d = read();
            if (in.a) {
                ss[s++] = d.text;
            } else {
                if (!d.number) throw RunError{ErrorCode::TextForNumber, {}};
                ns[n++] = d.value;
            }
            break;
        }
        case Op::Restore:
            if (in.a < 0) throw RunError{ErrorCode::MissingLine, std::to_string(in.b)};
            data_ = static_cast<std::size_t>(in.a);
            break;
        case Op::Randomize:
            vkl::randomize();
            break;
        case Op::End:
            return;
        }
    }
}

} // namespace basic
