// The loader: a hand-written lexer and recursive-descent parser that emit the instruction stream directly.
// A syntax error ends its line only; loading goes on, so every faulty line is reported.
#include "basic/loader.h"

#include "basic/statements.h"
#include "localization/cp1250.h"

#include <algorithm>
#include <cstdio>
#include <charconv>
#include <initializer_list>
#include <cmath>
#include <map>
#include <optional>

namespace basic {

namespace {

constexpr std::int32_t kMaxLine = 99999;
constexpr int kMaxNesting = 100; // expressions nested deeper than this are refused, not recursed into

// The first character of a UTF-8 line that Windows-1250 lacks, or 0.
char32_t firstunmapped(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (len > 1) {
            std::string_view one = s.substr(i, len);
            if (loc::toCp1250(one) == "?") {
                char32_t cp = c & (0xFF >> (len + 1));
                for (std::size_t k = 1; k < one.size(); ++k)
                    cp = (cp << 6) | (static_cast<unsigned char>(one[k]) & 0x3F);
                return cp;
            }
        }
        i += len;
    }
    return 0;
}

bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isdigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Thrown inside one line's parse; the line loop records it and moves on to the next line.

struct Token {
    enum Kind { End, Number, Text, Name, Word, Function, Symbol, Comment } kind = End;
    double number = 0;
    std::string text; // Text: its value; Name: upper case with its "$"; Symbol: the sign
    Keyword keyword = Keyword::None;
    std::size_t begin = 0, end = 0; // where it stands in the line
    bool isText() const { return !text.empty() && text.back() == '$'; }
    bool is(std::string_view sign) const { return kind == Symbol && text == sign; }
    bool is(Keyword k) const { return kind == Word && keyword == k; }
};

enum class Type { Number, Text };

// The stack effect of the instructions whose operands decide it; the list of instructions gives the rest.
constexpr Effect operandEffect(const Instr& in) {
    switch (in.op) {
    case Op::NumElem:
        return {in.b, 1, 0, 0};
    case Op::StrElem:
        return {in.b, 0, 0, 1};
    case Op::Mod:
    case Op::IntDiv:
    case Op::Pow:
    case Op::And:
    case Op::Or:
    case Op::Xor:
        return {(in.b ? 1 : 2) - (in.c ? 1 : 0), 1, 0, 0}; // b: the right operand is in the instruction, c: the left
    case Op::FnMid2:
        return {1, 0, in.b ? 0 : 1, 1};
    case Op::FnMid3:
        return {2, 0, in.b ? 0 : 1, 1};
    case Op::FnLen:
    case Op::FnAsc:
        return {0, 1, in.b ? 0 : 1, 0};
    case Op::FnCall: { // b: number arguments, text arguments << 8, a text result << 16
        int text = in.b >> 16;
        return {in.b & 0xFF, 1 - text, (in.b >> 8) & 0xFF, text};
    }
    case Op::LetNumElem:
        return {in.b + 1, 0, 0, 0};
    case Op::LetStrElem:
        return {in.b, 0, 1, 0};
    case Op::DimNum:
    case Op::DimStr:
        return {in.b, 0, 0, 0};
    case Op::Sound:
        return {in.a + 2, 0, 0, 0};
    case Op::Read:
        return in.a ? Effect{0, 0, 0, 1} : Effect{0, 1, 0, 0};
    default:
        return {kFromOperands}; // the list gives it
    }
}

// Every instruction the list leaves to its operands has its case above.
constexpr bool operandEffectsComplete() {
    for (std::size_t op = 0; op < kOpCount; ++op)
        if (kEffects[op].numPop == kFromOperands && operandEffect({static_cast<Op>(op)}).numPop == kFromOperands)
            return false;
    return true;
}
static_assert(operandEffectsComplete(), "an instruction whose operands decide its stack effect has no case above");

Effect effect(const Instr& in) {
    const Effect& e = kEffects[static_cast<std::size_t>(in.op)];
    return e.numPop == kFromOperands ? operandEffect(in) : e;
}

class Loader {
public:
    LoadResult run(std::string_view bytes);

private:
    using Parse = void (Loader::*)();
    struct StatementEntry {
        Keyword keyword;
        Parse parse;
    };
    static const StatementEntry kStatements[];

    // --- lexer over the current line
    void advance();
    void lexNumber(std::size_t start);
    std::size_t keywordAt(std::size_t at) const; // the length of the keyword or function that begins there
    bool lexKeyword();
    [[noreturn]] void unexpected() const;
    void expect(std::string_view sign);
    void expect(Keyword k, std::string_view name);
    std::string spelling(const Token& t) const { return std::string(line_.substr(t.begin, t.end - t.begin)); }

    // --- emitting
    void emit(Op op, std::int32_t a = 0, std::int32_t b = 0, std::int32_t c = 0);
    void jumpTo(Op op, std::int32_t line);
    std::int32_t lineNumber();
    std::int32_t slot(std::map<std::string, std::int32_t>& slots, std::vector<std::string>& names,
                      const std::string& name);

    // --- statements
    void parseLine(std::size_t start);
    bool parseStatement(); // true: another statement follows without a ":" (after THEN)
    void parseLet() { parseAssignment(true); }
    void parseAssignment(bool let);
    void parseDim();
    void parsePrint();
    void parseSound();
    void parseBeep() { emit(Op::Beep); }
    void parseClick();
    void parseGoto();
    void parseGosub();
    void parseReturn() { emit(Op::Return); }
    void parseEnd() { emit(Op::End); }
    void parseFor();
    void parseNext();
    void parseOn();
    void parseInput();
    void parseData();
    void parseRead();
    void parseRestore();
    void parseRandomize();
    void parseRem();
    bool parseIf();
    void parseElse();
    void parseStop() { emit(Op::Stop); }
    void parseCls() { emit(Op::Cls); }
    void parseTron() { emit(Op::Tron); }
    void parseTroff() { emit(Op::Troff); }
    void parsePoke();
    void parseClear();
    void parseRun();
    void parseSwap();
    void parseWhile();
    void parseWend();
    void parseDef();
    void parseDefType();
    void parseLineInput();
    bool isGo(Keyword k); // GOTO or GO TO, GOSUB or GO SUB: consumed when it is
    std::int32_t function(const std::string& name);
    std::string canonical(std::string name) const;

    // A variable or array element to store into: indices emitted, the store instruction returned.
    Instr parseTarget();
    void store(const Instr& target);

    // --- expressions
    struct BinaryOp {
        Keyword keyword; // Keyword::None: the operator is the sign
        std::string_view sign;
        Op op;
    };
    Type leftAssociative(Type (Loader::*operand)(), std::initializer_list<BinaryOp> ops);
    Type expression();
    void numberExpression();
    Type parseOr();
    Type parseAnd();
    Type parseNot();
    Type parseCompare();
    Type parseSum();
    void binary(Op op, std::size_t right);
    bool appends(std::size_t start, std::int32_t slot) const;
    bool accumulates(std::size_t start, std::int32_t slot) const;
    bool makesone(std::size_t from, std::size_t to, Type type) const;
    bool singleVariableIndex(std::size_t first, int n, std::int32_t& slot, std::int32_t* offset = nullptr);
    Type parseXor();
    Type parseMod();
    Type parseIntDiv();
    Type parseProduct();
    Type parseUnary();
    Type parsePower();
    Type parsePrimary();
    Type parseFunction();
    int parseIndices();
    static void need(Type got, Type want) {
        if (got != want) throw Error(want == Type::Number ? ErrorCode::TextForNumber : ErrorCode::NumberForText);
    }

    struct Depth {
        explicit Depth(int& d) : d_(d) {
            if (++d_ > kMaxNesting) throw Error(ErrorCode::TooComplex);
        }
        ~Depth() { --d_; }
        int& d_;
    };

    Program p_;
    std::vector<Error> errors_;
    std::map<std::string, std::int32_t> numSlots_, strSlots_, numArrays_, strArrays_;
    std::vector<std::pair<std::int32_t, std::int32_t>> lines_;     // line number, first instruction
    std::vector<std::pair<std::int32_t, std::int32_t>> dataLines_; // line number, first DATA item
    struct Fixup {
        std::size_t at;     // instruction or jump-table entry
        bool table = false; // at names an entry of targets
        std::int32_t line;
        std::int32_t from = 0, row = 0; // the line that refers to it
    };
    std::vector<Fixup> fixups_;
    std::vector<std::size_t> lineEnds_; // IfFalse instructions that jump to the end of the current line
    std::vector<std::size_t> openIfs_;  // IfFalse instructions of IFs on this line that no ELSE has taken yet
    struct OpenWhile {
        std::int32_t start; // the condition's first instruction
        std::size_t test;   // its IfFalse
        std::int32_t line, row;
    };
    std::vector<OpenWhile> whiles_;
    std::map<std::string, std::int32_t> functions_;
    char defaults_[26] = {}; // DEFINT/DEFSTR/...: per first letter, 0 a number, '%' whole, '$' a text
    std::int32_t row_ = 0;
    Keyword statement_ = Keyword::None; // the keyword of the statement being parsed
    struct FnUse {
        std::int32_t function;
        std::string kinds; // of the arguments given
        std::int32_t line, row;
    };
    std::vector<FnUse> fnUses_;

    // How far the program had got before a line or a statement, to take back a failed reading of it. The open
    // WHILEs are kept whole: a WEND read before the fault closed one, which the rollback opens again.
    struct Mark {
        std::size_t code, data, targets, inputs, fixups, fnUses, functions;
        std::vector<OpenWhile> whiles;
    };
    Mark marked() const {
        return {p_.code.size(), p_.data.size(), p_.targets.size(),   p_.inputs.size(),
                fixups_.size(), fnUses_.size(), p_.functions.size(), whiles_};
    }
    void rollback(const Mark& m) {
        p_.code.resize(m.code);
        p_.lineOf.resize(m.code);
        p_.data.resize(m.data);
        p_.targets.resize(m.targets);
        p_.inputs.resize(m.inputs);
        fixups_.resize(m.fixups);
        fnUses_.resize(m.fnUses);
        whiles_ = m.whiles;
        p_.functions.resize(m.functions);
        auto taken = [&m](std::size_t at) { return at >= m.code; };
        lineEnds_.erase(std::remove_if(lineEnds_.begin(), lineEnds_.end(), taken), lineEnds_.end());
        openIfs_.erase(std::remove_if(openIfs_.begin(), openIfs_.end(), taken), openIfs_.end());
    }
    // A statement that does not load stops the run where it stands, with its mistake.
    void fail(ErrorCode code, const std::string& arg) {
        p_.faults.push_back({code, number_, row_, arg});
        emit(Op::Fail, static_cast<std::int32_t>(p_.faults.size() - 1));
    }
    void matchLoops();
    bool crunch_ = false;   // keywords are split out of names, as the classic interpreters read a line
    bool tolerant_ = false; // a statement that does not load becomes a Fail, and the line ends there

    std::string_view line_;
    std::size_t pos_ = 0;
    Token tok_;
    std::int32_t number_ = 0;
    int numDepth_ = 0, strDepth_ = 0, nesting_ = 0;
};

const Loader::StatementEntry Loader::kStatements[] = {
    {Keyword::Let, &Loader::parseLet},         {Keyword::Dim, &Loader::parseDim},
    {Keyword::Print, &Loader::parsePrint},     {Keyword::Sound, &Loader::parseSound},
    {Keyword::Beep, &Loader::parseBeep},       {Keyword::Click, &Loader::parseClick},
    {Keyword::Goto, &Loader::parseGoto},       {Keyword::Gosub, &Loader::parseGosub},
    {Keyword::Return, &Loader::parseReturn},   {Keyword::End, &Loader::parseEnd},
    {Keyword::Stop, &Loader::parseStop},       {Keyword::For, &Loader::parseFor},
    {Keyword::Next, &Loader::parseNext},       {Keyword::On, &Loader::parseOn},
    {Keyword::Input, &Loader::parseInput},     {Keyword::Read, &Loader::parseRead},
    {Keyword::Restore, &Loader::parseRestore}, {Keyword::Randomize, &Loader::parseRandomize},
    {Keyword::Cls, &Loader::parseCls},         {Keyword::Tron, &Loader::parseTron},
    {Keyword::Troff, &Loader::parseTroff},     {Keyword::Poke, &Loader::parsePoke},
    {Keyword::Swap, &Loader::parseSwap},       {Keyword::While, &Loader::parseWhile},
    {Keyword::Wend, &Loader::parseWend},       {Keyword::Def, &Loader::parseDef},
    {Keyword::Defint, &Loader::parseDefType},  {Keyword::Defsng, &Loader::parseDefType},
    {Keyword::Defdbl, &Loader::parseDefType},  {Keyword::Defstr, &Loader::parseDefType},
    {Keyword::Line, &Loader::parseLineInput},  {Keyword::Clear, &Loader::parseClear},
    {Keyword::Run, &Loader::parseRun},
};

// ---------------------------------------------------------------- lexer

void Loader::advance() {
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
    tok_ = Token{};
    tok_.begin = pos_;
    if (pos_ >= line_.size()) {
        tok_.end = pos_;
        return;
    }
    char c = line_[pos_];
    if (isdigit(c) || (c == '.' && pos_ + 1 < line_.size() && isdigit(line_[pos_ + 1]))) {
        lexNumber(pos_);
    } else if (isletter(c) && crunch_ && lexKeyword()) {
        return;
    } else if (isletter(c)) {
        std::size_t e = pos_;
        while (e < line_.size() && (isletter(line_[e]) || isdigit(line_[e])) && !(crunch_ && keywordAt(e))) ++e;
        char suffix = e < line_.size() ? line_[e] : 0;
        bool typed = suffix == '$' || suffix == '%' || suffix == '!' || suffix == '#';
        if (typed) ++e;
        std::string word;
        for (std::size_t i = pos_; i < e; ++i) word += upper(line_[i]);
        pos_ = e;
        tok_.kind = Token::Name;
        tok_.text = word;
        for (const FunctionEntry& f : kFunctions)
            if (f.name == word) tok_.kind = Token::Function;
        if (!typed)
            for (const KeywordEntry& k : kKeywords)
                if (k.name == word) tok_.kind = Token::Word, tok_.keyword = k.keyword;
        if (tok_.kind == Token::Name && tok_.text == "FN") {
            // "FN A(X)": a function's name may stand apart from FN.
            std::size_t at = pos_;
            while (at < line_.size() && (line_[at] == ' ' || line_[at] == '\t')) ++at;
            if (at < line_.size() && isletter(line_[at])) {
                pos_ = at;
                Token fn = tok_;
                advance();
                if (tok_.kind == Token::Name) {
                    tok_.text = "FN" + tok_.text;
                    tok_.begin = fn.begin;
                    return;
                }
                tok_ = fn;
                pos_ = fn.end;
            }
        }
        if (tok_.kind == Token::Name) tok_.text = canonical(std::move(tok_.text));
    } else if (c == '"') {
        tok_.kind = Token::Text;
        ++pos_;
        for (;;) {
            if (pos_ >= line_.size()) throw Error(ErrorCode::QuoteMissing);
            // A quote ends the text, also when another follows: "A""B" is two texts side by side.
            if (line_[pos_] == '"') {
                ++pos_;
                break;
            }
            tok_.text += line_[pos_++];
        }
    } else if (c == '\'') {
        tok_.kind = Token::Comment;
        pos_ = line_.size();
    } else {
        static constexpr std::string_view kSigns = "()=<>+-*/^,;:\\?";
        if (kSigns.find(c) == std::string_view::npos) throw Error(ErrorCode::Unexpected, std::string(1, c));
        tok_.kind = Token::Symbol;
        tok_.text = c;
        ++pos_;
        char d = pos_ < line_.size() ? line_[pos_] : 0;
        if ((c == '<' && (d == '=' || d == '>')) || (c == '>' && d == '=')) {
            tok_.text += d;
            ++pos_;
        } else if ((c == '=' && (d == '<' || d == '>')) || (c == '>' && d == '<')) {
            // The classic spellings of the same signs: "=<", "=>" and "><".
            tok_.text = c == '>' ? "<>" : std::string(1, d) + "=";
            ++pos_;
        }
    }
    tok_.end = pos_;
}

std::size_t Loader::keywordAt(std::size_t at) const {
    auto starts = [this, at](std::string_view word) {
        if (line_.size() - at < word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (upper(line_[at + i]) != word[i]) return false;
        return true;
    };
    std::size_t longest = 0;
    for (const KeywordEntry& k : kKeywords)
        if (k.name.size() > longest && starts(k.name)) longest = k.name.size();
    for (const FunctionEntry& f : kFunctions)
        if (f.name.size() > longest && starts(f.name)) longest = f.name.size();
    return longest;
}

// In a line read the classic way, a keyword or function begins wherever its letters stand.
bool Loader::lexKeyword() {
    std::size_t len = keywordAt(pos_);
    if (!len) return false;
    std::string word;
    for (std::size_t i = pos_; i < pos_ + len; ++i) word += upper(line_[i]);
    pos_ += len;
    tok_.end = pos_;
    tok_.text = word;
    tok_.kind = Token::Function;
    for (const KeywordEntry& k : kKeywords)
        if (k.name == word) tok_.kind = Token::Word, tok_.keyword = k.keyword;
    return true;
}

void Loader::lexNumber(std::size_t start) {
    std::size_t e = start;
    while (e < line_.size() && isdigit(line_[e])) ++e;
    if (e < line_.size() && line_[e] == '.') {
        ++e;
        while (e < line_.size() && isdigit(line_[e])) ++e;
    }
    if (e < line_.size() && (line_[e] == 'e' || line_[e] == 'E')) {
        std::size_t x = e + 1;
        if (x < line_.size() && (line_[x] == '+' || line_[x] == '-')) ++x;
        if (x < line_.size() && isdigit(line_[x])) {
            while (x < line_.size() && isdigit(line_[x])) ++x;
            e = x;
        }
    }
    tok_.kind = Token::Number;
    auto r = std::from_chars(line_.data() + start, line_.data() + e, tok_.number);
    // A type sign after a constant (1#, 5%, 2!) changes nothing: every number is a double.
    if (e < line_.size() && (line_[e] == '#' || line_[e] == '!' || line_[e] == '%')) ++e;
    pos_ = e;
    tok_.end = e;
    if (r.ec != std::errc()) unexpected(); // a number too large for a double
}

void Loader::unexpected() const {
    if (tok_.kind == Token::End) throw Error(ErrorCode::Unexpected); // the end of the line
    throw Error(ErrorCode::Unexpected, spelling(tok_));
}

void Loader::expect(std::string_view sign) {
    if (!tok_.is(sign)) throw Error(ErrorCode::Expected, std::string(sign));
    advance();
}

void Loader::expect(Keyword k, std::string_view name) {
    if (!tok_.is(k)) throw Error(ErrorCode::Expected, std::string(name));
    advance();
}

// ---------------------------------------------------------------- emitting

void Loader::emit(Op op, std::int32_t a, std::int32_t b, std::int32_t c) {
    Instr in{op, a, b, c};
    Effect e = effect(in);
    numDepth_ += e.numPush - e.numPop;
    strDepth_ += e.strPush - e.strPop;
    p_.numStack = std::max(p_.numStack, numDepth_ + 1);
    p_.strStack = std::max(p_.strStack, strDepth_ + 1);
    p_.code.push_back(in);
    p_.lineOf.push_back(number_);
}

void Loader::jumpTo(Op op, std::int32_t line) {
    fixups_.push_back({p_.code.size(), false, line, number_, row_});
    emit(op, -1, line);
}

std::int32_t Loader::lineNumber() {
    if (tok_.kind != Token::Number) throw Error(ErrorCode::LineNumberExpected);
    double v = tok_.number;
    // The range comes first: a number too large for an integer cannot be converted to test it for a fraction.
    if (!(v >= 1 && v <= kMaxLine) || v != std::trunc(v)) throw Error(ErrorCode::LineNumberRange);
    advance();
    return static_cast<std::int32_t>(v);
}

std::int32_t Loader::slot(std::map<std::string, std::int32_t>& slots, std::vector<std::string>& names,
                          const std::string& name) {
    auto [it, added] = slots.emplace(name, static_cast<std::int32_t>(names.size()));
    if (added) names.push_back(name);
    return it->second;
}

// ---------------------------------------------------------------- statements

LoadResult Loader::run(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    const bool utf8 = loc::isUtf8(bytes);
    std::int32_t previous = 0;
    std::int32_t row = 0;
    std::size_t at = 0;
    std::string decoded;
    while (at < bytes.size()) {
        // Lines end with LF, CR LF or a CR alone.
        std::size_t nl = bytes.find_first_of("\r\n", at);
        std::string_view raw(bytes.data() + at, (nl == std::string::npos ? bytes.size() : nl) - at);
        at = nl == std::string::npos ? bytes.size() : nl + 1;
        if (nl != std::string::npos && bytes[nl] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
        row_ = ++row;
        char32_t unmapped = 0;
        if (utf8) {
            decoded = loc::toCp1250(raw);
            unmapped = firstunmapped(raw);
        } else {
            decoded.assign(raw);
        }
        line_ = decoded;
        pos_ = 0;
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
        if (pos_ == line_.size()) continue; // blank lines are allowed between numbered lines
        std::size_t digits = pos_;
        std::int64_t number = 0;
        while (digits < line_.size() && isdigit(line_[digits])) {
            if (number <= kMaxLine) number = number * 10 + (line_[digits] - '0');
            ++digits;
        }
        if (digits == pos_) {
            errors_.push_back({ErrorCode::LineNumberExpected, 0, row, {}});
            continue;
        }
        if (number < 1 || number > kMaxLine) {
            errors_.push_back({ErrorCode::LineNumberRange, 0, row, {}});
            continue;
        }
        number_ = static_cast<std::int32_t>(number);
        if (number_ <= previous) {
            errors_.push_back({ErrorCode::LineNumberOrder, number_, row, {}});
            continue;
        }
        previous = number_;
        lines_.emplace_back(number_, static_cast<std::int32_t>(p_.code.size()));
        dataLines_.emplace_back(number_, static_cast<std::int32_t>(p_.data.size()));
        const Mark before = marked();
        if (unmapped) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(unmapped));
            errors_.push_back({ErrorCode::BadCharacter, number_, row, code});
            fail(ErrorCode::BadCharacter, code);
            continue;
        }
        try {
            parseLine(digits);
        } catch (const Error& e) {
            // A line typed the classic way may run keywords and names together ("FORI=1TO9"): it is read
            // again with the keywords split out of the names. Its first error stands when that fails too:
            // the statements before the one at fault run, and that one stops the run when it is reached.
            rollback(before);
            crunch_ = true;
            try {
                parseLine(digits);
            } catch (const Error&) {
                rollback(before);
                errors_.push_back({e.code, number_, row, e.arg});
                crunch_ = false;
                tolerant_ = true;
                parseLine(digits);
                tolerant_ = false;
            }
            crunch_ = false;
        }
        for (std::size_t i : lineEnds_) p_.code[i].a = static_cast<std::int32_t>(p_.code.size());
        for (std::size_t i : openIfs_) p_.code[i].a = static_cast<std::int32_t>(p_.code.size());
        lineEnds_.clear();
        openIfs_.clear();
    }
    number_ = previous;
    emit(Op::End); // running past the last line ends the program
    for (const OpenWhile& w : whiles_) {
        errors_.push_back({ErrorCode::WhileWithoutWend, w.line, w.row, {}});
        // The WHILE stops the run when it is reached; its condition is never tested.
        p_.faults.push_back({ErrorCode::WhileWithoutWend, w.line, w.row, {}});
        p_.code[w.test] = {Op::Fail, static_cast<std::int32_t>(p_.faults.size() - 1), 0};
    }
    // A call is checked against the definitions of its name; which of them it meets is known as it runs.
    for (const FnUse& u : fnUses_) {
        bool defined = false, fits = false;
        for (const Function& f : p_.functions)
            if (f.name == u.function) defined = true, fits = fits || f.kinds == u.kinds;
        const std::string& name = p_.fnNames[static_cast<std::size_t>(u.function)];
        if (!defined) errors_.push_back({ErrorCode::UndefinedFunction, u.line, u.row, name});
        else if (!fits) errors_.push_back({ErrorCode::ArgumentCount, u.line, u.row, name});
    }
    matchLoops();

    p_.lineStart.assign(p_.code.size(), 0);
    for (const auto& l : lines_)
        if (static_cast<std::size_t>(l.second) < p_.code.size()) p_.lineStart[static_cast<std::size_t>(l.second)] = 1;

    auto find = [this](const std::vector<std::pair<std::int32_t, std::int32_t>>& table, std::int32_t line) {
        auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(line, INT32_MIN));
        return it;
    };
    for (const Fixup& f : fixups_) {
        auto it = find(lines_, f.line);
        std::int32_t pc = it != lines_.end() && it->first == f.line ? it->second : -1;
        if (f.table) p_.targets[f.at].pc = pc;
        else if (p_.code[f.at].op == Op::Restore) p_.code[f.at].a = pc < 0 ? -1 : find(dataLines_, f.line)->second;
        else p_.code[f.at].a = pc;
        // A jump to a line that does not exist is found now rather than when it runs.
        if (pc < 0) errors_.push_back({ErrorCode::MissingLine, f.from, f.row, std::to_string(f.line)});
    }
    // In the order of the source, one error a line.
    std::stable_sort(errors_.begin(), errors_.end(), [](const Error& x, const Error& y) { return x.row < y.row; });
    errors_.erase(
        std::unique(errors_.begin(), errors_.end(), [](const Error& x, const Error& y) { return x.row == y.row; }),
        errors_.end());
    return {std::move(p_), std::move(errors_)};
}

void Loader::parseLine(std::size_t start) {
    pos_ = start;
    Mark statement = marked();
    try {
        advance();
        for (;;) {
            numDepth_ = strDepth_ = 0;
            statement = marked();
            if (tok_.kind == Token::End || tok_.kind == Token::Comment) return;
            if (tok_.is(Keyword::Else)) {
                parseElse();
                continue;
            }
            if (parseStatement()) continue;
            if (tok_.kind == Token::End || tok_.kind == Token::Comment) return;
            if (tok_.is(Keyword::Else)) continue;
            if (!tok_.is(":")) unexpected();
            advance();
        }
    } catch (const Error& e) {
        if (!tolerant_) throw;
        rollback(statement);
        numDepth_ = strDepth_ = 0;
        fail(e.code, e.arg);
        // The ELSE of an IF before the statement at fault still takes the run when the IF does not hold.
        if (openIfs_.empty()) return;
        try {
            while (tok_.kind != Token::End && !tok_.is(Keyword::Else)) advance();
        } catch (const Error&) {
            return;
        }
        if (tok_.is(Keyword::Else)) parseLine(tok_.begin);
    }
}

// Where each FOR's NEXT is, as the classic interpreters find it: the next NEXT in the program's text that no
// FOR after it takes first ("NEXT J, I" is two). A FOR whose start is past its limit goes on from there.
void Loader::matchLoops() {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < p_.code.size(); ++i) {
        Instr& in = p_.code[i];
        if (in.op == Op::ForPush) {
            in.b = -1;
            open.push_back(i);
        } else if (in.op == Op::Next && !open.empty()) {
            p_.code[open.back()].b = static_cast<std::int32_t>(i + 1);
            open.pop_back();
        }
    }
}

bool Loader::parseStatement() {
    if (tok_.kind == Token::Name) {
        // REM runs on into the letters of its comment ("REMARKABLE"), as the classic interpreters read it.
        if (tok_.text.rfind("REM", 0) == 0) {
            parseRem();
            return false;
        }
        if (isGo(Keyword::Goto)) {
            parseGoto();
            return false;
        }
        if (isGo(Keyword::Gosub)) {
            parseGosub();
            return false;
        }
        parseAssignment(false);
        return false;
    }
    if (tok_.is(":")) return false; // an empty statement
    if (tok_.is("?")) {             // short for PRINT
        advance();
        parsePrint();
        return false;
    }
    if (tok_.is(Keyword::If)) return parseIf();
    // The rest of a comment or of DATA is raw text: it is not lexed as tokens.
    if (tok_.is(Keyword::Rem)) {
        parseRem();
        return false;
    }
    if (tok_.is(Keyword::Data)) {
        pos_ = tok_.end;
        parseData();
        return false;
    }
    if (tok_.kind == Token::Word)
        for (const StatementEntry& s : kStatements)
            if (s.keyword == tok_.keyword) {
                statement_ = tok_.keyword;
                advance();
                (this->*s.parse)();
                return false;
            }
    throw Error(ErrorCode::UnknownStatement);
}

// GOTO, GOSUB, or the same written as two words: GO TO, GO SUB.
bool Loader::isGo(Keyword k) {
    if (tok_.is(k)) {
        advance();
        return true;
    }
    if (tok_.kind != Token::Name || tok_.text != "GO") return false;
    std::size_t back = tok_.begin;
    advance();
    if ((k == Keyword::Goto && tok_.is(Keyword::To)) ||
        (k == Keyword::Gosub && tok_.kind == Token::Name && tok_.text == "SUB")) {
        advance();
        return true;
    }
    pos_ = back;
    advance();
    return false;
}

void Loader::parseAssignment(bool let) {
    Instr target = parseTarget();
    // Without LET, a plain word that no "=" follows is more likely a statement misspelt or unknown.
    if (!let && target.op == Op::LetNum && !tok_.is("=")) throw Error(ErrorCode::UnknownStatement);
    expect("=");
    const std::size_t start = p_.code.size();
    Type t = expression();
    need(t, target.op == Op::LetStr || target.op == Op::LetStrElem ? Type::Text : Type::Number);
    if (target.op == Op::LetStr && appends(start, target.a)) {
        // v$ = v$ + e$: e$ goes onto the end of v$, which is not copied.
        p_.code.erase(p_.code.begin() + static_cast<std::ptrdiff_t>(start));
        p_.lineOf.erase(p_.lineOf.begin() + static_cast<std::ptrdiff_t>(start));
        p_.code.pop_back();
        p_.lineOf.pop_back();
        emit(Op::AppendStr, target.a);
        return;
    }
    if (target.op == Op::LetNum && p_.numNames[static_cast<std::size_t>(target.a)].back() != '%' &&
        accumulates(start, target.a)) {
        // v = v + e and v = v - e: e alone goes onto the stack, and v takes it where it is. The variable is read
        // after e rather than before, which is the same value: nothing in an expression changes a variable.
        const Instr last = p_.code.back();
        p_.code.pop_back();
        p_.lineOf.pop_back();
        if (last.op == Op::Add || last.op == Op::Sub) {
            p_.code.erase(p_.code.begin() + static_cast<std::ptrdiff_t>(start));
            p_.lineOf.erase(p_.lineOf.begin() + static_cast<std::ptrdiff_t>(start));
        } else {
            // The right operand was in the instruction (X = X + 1, S = S + A(I)): it is pushed instead of v.
            p_.code[start] = last.op == Op::AddC || last.op == Op::SubC   ? Instr{Op::NumConst, last.a}
                             : last.op == Op::AddV || last.op == Op::SubV ? Instr{Op::NumVar, last.a}
                                                                          : Instr{Op::NumElemV, last.a, last.b, last.c};
        }
        const bool add = last.op == Op::Add || last.op == Op::AddC || last.op == Op::AddV || last.op == Op::AddE;
        emit(add ? Op::LetAdd : Op::LetSub, target.a);
        return;
    }
    store(target);
}

// The number expression loaded from `start` on is the variable `slot` plus or minus one term: the variable, what
// makes one number and takes none from below it, then Add or Sub; or the variable and one Add or Sub that holds
// its right operand.
bool Loader::accumulates(std::size_t start, std::int32_t slot) const {
    const std::size_t end = p_.code.size();
    if (end < start + 2 || p_.code[start].op != Op::NumVar || p_.code[start].a != slot) return false;
    switch (p_.code[end - 1].op) {
    case Op::AddC:
    case Op::AddV:
    case Op::AddE:
    case Op::SubC:
    case Op::SubV:
    case Op::SubE:
        return end == start + 2;
    case Op::Add:
    case Op::Sub:
        break;
    default:
        return false;
    }
    return makesone(start + 1, end - 1, Type::Number); // the last Add or Sub takes the variable
}

// The expression loaded from `start` on is the text variable `slot` and one term joined to its end.
bool Loader::appends(std::size_t start, std::int32_t slot) const {
    const std::size_t end = p_.code.size();
    if (end < start + 3 || p_.code[start].op != Op::StrVar || p_.code[start].a != slot ||
        p_.code[end - 1].op != Op::Concat)
        return false;
    return makesone(start + 1, end - 1, Type::Text); // the last join takes the variable
}

// The instructions from `from` up to `to` make one value of the type and take none from below it.
bool Loader::makesone(std::size_t from, std::size_t to, Type type) const {
    int depth = 0;
    for (std::size_t i = from; i < to; ++i) {
        Effect e = effect(p_.code[i]);
        depth -= type == Type::Text ? e.strPop : e.numPop;
        if (depth < 0) return false;
        depth += type == Type::Text ? e.strPush : e.numPush;
    }
    return depth == 1;
}

Instr Loader::parseTarget() {
    if (tok_.kind != Token::Name) throw Error(ErrorCode::VariableExpected);
    std::string name = tok_.text;
    bool text = tok_.isText();
    advance();
    if (tok_.is("(")) {
        std::size_t first = p_.code.size();
        int n = parseIndices();
        std::int32_t index = 0;
        if (!text && singleVariableIndex(first, n, index))
            return Instr{Op::LetNumElemV, slot(numArrays_, p_.numArrayNames, name), index};
        return text ? Instr{Op::LetStrElem, slot(strArrays_, p_.strArrayNames, name), n}
                    : Instr{Op::LetNumElem, slot(numArrays_, p_.numArrayNames, name), n};
    }
    return text ? Instr{Op::LetStr, slot(strSlots_, p_.strNames, name), 0}
                : Instr{Op::LetNum, slot(numSlots_, p_.numNames, name), 0};
}

void Loader::store(const Instr& target) {
    // A whole-number variable rounds what it is given.
    if ((target.op == Op::LetNum && p_.numNames[static_cast<std::size_t>(target.a)].back() == '%') ||
        ((target.op == Op::LetNumElem || target.op == Op::LetNumElemV) &&
         p_.numArrayNames[static_cast<std::size_t>(target.a)].back() == '%'))
        emit(Op::ToInt);
    emit(target.op, target.a, target.b);
}

// "(" index [, index ...] ")"
int Loader::parseIndices() {
    expect("(");
    numberExpression();
    int n = 1;
    while (tok_.is(",")) {
        if (n == kMaxDims) throw Error(ErrorCode::TooComplex);
        advance();
        numberExpression();
        ++n;
    }
    expect(")");
    return n;
}

void Loader::parseDim() {
    for (;;) {
        if (tok_.kind != Token::Name) throw Error(ErrorCode::VariableExpected);
        std::string name = tok_.text;
        bool text = tok_.isText();
        advance();
        int n = parseIndices();
        if (text) emit(Op::DimStr, slot(strArrays_, p_.strArrayNames, name), n);
        else emit(Op::DimNum, slot(numArrays_, p_.numArrayNames, name), n);
        if (!tok_.is(",")) return;
        advance();
    }
}

// Items follow each other with or without ";" between them; "," pads to the next zone. A ";" or "," at
// the end keeps the cursor on the line.
void Loader::parsePrint() {
    int mode = 0;
    auto atEnd = [this] {
        return tok_.kind == Token::End || tok_.kind == Token::Comment || tok_.is(":") || tok_.is(Keyword::Else);
    };
    while (!atEnd()) {
        if (tok_.is(";")) {
            mode = 1;
            advance();
            continue;
        }
        if (tok_.is(",")) {
            emit(Op::PrintZone);
            mode = 1;
            advance();
            continue;
        }
        mode = 0;
        const bool spc = tok_.kind == Token::Function && tok_.text == "SPC";
        if (tok_.is(Keyword::Tab) || spc) {
            // Like ";", they leave the line open when they end the PRINT.
            advance();
            expect("(");
            numberExpression();
            expect(")");
            emit(spc ? Op::PrintSpc : Op::PrintTab);
            mode = 1;
            continue;
        }
        emit(expression() == Type::Text ? Op::PrintStr : Op::PrintNum);
    }
    emit(Op::PrintEnd, mode);
}

void Loader::parseSound() {
    numberExpression(); // wave
    expect(",");
    numberExpression(); // duration
    expect(",");
    numberExpression();
    int tones = 1;
    while (tok_.is(",")) {
        if (tones == 4) throw Error(ErrorCode::ArgumentCount, "SOUND");
        advance();
        numberExpression();
        ++tones;
    }
    emit(Op::Sound, tones);
}

void Loader::parseClick() {
    numberExpression();
    emit(Op::Click);
}

void Loader::parseGoto() { jumpTo(Op::Goto, lineNumber()); }

void Loader::parseGosub() { jumpTo(Op::Gosub, lineNumber()); }

void Loader::parseFor() {
    if (tok_.kind != Token::Name || tok_.isText()) throw Error(ErrorCode::VariableExpected);
    std::int32_t counter = slot(numSlots_, p_.numNames, tok_.text);
    advance();
    expect("=");
    numberExpression();
    store({Op::LetNum, counter, 0});
    expect(Keyword::To, "TO");
    numberExpression();
    if (tok_.is(Keyword::Step)) {
        advance();
        numberExpression();
    } else {
        p_.numbers.push_back(1);
        emit(Op::NumConst, static_cast<std::int32_t>(p_.numbers.size() - 1));
    }
    emit(Op::ForPush, counter);
}

void Loader::parseNext() {
    if (tok_.kind != Token::Name) {
        emit(Op::Next, -1);
        return;
    }
    for (;;) {
        if (tok_.kind != Token::Name || tok_.isText()) throw Error(ErrorCode::VariableExpected);
        emit(Op::Next, slot(numSlots_, p_.numNames, tok_.text));
        advance();
        if (!tok_.is(",")) return;
        advance();
    }
}

void Loader::parseOn() {
    numberExpression();
    bool sub = false;
    if (isGo(Keyword::Gosub)) sub = true;
    else if (!isGo(Keyword::Goto)) throw Error(ErrorCode::Expected, "GOTO");
    auto first = static_cast<std::int32_t>(p_.targets.size());
    for (;;) {
        std::int32_t line = lineNumber();
        fixups_.push_back({p_.targets.size(), true, line, number_, row_});
        p_.targets.push_back({-1, line});
        if (!tok_.is(",")) break;
        advance();
    }
    emit(sub ? Op::OnGosub : Op::OnGoto, first, static_cast<std::int32_t>(p_.targets.size()) - first);
}

// INPUT ["prompt" ; | ,] v [, v ...]: one answer of comma-separated items fills every variable. After a
// prompt, ";" asks with "? " and "," without.
void Loader::parseInput() {
    InputSpec spec;
    if (tok_.kind == Token::Text) {
        p_.texts.push_back(tok_.text);
        spec.prompt = static_cast<std::int32_t>(p_.texts.size() - 1);
        advance();
        if (!tok_.is(";") && !tok_.is(",")) throw Error(ErrorCode::Expected, ";");
        spec.question = tok_.is(";");
        advance();
    }
    auto index = static_cast<std::int32_t>(p_.inputs.size());
    p_.inputs.push_back(spec);
    emit(Op::Input, index);
    for (std::int32_t field = 0;; ++field) {
        Instr target = parseTarget();
        bool text = target.op == Op::LetStr || target.op == Op::LetStrElem;
        p_.inputs[static_cast<std::size_t>(index)].kinds += text ? 's' : 'n';
        emit(text ? Op::InputStr : Op::InputNum, field);
        store(target);
        if (!tok_.is(",")) return;
        advance();
    }
}

// LINE INPUT ["prompt";] v$: the whole line, commas and all, without a "?".
void Loader::parseLineInput() {
    expect(Keyword::Input, "INPUT");
    std::int32_t prompt = -1;
    if (tok_.kind == Token::Text) {
        p_.texts.push_back(tok_.text);
        prompt = static_cast<std::int32_t>(p_.texts.size() - 1);
        advance();
        if (!tok_.is(";") && !tok_.is(",")) throw Error(ErrorCode::Expected, ";");
        advance();
    }
    Instr target = parseTarget();
    if (target.op != Op::LetStr && target.op != Op::LetStrElem) throw Error(ErrorCode::NumberForText);
    emit(Op::LineInput, 0, prompt);
    store(target);
}

// DATA items are read from the raw text: an item is a quoted text, or anything up to the next "," or ":".
void Loader::parseData() {
    for (;;) {
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
        DataItem item;
        if (pos_ < line_.size() && line_[pos_] == '"') {
            advance(); // lexes the quoted text, doubled quotes and all
            item.text = tok_.text;
            while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
        } else {
            std::size_t start = pos_;
            while (pos_ < line_.size() && line_[pos_] != ',' && line_[pos_] != ':') ++pos_;
            std::size_t end = pos_;
            while (end > start && (line_[end - 1] == ' ' || line_[end - 1] == '\t')) --end;
            item.text = std::string(line_.substr(start, end - start));
            std::string_view s = item.text;
            std::size_t skip = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
            const char* b = s.data() + skip;
            const char* e = s.data() + s.size();
            if (skip < s.size() && (isdigit(*b) || *b == '.')) {
                auto r = std::from_chars(b, e, item.value, std::chars_format::general);
                if (r.ec == std::errc() && r.ptr == e) {
                    item.number = true;
                    if (s[0] == '-') item.value = -item.value;
                }
            }
            // An empty item reads as 0 or "".
            if (s.empty()) item.number = true;
        }
        p_.data.push_back(std::move(item));
        if (pos_ < line_.size() && line_[pos_] == ',') {
            ++pos_;
            continue;
        }
        break;
    }
    advance();
}

void Loader::parseRead() {
    for (;;) {
        Instr target = parseTarget();
        emit(Op::Read, target.op == Op::LetStr || target.op == Op::LetStrElem ? 1 : 0);
        store(target);
        if (!tok_.is(",")) return;
        advance();
    }
}

void Loader::parseRestore() {
    if (tok_.kind == Token::Number) jumpTo(Op::Restore, lineNumber());
    else emit(Op::Restore, 0);
}

void Loader::parseRandomize() {
    if (tok_.kind == Token::End || tok_.kind == Token::Comment || tok_.is(":") || tok_.is(Keyword::Else)) {
        emit(Op::Randomize);
        return;
    }
    numberExpression();
    emit(Op::RandomizeN);
}

void Loader::parseRem() {
    pos_ = line_.size();
    advance();
}

// IF c THEN n | IF c GOTO n | IF c THEN statements, each with an optional ELSE n | ELSE statements: the rest
// of the line up to the ELSE runs only when c holds, the part after it only when it does not.
bool Loader::parseIf() {
    advance();
    numberExpression();
    openIfs_.push_back(p_.code.size());
    emit(Op::IfFalse, -1);
    if (isGo(Keyword::Goto)) {
        jumpTo(Op::Goto, lineNumber());
        return false;
    }
    expect(Keyword::Then, "THEN");
    if (tok_.kind == Token::Number) {
        jumpTo(Op::Goto, lineNumber());
        return false;
    }
    numDepth_ = strDepth_ = 0;
    return true;
}

// ELSE closes the innermost IF of the line that has none yet.
void Loader::parseElse() {
    if (openIfs_.empty()) unexpected();
    std::size_t test = openIfs_.back();
    openIfs_.pop_back();
    lineEnds_.push_back(p_.code.size());
    emit(Op::Skip, -1); // the THEN part ends here: on past the ELSE part
    p_.code[test].a = static_cast<std::int32_t>(p_.code.size());
    advance();
    if (tok_.kind == Token::Number) jumpTo(Op::Goto, lineNumber());
}

// CLEAR [n[, m]]: the sizes of memory that classic interpreters took are read and ignored.
void Loader::parseClear() {
    const std::size_t mark = p_.code.size();
    while (!(tok_.kind == Token::End || tok_.kind == Token::Comment || tok_.is(":") || tok_.is(Keyword::Else))) {
        if (!tok_.is(",")) numberExpression();
        if (tok_.is(",")) advance();
        else break;
    }
    // The values are only read, never used: their instructions go.
    p_.code.resize(mark);
    p_.lineOf.resize(mark);
    numDepth_ = 0;
    emit(Op::Clear);
}

// RUN [n]: the program again from its start, or from line n, with every variable cleared.
void Loader::parseRun() {
    if (tok_.kind == Token::Number) jumpTo(Op::Run, lineNumber());
    else emit(Op::Run, 0, 0);
}

void Loader::parsePoke() {
    numberExpression();
    expect(",");
    numberExpression();
    emit(Op::Poke);
}

// SWAP a, b: through a hidden variable; an element's indices are read twice.
void Loader::parseSwap() {
    std::size_t first = tok_.begin;
    Type t = parsePrimary();
    bool text = t == Type::Text;
    Instr tmp = text ? Instr{Op::LetStr, slot(strSlots_, p_.strNames, " SWAP$"), 0}
                     : Instr{Op::LetNum, slot(numSlots_, p_.numNames, " SWAP"), 0};
    emit(tmp.op, tmp.a);
    pos_ = first;
    advance();
    Instr a = parseTarget();
    expect(",");
    std::size_t second = tok_.begin;
    need(parsePrimary(), t);
    store(a);
    pos_ = second;
    advance();
    Instr b = parseTarget();
    emit(text ? Op::StrVar : Op::NumVar, tmp.a);
    if ((a.op == Op::LetStr || a.op == Op::LetStrElem) != text ||
        (b.op == Op::LetStr || b.op == Op::LetStrElem) != text)
        throw Error(text ? ErrorCode::NumberForText : ErrorCode::TextForNumber);
    store(b);
}

void Loader::parseWhile() {
    auto start = static_cast<std::int32_t>(p_.code.size());
    numberExpression();
    whiles_.push_back({start, p_.code.size(), number_, row_});
    emit(Op::IfFalse, -1);
}

void Loader::parseWend() {
    if (whiles_.empty()) throw Error(ErrorCode::WendWithoutWhile);
    OpenWhile w = whiles_.back();
    whiles_.pop_back();
    emit(Op::Goto, w.start, w.line);
    p_.code[w.test].a = static_cast<std::int32_t>(p_.code.size());
}

std::int32_t Loader::function(const std::string& name) {
    auto [it, added] = functions_.emplace(name, static_cast<std::int32_t>(p_.fnNames.size()));
    if (added) p_.fnNames.push_back(name);
    return it->second;
}

// DEF FNx[(p, ...)] = e: the body is loaded here; where the line runs, the name takes this definition and
// the body is skipped over.
void Loader::parseDef() {
    if (tok_.kind != Token::Name || tok_.text.rfind("FN", 0) != 0 || tok_.text.size() < 3)
        throw Error(ErrorCode::Expected, "FN");
    Function def;
    def.name = function(tok_.text);
    const bool textResult = tok_.isText();
    advance();
    if (tok_.is("(")) {
        advance();
        for (;;) {
            if (tok_.kind != Token::Name) throw Error(ErrorCode::VariableExpected);
            bool text = tok_.isText();
            def.kinds += text ? 's' : 'n';
            def.params.push_back(text ? slot(strSlots_, p_.strNames, tok_.text)
                                      : slot(numSlots_, p_.numNames, tok_.text));
            advance();
            if (!tok_.is(",")) break;
            advance();
        }
        expect(")");
    }
    expect("=");
    const auto index = static_cast<std::int32_t>(p_.functions.size());
    emit(Op::Def, index);
    def.entry = static_cast<std::int32_t>(p_.code.size());
    const int savedNum = p_.numStack, savedStr = p_.strStack;
    p_.numStack = p_.strStack = 0;
    numDepth_ = strDepth_ = 0;
    // The program's own depths come back also when the body does not load: the rest of the program needs them.
    auto restore = [&] {
        p_.numStack = std::max(savedNum, p_.numStack);
        p_.strStack = std::max(savedStr, p_.strStack);
        numDepth_ = strDepth_ = 0;
    };
    try {
        Type t = expression();
        need(t, textResult ? Type::Text : Type::Number);
        emit(Op::FnReturn, index);
    } catch (...) {
        restore();
        throw;
    }
    def.numStack = p_.numStack;
    def.strStack = p_.strStack;
    def.end = static_cast<std::int32_t>(p_.code.size());
    restore();
    p_.functions.push_back(std::move(def));
}

// DEFINT/DEFSNG/DEFDBL/DEFSTR letter[-letter], ...: the type of the names without a type sign that
// begin with those letters, from here on.
void Loader::parseDefType() {
    const char type = statement_ == Keyword::Defint ? '%' : statement_ == Keyword::Defstr ? '$' : 0;
    for (;;) {
        if (tok_.kind != Token::Name || tok_.text.empty()) throw Error(ErrorCode::VariableExpected);
        char from = tok_.text[0], to = from;
        advance();
        if (tok_.is("-")) {
            advance();
            if (tok_.kind != Token::Name) throw Error(ErrorCode::VariableExpected);
            to = tok_.text[0];
            advance();
        }
        for (char c = from; c <= to && c >= 'A' && c <= 'Z'; ++c) defaults_[c - 'A'] = type;
        if (!tok_.is(",")) return;
        advance();
    }
}

// ---------------------------------------------------------------- expressions

Type Loader::expression() {
    Depth d(nesting_);
    return parseXor();
}

void Loader::numberExpression() { need(expression(), Type::Number); }

// An operator on two numbers. A right operand that is one constant or variable goes into the operator's
// instruction (b: 1 a constant, 2 a variable, a its index): one instruction less to run.
void Loader::binary(Op op, std::size_t right) {
    if (p_.code.size() == right + 1 && p_.code.back().op == Op::NumElemV && (op == Op::Add || op == Op::Sub)) {
        // S + A(I), A(I) - A(I - 1): the element is found by the operator itself.
        Instr element = p_.code.back();
        p_.code.pop_back();
        p_.lineOf.pop_back();
        --numDepth_;
        emit(op == Op::Add ? Op::AddE : Op::SubE, element.a, element.b, element.c);
        return;
    }
    if (p_.code.size() == right + 1 && (p_.code.back().op == Op::NumConst || p_.code.back().op == Op::NumVar)) {
        Instr operand = p_.code.back();
        p_.code.pop_back();
        p_.lineOf.pop_back();
        --numDepth_;
        const int mode = operand.op == Op::NumConst ? 1 : 2;
        switch (op) {
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge:
            // An instruction of its own for each kind of operand: the executor does not test the kind.
            emit(static_cast<Op>(static_cast<int>(op) + mode), operand.a);
            break;
        default:
            if ((op == Op::Mod || op == Op::IntDiv) && p_.code.size() == right && right > 0 &&
                p_.code.back().op == Op::NumVar) {
                // I MOD 13: the left operand, a variable, is read by the operator too (c: its slot + 1).
                const std::int32_t left = p_.code.back().a;
                p_.code.pop_back();
                p_.lineOf.pop_back();
                --numDepth_;
                emit(op, operand.a, mode, left + 1);
            } else {
                emit(op, operand.a, mode);
            }
            break;
        }
        return;
    }
    emit(op);
}

// Indices were loaded from `first` on: one index that is a variable goes into the instruction instead.
// Given `offset`, so does a variable plus or minus a whole constant (A(I - 1)), the constant into *offset:
// adding it as a double gives the very sum that AddC or SubC would have.
bool Loader::singleVariableIndex(std::size_t first, int n, std::int32_t& slot, std::int32_t* offset) {
    if (n != 1 || p_.code.size() <= first || p_.code[first].op != Op::NumVar) return false;
    std::int32_t added = 0;
    if (p_.code.size() == first + 2 && offset) {
        const Instr& op = p_.code.back();
        if (op.op != Op::AddC && op.op != Op::SubC) return false;
        double k = p_.numbers[static_cast<std::size_t>(op.a)];
        if (op.op == Op::SubC) k = -k;
        if (!(k > -2147483648.0 && k < 2147483648.0) || k != std::trunc(k)) return false;
        added = static_cast<std::int32_t>(k);
    } else if (p_.code.size() != first + 1) {
        return false;
    }
    slot = p_.code[first].a;
    if (offset) *offset = added;
    p_.code.resize(first);
    p_.lineOf.resize(first);
    --numDepth_;
    return true;
}

// A left-associative level of operators on numbers; each operand is the next tighter level.
Type Loader::leftAssociative(Type (Loader::*operand)(), std::initializer_list<BinaryOp> ops) {
    Type t = (this->*operand)();
    for (;;) {
        const BinaryOp* found = nullptr;
        for (const BinaryOp& o : ops)
            if (o.keyword != Keyword::None ? tok_.is(o.keyword) : tok_.is(o.sign)) found = &o;
        if (!found) return t;
        need(t, Type::Number);
        advance();
        std::size_t right = p_.code.size();
        need((this->*operand)(), Type::Number);
        binary(found->op, right);
    }
}

Type Loader::parseXor() { return leftAssociative(&Loader::parseOr, {{Keyword::Xor, {}, Op::Xor}}); }

Type Loader::parseOr() { return leftAssociative(&Loader::parseAnd, {{Keyword::Or, {}, Op::Or}}); }

Type Loader::parseAnd() { return leftAssociative(&Loader::parseNot, {{Keyword::And, {}, Op::And}}); }

Type Loader::parseNot() {
    if (tok_.is(Keyword::Not)) {
        Depth d(nesting_);
        advance();
        need(parseNot(), Type::Number);
        emit(Op::Not);
        return Type::Number;
    }
    return parseCompare();
}

Type Loader::parseCompare() {
    static constexpr std::pair<std::string_view, std::pair<Op, Op>> kCompare[] = {
        {"=", {Op::Eq, Op::StrEq}}, {"<>", {Op::Ne, Op::StrNe}}, {"<", {Op::Lt, Op::StrLt}},
        {">", {Op::Gt, Op::StrGt}}, {"<=", {Op::Le, Op::StrLe}}, {">=", {Op::Ge, Op::StrGe}},
    };
    Type t = parseSum();
    for (;;) {
        const std::pair<Op, Op>* ops = nullptr;
        for (const auto& [sign, pair] : kCompare)
            if (tok_.is(sign)) ops = &pair;
        if (!ops) return t;
        advance();
        std::size_t right = p_.code.size();
        need(parseSum(), t);
        if (t == Type::Text) emit(ops->second);
        else binary(ops->first, right);
        t = Type::Number;
    }
}

Type Loader::parseSum() {
    Type t = parseMod();
    while (tok_.is("+") || tok_.is("-")) {
        bool plus = tok_.is("+");
        if (!plus) need(t, Type::Number);
        advance();
        std::size_t right = p_.code.size();
        need(parseMod(), t);
        if (t == Type::Text) emit(Op::Concat);
        else binary(plus ? Op::Add : Op::Sub, right);
    }
    return t;
}

Type Loader::parseMod() { return leftAssociative(&Loader::parseIntDiv, {{Keyword::Mod, {}, Op::Mod}}); }

Type Loader::parseIntDiv() { return leftAssociative(&Loader::parseProduct, {{Keyword::None, "\\", Op::IntDiv}}); }

Type Loader::parseProduct() {
    return leftAssociative(&Loader::parseUnary, {{Keyword::None, "*", Op::Mul}, {Keyword::None, "/", Op::Div}});
}

Type Loader::parseUnary() {
    if (tok_.is("-") || tok_.is("+")) {
        Depth d(nesting_);
        bool minus = tok_.is("-");
        advance();
        need(parseUnary(), Type::Number);
        if (minus) emit(Op::Neg);
        return Type::Number;
    }
    return parsePower();
}

// "^" binds tighter than a sign before it (-2^2 is -4) and takes a signed operand after it (2^-1 is 0.5).
Type Loader::parsePower() {
    Type t = parsePrimary();
    while (tok_.is("^")) {
        need(t, Type::Number);
        advance();
        int negations = 0;
        while (tok_.is("-") || tok_.is("+")) {
            if (tok_.is("-")) ++negations;
            advance();
        }
        std::size_t right = p_.code.size();
        need(parsePrimary(), Type::Number);
        if (negations % 2) emit(Op::Neg);
        binary(Op::Pow, right);
    }
    return t;
}

Type Loader::parsePrimary() {
    switch (tok_.kind) {
    case Token::Number:
        p_.numbers.push_back(tok_.number);
        emit(Op::NumConst, static_cast<std::int32_t>(p_.numbers.size() - 1));
        advance();
        return Type::Number;
    case Token::Text:
        p_.texts.push_back(tok_.text);
        emit(Op::StrConst, static_cast<std::int32_t>(p_.texts.size() - 1));
        advance();
        return Type::Text;
    case Token::Name: {
        std::string name = tok_.text;
        bool text = tok_.isText();
        advance();
        if (name.size() > 2 && name.rfind("FN", 0) == 0) {
            // A function of DEF FN, never an array.
            std::int32_t f = function(name);
            std::string kinds;
            if (tok_.is("(")) {
                advance();
                for (;;) {
                    kinds += expression() == Type::Text ? 's' : 'n';
                    if (!tok_.is(",")) break;
                    advance();
                }
                expect(")");
            }
            fnUses_.push_back({f, kinds, number_, row_});
            auto strs = static_cast<std::int32_t>(std::count(kinds.begin(), kinds.end(), 's'));
            auto nums = static_cast<std::int32_t>(kinds.size()) - strs;
            emit(Op::FnCall, f, nums | strs << 8 | (text ? 1 << 16 : 0));
            return text ? Type::Text : Type::Number;
        }
        if (tok_.is("(")) {
            std::size_t first = p_.code.size();
            int n = parseIndices();
            std::int32_t index = 0, offset = 0;
            if (text) emit(Op::StrElem, slot(strArrays_, p_.strArrayNames, name), n);
            else if (singleVariableIndex(first, n, index, &offset))
                emit(Op::NumElemV, slot(numArrays_, p_.numArrayNames, name), index, offset);
            else emit(Op::NumElem, slot(numArrays_, p_.numArrayNames, name), n);
        } else if (text) {
            emit(Op::StrVar, slot(strSlots_, p_.strNames, name));
        } else {
            emit(Op::NumVar, slot(numSlots_, p_.numNames, name));
        }
        return text ? Type::Text : Type::Number;
    }
    case Token::Function:
        return parseFunction();
    case Token::Symbol:
        if (tok_.is("(")) {
            advance();
            Type t = expression();
            expect(")");
            return t;
        }
        break;
    default:
        break;
    }
    throw Error(ErrorCode::ExpressionExpected);
}

Type Loader::parseFunction() {
    std::string name = tok_.text;
    advance();
    std::vector<Type> args;
    std::size_t first = p_.code.size(), firstEnd = first; // the first argument's instructions
    if (tok_.is("(")) {
        bool takesArgs = false;
        for (const FunctionEntry& f : kFunctions)
            if (f.name == name && !f.args.empty()) takesArgs = true;
        if (takesArgs) {
            advance();
            for (;;) {
                args.push_back(expression());
                if (args.size() == 1) firstEnd = p_.code.size();
                if (!tok_.is(",")) break;
                advance();
            }
            expect(")");
        }
    }
    // The form whose argument types match; with none, the first form of that many arguments says why.
    const FunctionEntry* form = nullptr;
    for (const FunctionEntry& f : kFunctions) {
        if (f.name != name || f.args.size() != args.size()) continue;
        bool match = true;
        for (std::size_t i = 0; i < args.size(); ++i)
            if (args[i] != (f.args[i] == 's' ? Type::Text : Type::Number)) match = false;
        if (match || !form) form = &f;
        if (match) break;
    }
    if (form) {
        for (std::size_t i = 0; i < args.size(); ++i) need(args[i], form->args[i] == 's' ? Type::Text : Type::Number);
        const bool ofVariable =
            form->op == Op::FnMid2 || form->op == Op::FnMid3 || form->op == Op::FnLen || form->op == Op::FnAsc;
        if (ofVariable && firstEnd == first + 1 && p_.code[first].op == Op::StrVar) {
            // A part, the length or the first code of a text variable: read where it is, not from a copy.
            std::int32_t slot = p_.code[first].a;
            p_.code.erase(p_.code.begin() + static_cast<std::ptrdiff_t>(first));
            p_.lineOf.erase(p_.lineOf.begin() + static_cast<std::ptrdiff_t>(first));
            --strDepth_;
            emit(form->op, slot, 1);
        } else {
            emit(form->op);
        }
        return form->text ? Type::Text : Type::Number;
    }
    throw Error(ErrorCode::ArgumentCount, name);
}

} // namespace

std::string Loader::canonical(std::string name) const {
    char last = name.back();
    if (last == '!' || last == '#') {
        name.pop_back(); // every number is a double: A!, A# and A are one variable
        return name;
    }
    if (last == '$' || last == '%') return name;
    char type = defaults_[name[0] - 'A'];
    if (type) name += type;
    return name;
}

LoadResult load(std::string_view bytes) { return Loader().run(bytes); }

} // namespace basic
