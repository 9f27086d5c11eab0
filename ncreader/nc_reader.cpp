#include "ncreader/nc_reader.h"
#include "base/utf8.h"

#include <array>
#include <iterator>
#include <string>

namespace vantor {

namespace {

constexpr size_t kNone = std::string_view::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsAlpha(char c) { return IsUpper(c) || IsLower(c); }
bool IsIdentChar(char c) { return IsAlpha(c) || IsDigit(c) || c == '_'; }
char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameLetters(std::string_view text, std::string_view upperWord, bool ignoreCase) {
    if (text.size() != upperWord.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = ignoreCase ? Upper(text[i]) : text[i];
        if (c != upperWord[i])
            return false;
    }
    return true;
}

bool InList(std::string_view text, std::initializer_list<std::string_view> words, bool ignoreCase) {
    for (std::string_view w : words)
        if (SameLetters(text, w, ignoreCase))
            return true;
    return false;
}

// Words of a dialect that are read as keywords; any other run of letters is a name.
// (WH is WHILE as some controls abbreviate it.)
constexpr std::string_view kFanucKeywords[] = {
    "IF",  "GOTO",  "WHILE", "DO",    "END",   "THEN",  "EQ",  "NE",  "GT",    "GE",
    "LT",  "LE",    "AND",   "OR",    "XOR",   "MOD",   "FIX", "FUP", "ROUND", "SIN",
    "COS", "TAN",   "ASIN",  "ACOS",  "ATAN",  "SQRT",  "ABS", "BIN", "BCD",   "LN",
    "EXP", "POPEN", "PCLOS", "DPRNT", "BPRNT", "SETVN", "ADP", "WH"};
constexpr std::string_view kLinuxCncKeywords[] = {
    "SUB",  "ENDSUB", "CALL",     "RETURN", "IF",        "ELSEIF", "ELSE",     "ENDIF",
    "DO",   "WHILE",  "ENDWHILE", "REPEAT", "ENDREPEAT", "BREAK",  "CONTINUE", "EQ",
    "NE",   "GT",     "GE",       "LT",     "LE",        "AND",    "OR",       "XOR",
    "MOD",  "FIX",    "FUP",      "ROUND",  "SIN",       "COS",    "TAN",      "ASIN",
    "ACOS", "ATAN",   "SQRT",     "ABS",    "LN",        "EXP",    "EXISTS"};
constexpr std::string_view kSiemensKeywords[] = {
    "IF",      "ELSE",   "ENDIF",   "WHILE",  "ENDWHILE", "FOR",   "TO",     "ENDFOR", "REPEAT",
    "UNTIL",   "LOOP",   "ENDLOOP", "GOTO",   "GOTOF",    "GOTOB", "GOTOC",  "CASE",   "OF",
    "DEFAULT", "DEF",    "REAL",    "INT",    "BOOL",     "CHAR",  "STRING", "AXIS",   "FRAME",
    "PROC",    "RET",    "TRANS",   "ATRANS", "ROT",      "AROT",  "SCALE",  "ASCALE", "MIRROR",
    "AMIRROR", "IC",     "AC",      "DC",     "ACP",      "ACN",   "MSG",    "TRUE",   "FALSE",
    "NOT",     "AND",    "OR",      "XOR",    "DIV",      "MOD",   "B_AND",  "B_OR",   "B_XOR",
    "B_NOT",   "SIN",    "COS",     "TAN",    "ASIN",     "ACOS",  "ATAN2",  "SQRT",   "ABS",
    "POT",     "TRUNC",  "ROUND",   "LN",     "EXP",      "CALL",  "MCALL",  "EXTERN", "STOPRE",
    "DIAMON",  "DIAMOF", "SUPA",    "CIP",    "CT",       "CR",    "AP",     "RP",     "TURN"};
constexpr std::string_view kHeidenhainKeywords[] = {
    "L",    "LN",    "LP",   "C",       "CC",     "CR",      "CT",    "CP",   "CTP",     "RND",
    "CHF",  "APPR",  "DEP",  "LT",      "LCT",    "TOOL",    "CALL",  "DEF",  "BEGIN",   "END",
    "PGM",  "MM",    "INCH", "BLK",     "FORM",   "CYCL",    "CYCLE", "LBL",  "REP",     "STOP",
    "FMAX", "FAUTO", "FN",   "IF",      "GOTO",   "EQU",     "NE",    "GT",   "SYSREAD", "DR",
    "DL",   "RL",    "RR",   "R0",      "PLANE",  "SPATIAL", "TURN",  "STAY", "MOVE",    "FUNCTION",
    "TCPM", "RESET", "SEL",  "PATTERN", "STRING", "FORMULA", "INT",   "ABS",  "SIN",     "COS",
    "TAN",  "SQRT",  "ASIN", "ACOS",    "ATAN",   "LOG",     "EXP",   "NEG",  "FRAC",    "SQ",
    "PA",   "PR",    "IPA",  "IPR",     "LEN",    "F"};

// The keywords of each dialect by their first letter, made once: a lookup compares a word with
// a few keywords, not all of them.
struct KeywordIndex {
    std::array<std::vector<std::string_view>, 27> byFirst; // A..Z, then the rest

    static int Bucket(char c) {
        char u = Upper(c);
        return IsUpper(u) ? u - 'A' : 26;
    }
    void Add(const std::string_view *words, size_t count) {
        for (size_t i = 0; i < count; ++i)
            byFirst[Bucket(words[i][0])].push_back(words[i]);
    }
};

bool IsKeyword(Dialect d, std::string_view w, bool ignoreCase) {
    static const auto index = [] {
        std::array<KeywordIndex, 5> t;
        auto add = [&t](Dialect dialect, const auto &words) {
            t[static_cast<int>(dialect)].Add(words, std::size(words));
        };
        add(Dialect::Fanuc, kFanucKeywords);
        add(Dialect::LinuxCnc, kLinuxCncKeywords);
        add(Dialect::Siemens, kSiemensKeywords);
        add(Dialect::Heidenhain, kHeidenhainKeywords);
        return t;
    }();
    if (w.empty())
        return false;
    for (std::string_view k : index[static_cast<int>(d)].byFirst[KeywordIndex::Bucket(w[0])])
        if (SameLetters(w, k, ignoreCase))
            return true;
    return false;
}

bool IsJumpKeyword(std::string_view w, bool ignoreCase) {
    return InList(w, {"GOTO", "GOTOF", "GOTOB", "GOTOC"}, ignoreCase);
}

// Word operators between two operands of an expression.
bool IsWordOperator(std::string_view w, bool ignoreCase) {
    return InList(w,
                  {"EQ", "NE", "GT", "GE", "LT", "LE", "AND", "OR", "XOR", "MOD", "DIV", "B_AND",
                   "B_OR", "B_XOR"},
                  ignoreCase);
}

// Heidenhain functions written before their operand: Q5 = INT Q4.
bool IsPrefixFunction(std::string_view w) {
    return InList(w,
                  {"INT", "ABS", "SIN", "COS", "TAN", "SQRT", "ASIN", "ACOS", "ATAN", "LN", "LOG",
                   "EXP", "NEG", "FRAC", "SQ"},
                  false);
}

bool IsHeidenhainAxis(char c) {
    switch (c) {
    case 'X':
    case 'Y':
    case 'Z':
    case 'A':
    case 'B':
    case 'C':
    case 'U':
    case 'V':
    case 'W':
        return true;
    default:
        return false;
    }
}

bool IsOperatorChar(char c) {
    switch (c) {
    case '=':
    case '+':
    case '-':
    case '*':
    case '/':
    case '<':
    case '>':
    case ':':
    case ',':
    case '!':
    case '&':
    case '|':
    case '^':
    case '?':
    case '@':
    case '\'':
    case '~':
    case '%':
        return true;
    default:
        return false;
    }
}

// The letters that are an address when a number stands right on them, per dialect: not N
// and O (block and program numbers, o-words), not R on heidenhain (R0) and siemens (R1 is a
// parameter), and small letters only where case is ignored. Made once.
const bool *FastLetters(Dialect dialect) {
    static const auto tables = [] {
        std::array<std::array<bool, 256>, 5> t{};
        for (Dialect d : kAllDialects) {
            bool heid = d == Dialect::Heidenhain;
            for (int ch = 0; ch < 256; ++ch) {
                char c = static_cast<char>(ch);
                if (!IsAlpha(c) || (!DialectIgnoresCase(d) && !IsUpper(c)))
                    continue;
                char u = Upper(c);
                if (u == 'N' || u == 'O' || (u == 'R' && (heid || d == Dialect::Siemens)))
                    continue;
                if (heid && !IsHeidenhainAxis(u) && u != 'F' && u != 'S' && u != 'M')
                    continue;
                t[static_cast<int>(d)][ch] = true;
            }
        }
        return t;
    }();
    return tables[static_cast<int>(dialect)].data();
}

class Reader {
  public:
    Reader(std::string_view row, Dialect dialect, std::vector<Token> &tokens, bool headOnly)
        : row_(row), n_(row.size()), d_(dialect), tokens_(tokens), headOnly_(headOnly) {
        ignoreCase_ = DialectIgnoresCase(dialect);
        heid_ = dialect == Dialect::Heidenhain;
        siem_ = dialect == Dialect::Siemens;
        linux_ = dialect == Dialect::LinuxCnc;
        fanuc_ = dialect == Dialect::Fanuc;
        grbl_ = dialect == Dialect::Grbl;
        parenComments_ = fanuc_ || linux_ || grbl_;
        hashParams_ = fanuc_ || linux_;
        // Siemens writes X=.. or X10, never "X 10"; the others read blanks between the letter
        // and its value.
        blanksInWord_ = !siem_;
        fastLetters_ = FastLetters(dialect);
    }

    void Read();

  private:
    char At(size_t i) const { return i < n_ ? row_[i] : '\0'; }
    size_t SkipBlanks(size_t p) const {
        while (p < n_ && IsBlank(row_[p]))
            ++p;
        return p;
    }
    size_t Digits(size_t p) const {
        while (p < n_ && IsDigit(row_[p]))
            ++p;
        return p;
    }
    bool NumberStarts(size_t p) const {
        return IsDigit(At(p)) || (At(p) == '.' && IsDigit(At(p + 1)));
    }
    // Digits with at most one decimal point and at least one digit, or kNone.
    size_t Number(size_t p) const {
        if (!NumberStarts(p))
            return kNone;
        p = Digits(p);
        if (At(p) == '.')
            p = Digits(p + 1);
        return p;
    }
    bool Delimits(size_t p) const { return p >= n_ || !IsIdentChar(row_[p]); }

    void Emit(TokenKind kind, size_t begin, size_t end, char letter = 0, uint8_t flags = 0,
              size_t valueBegin = 0, size_t valueEnd = 0);
    // A token as it is, without the head's bookkeeping: blanks, and the fast words.
    void Add(TokenKind kind, size_t begin, size_t end, char letter = 0, uint8_t flags = 0,
             size_t valueBegin = 0, size_t valueEnd = 0) {
        Token &token = tokens_.emplace_back();
        token.kind = kind;
        token.letter = letter;
        token.flags = flags;
        token.offset = static_cast<uint32_t>(begin);
        token.length = static_cast<uint32_t>(end - begin);
        token.valueOffset = static_cast<uint32_t>(valueEnd > valueBegin ? valueBegin : 0);
        token.valueLength =
            static_cast<uint32_t>(valueEnd > valueBegin ? valueEnd - valueBegin : 0);
    }

    size_t String(size_t p) const;
    size_t Group(size_t p) const;
    size_t Parameter(size_t p) const;
    size_t Operand(size_t p) const;
    size_t Binop(size_t p) const;
    size_t Expr(size_t p) const;
    bool IsLiteral(size_t b, size_t e) const;
    bool AddressLetter(char c) const;
    size_t WordValue(size_t p, size_t &valueBegin, bool &literal) const;
    size_t ValueOperand(size_t p) const;

    void Comment(size_t p);
    size_t AssignOr(size_t begin, size_t targetEnd, TokenKind otherwise);
    size_t Identifier(size_t p);
    size_t NameOrKeyword(size_t p, size_t end);

    std::string_view row_;
    size_t n_;
    Dialect d_;
    std::vector<Token> &tokens_;
    bool headOnly_;
    bool ignoreCase_, heid_, siem_, linux_, fanuc_, grbl_, parenComments_, hashParams_,
        blanksInWord_;
    // Where the reader stands in the row's head: block delete, then the number, then a label.
    bool canDelete_ = true, canNumber_ = true, canLabel_ = true;
    bool bodySeen_ = false; // a token after the head has been read
    const bool *fastLetters_;
    bool programNameNext_ = false; // after BEGIN PGM, END PGM, CALL PGM
    std::string_view lastKeyword_;
};

void Reader::Emit(TokenKind kind, size_t begin, size_t end, char letter, uint8_t flags,
                  size_t valueBegin, size_t valueEnd) {
    if (kind == TokenKind::Unknown && !tokens_.empty() &&
        tokens_.back().kind == TokenKind::Unknown &&
        tokens_.back().offset + tokens_.back().length == begin) {
        tokens_.back().length += static_cast<uint32_t>(end - begin);
        return;
    }
    Add(kind, begin, end, letter, flags, valueBegin, valueEnd);
    bodySeen_ = bodySeen_ || (kind != TokenKind::Blank && kind != TokenKind::BlockDelete &&
                              kind != TokenKind::BlockNumber && kind != TokenKind::ProgramNumber &&
                              kind != TokenKind::OWord && kind != TokenKind::Label);
    if ((canDelete_ || canNumber_ || canLabel_) && kind != TokenKind::Blank &&
        kind != TokenKind::BlockDelete) {
        canDelete_ = canDelete_ && heid_ && kind == TokenKind::BlockNumber;
        canNumber_ = false;
        canLabel_ = canLabel_ && kind == TokenKind::BlockNumber;
    }
}

// "..." closed on this row, or kNone.
size_t Reader::String(size_t p) const {
    size_t q = row_.find('"', p + 1);
    return q == kNone ? kNone : q + 1;
}

// [..] (and (..) where parentheses are not comments) with what nests inside, or kNone when it
// is not closed on this row.
size_t Reader::Group(size_t p) const {
    int depth = 0;
    for (size_t q = p; q < n_; ++q) {
        char c = row_[q];
        if (c == '[' || (c == '(' && !parenComments_)) {
            ++depth;
        } else if (c == ']' || (c == ')' && !parenComments_)) {
            if (--depth == 0)
                return q + 1;
        } else if (c == '"' && !hashParams_) {
            size_t e = String(q);
            if (e == kNone)
                return kNone;
            q = e - 1;
        }
    }
    return kNone;
}

// #1, #<name>, #[..], ##1; Siemens R1, $VAR, $VAR[..]; Heidenhain Q1, QL1, QR1, QS1.
size_t Reader::Parameter(size_t p) const {
    char c = At(p);
    if (c == '#' && hashParams_) {
        char next = At(p + 1);
        if (IsDigit(next))
            return Digits(p + 1);
        if (next == '<') {
            size_t q = row_.find('>', p + 2);
            return q == kNone ? kNone : q + 1;
        }
        if (next == '[')
            return Group(p + 1);
        if (next == '#')
            return Parameter(p + 1);
        return kNone;
    }
    if (siem_ && (c == 'R' || c == 'r') && IsDigit(At(p + 1)) && Delimits(Digits(p + 1)))
        return Digits(p + 1);
    if (siem_ && c == '$' && (IsAlpha(At(p + 1)) || At(p + 1) == '_')) {
        size_t q = p + 1;
        while (IsIdentChar(At(q)))
            ++q;
        if (At(q) == '[') {
            size_t e = Group(q);
            return e == kNone ? q : e;
        }
        return q;
    }
    if (heid_ && c == 'Q') {
        size_t q = p + 1;
        if (At(q) == 'L' || At(q) == 'R' || At(q) == 'S')
            ++q;
        if (IsDigit(At(q)))
            return Digits(q);
    }
    return kNone;
}

// One operand of an expression, with unary signs before it, or kNone.
size_t Reader::Operand(size_t p) const {
    while (At(p) == '+' || At(p) == '-')
        p = SkipBlanks(p + 1);
    char c = At(p);
    if (NumberStarts(p))
        return Number(p);
    if (c == '#' || c == '$' || (heid_ && c == 'Q') || (siem_ && (c == 'R' || c == 'r'))) {
        size_t e = Parameter(p);
        if (e != kNone)
            return e;
    }
    if (c == '[' || (c == '(' && !parenComments_))
        return Group(p);
    if (c == '"')
        return String(p);
    if (IsAlpha(c) || (siem_ && c == '_')) {
        size_t q = p;
        while (IsIdentChar(At(q)))
            ++q;
        if (At(q) == '[' || (At(q) == '(' && !parenComments_))
            return Group(q);
        if (heid_ && IsPrefixFunction(row_.substr(p, q - p))) {
            size_t arg = Operand(SkipBlanks(q));
            if (arg != kNone)
                return arg;
        }
        return q;
    }
    return kNone;
}

// An operator between two operands, or kNone.
size_t Reader::Binop(size_t p) const {
    char c = At(p), next = At(p + 1);
    if ((c == '=' && next == '=') || (c == '<' && (next == '>' || next == '=' || next == '<')) ||
        (c == '>' && next == '='))
        return p + 2;
    if (c == '+' || c == '-' || c == '*' || c == '/' || c == '<' || c == '>')
        return p + 1;
    if (IsAlpha(c)) {
        size_t q = p;
        while (IsIdentChar(At(q)))
            ++q;
        if (IsWordOperator(row_.substr(p, q - p), ignoreCase_))
            return q;
    }
    return kNone;
}

// Operands joined by operators, blanks allowed around the operators; kNone when no operand.
size_t Reader::Expr(size_t p) const {
    size_t e = Operand(p);
    if (e == kNone)
        return kNone;
    for (;;) {
        size_t o = Binop(SkipBlanks(e));
        if (o == kNone)
            break;
        size_t f = Operand(SkipBlanks(o));
        if (f == kNone)
            break;
        e = f;
    }
    return e;
}

bool Reader::IsLiteral(size_t b, size_t e) const {
    if (At(b) == '+' || At(b) == '-')
        b = heid_ ? SkipBlanks(b + 1) : b + 1;
    return Number(b) == e;
}

bool Reader::AddressLetter(char c) const {
    if (!ignoreCase_ && !IsUpper(c))
        return false;
    c = Upper(c);
    if (heid_)
        return IsHeidenhainAxis(c) || c == 'F' || c == 'S' || c == 'M' || c == 'R';
    if (siem_)
        return c != 'R';
    return true;
}

// The value after an address at p: a literal number, a parameter or an expression; kNone
// when the letter has none.
size_t Reader::WordValue(size_t p, size_t &valueBegin, bool &literal) const {
    size_t q = blanksInWord_ ? SkipBlanks(p) : p;
    valueBegin = q;
    if (At(q) == '+' || At(q) == '-')
        q = heid_ ? SkipBlanks(q + 1) : q + 1;
    size_t e = Number(q);
    literal = e != kNone;
    if (e != kNone)
        return e;
    e = ValueOperand(q);
    // X#114-#136: some controls take arithmetic on a parameter without brackets
    while (e != kNone && (At(e) == '+' || At(e) == '-' || At(e) == '*' || At(e) == '/')) {
        size_t f = ValueOperand(e + 1);
        if (f == kNone)
            f = Number(e + 1);
        if (f == kNone)
            break;
        e = f;
    }
    return e;
}

// A parameter or a bracketed expression as the value of a word, or kNone.
size_t Reader::ValueOperand(size_t p) const {
    char c = At(p);
    if ((c == '#' && hashParams_) || (c == 'Q' && heid_))
        return Parameter(p);
    if (c == '[' && hashParams_)
        return Group(p);
    return kNone;
}

void Reader::Comment(size_t p) {
    size_t end = n_;
    if (heid_) {
        size_t last = n_;
        while (last > p + 1 && IsBlank(row_[last - 1]))
            --last;
        if (last > p + 1 && row_[last - 1] == '~') {
            Emit(TokenKind::Comment, p, last - 1);
            Emit(TokenKind::Continuation, last - 1, last);
            if (last < n_)
                Emit(TokenKind::Blank, last, n_);
            return;
        }
    }
    Emit(TokenKind::Comment, p, end);
}

// target = value as one Assignment token, else the target as `otherwise`. Returns the end.
size_t Reader::AssignOr(size_t begin, size_t targetEnd, TokenKind otherwise) {
    size_t eq = SkipBlanks(targetEnd);
    if (At(eq) == '=' && At(eq + 1) != '=') {
        size_t v = SkipBlanks(eq + 1);
        size_t e = Expr(v);
        if (e != kNone) {
            Emit(TokenKind::Assignment, begin, e, 0, IsLiteral(v, e) ? kTokenLiteral : 0, v, e);
            return e;
        }
    }
    Emit(otherwise, begin, targetEnd);
    return targetEnd;
}

// A run of letters (and what stands on it) at p; returns where the next token starts.
size_t Reader::Identifier(size_t p) {
    size_t q = p;
    while (IsAlpha(At(q)) || (siem_ && At(q) == '_'))
        ++q;
    size_t run = q - p;
    char c = row_[p];

    if (heid_) {
        if (c == 'Q' && Parameter(p) != kNone)
            return AssignOr(p, Parameter(p), TokenKind::Parameter);
        if (run == 2 && c == 'F' && row_[p + 1] == 'N') {
            // FN 0: / FN18: — the function number belongs to the keyword
            size_t r = SkipBlanks(q);
            size_t e = Digits(r);
            size_t colon = SkipBlanks(e);
            if (e > r && At(colon) == ':') {
                Emit(TokenKind::Keyword, p, colon + 1, 0, kTokenLiteral, r, e);
                return colon + 1;
            }
        }
        if (run == 2 && c == 'I' && IsHeidenhainAxis(row_[p + 1])) {
            size_t vb;
            bool literal;
            size_t e = WordValue(q, vb, literal);
            if (e != kNone) {
                Emit(TokenKind::Word, p, e, row_[p + 1],
                     static_cast<uint8_t>(kTokenIncremental | (literal ? kTokenLiteral : 0)), vb,
                     e);
                return e;
            }
        }
        if (run == 1 && c == 'R' && At(q) == '0' && Delimits(q + 1) && At(q + 1) != '.')
            return NameOrKeyword(p, q + 1);
    }

    if (siem_) {
        if (run == 1 && Parameter(p) != kNone)
            return AssignOr(p, Parameter(p), TokenKind::Parameter);
        size_t ident = q;
        while (IsIdentChar(At(ident)))
            ++ident;
        bool labelShape = ident - p >= 2 && (IsAlpha(c) || c == '_') &&
                          (IsAlpha(row_[p + 1]) || row_[p + 1] == '_');
        if (canLabel_ && labelShape && At(ident) == ':' && At(ident + 1) != '=') {
            Emit(TokenKind::Label, p, ident + 1);
            return ident + 1;
        }
        if (run == 1 && AddressLetter(c)) {
            size_t eq = SkipBlanks(ident);
            bool assigns = At(eq) == '=' && At(eq + 1) != '=';
            if (ident == q && assigns) {
                size_t v = SkipBlanks(eq + 1);
                size_t e = Expr(v);
                if (e != kNone) {
                    Emit(TokenKind::Word, p, e, Upper(c), IsLiteral(v, e) ? kTokenLiteral : 0, v,
                         e);
                    return e;
                }
            }
            // X1=5 assigns to the axis named X1; X10 and are the address X with a value
            if (!assigns && (ident == q || Digits(q) == ident)) {
                size_t vb;
                bool literal;
                size_t e = WordValue(q, vb, literal);
                if (e != kNone) {
                    Emit(TokenKind::Word, p, e, Upper(c), literal ? kTokenLiteral : 0, vb, e);
                    return e;
                }
            }
        }
        return NameOrKeyword(p, ident);
    }

    if (run == 1 && AddressLetter(c)) {
        size_t vb;
        bool literal;
        size_t e = WordValue(q, vb, literal);
        if (e != kNone) {
            Emit(TokenKind::Word, p, e, Upper(c), literal ? kTokenLiteral : 0, vb, e);
            return e;
        }
    }
    return NameOrKeyword(p, q);
}

// A name or keyword spelled row_[p, end), with a number (Heidenhain: a sign) written on it,
// a jump target after it, or an assignment to it.
size_t Reader::NameOrKeyword(size_t p, size_t end) {
    std::string_view word = row_.substr(p, end - p);
    bool keyword = IsKeyword(d_, word, ignoreCase_);
    if (keyword && IsJumpKeyword(word, ignoreCase_)) {
        Emit(TokenKind::Keyword, p, end);
        size_t t = SkipBlanks(end);
        size_t digits = (At(t) == 'N' || (ignoreCase_ && At(t) == 'n')) ? t + 1 : t;
        if (IsDigit(At(digits)) && Delimits(Digits(digits))) {
            if (t > end)
                Emit(TokenKind::Blank, end, t);
            size_t e = Digits(digits);
            Emit(TokenKind::Number, t, e, 0, kTokenLiteral | kTokenJumpTarget, digits, e);
            return e;
        }
        return end;
    }
    size_t e = end;
    size_t vb = end;
    if (heid_ && (At(e) == '+' || At(e) == '-')) {
        ++e;
        size_t num = Number(e);
        if (num != kNone)
            e = num;
    } else if (NumberStarts(e)) {
        e = Number(e);
    }
    // NAME = .. (Siemens CR=60, x_start = 920; Okuma's VC1 = 5 reads the same way)
    size_t eq = SkipBlanks(e);
    if (At(eq) == '=' && At(eq + 1) != '=')
        return AssignOr(p, e, keyword ? TokenKind::Keyword : TokenKind::Name);
    TokenKind kind = keyword ? TokenKind::Keyword : TokenKind::Name;
    uint8_t flags = e > vb && IsLiteral(vb, e) ? kTokenLiteral : 0;
    Emit(kind, p, e, 0, flags, vb, e);
    if (keyword) {
        if (heid_ && SameLetters(word, "PGM", false) &&
            (SameLetters(lastKeyword_, "BEGIN", false) || SameLetters(lastKeyword_, "END", false) ||
             SameLetters(lastKeyword_, "CALL", false)))
            programNameNext_ = true;
        lastKeyword_ = word;
    }
    return e;
}

void Reader::Read() {
    size_t p = 0;
    while (p < n_) {
        // unknown bytes side by side are one token: read them all
        if (headOnly_ && bodySeen_ && tokens_.back().kind != TokenKind::Unknown)
            return;
        char c = row_[p];
        if (IsBlank(c)) {
            size_t q = SkipBlanks(p);
            Add(TokenKind::Blank, p, q);
            p = q;
            continue;
        }
        if (fastLetters_[static_cast<unsigned char>(c)]) {
            // the common word, a letter with a number right on it (X1.5, Y-2), read here;
            // anything else takes the long way below
            size_t q = p + 1;
            if (At(q) == '+' || At(q) == '-')
                ++q;
            size_t e = Number(q);
            // on siemens X1=5 names the axis X1, and X1_A is a name
            if (e != kNone && siem_ &&
                (IsIdentChar(At(e)) || (At(SkipBlanks(e)) == '=' && At(SkipBlanks(e) + 1) != '=')))
                e = kNone;
            if (e != kNone) {
                Add(TokenKind::Word, p, e, Upper(c), kTokenLiteral, p + 1, e);
                canDelete_ = canNumber_ = canLabel_ = false;
                bodySeen_ = true;
                p = e;
                continue;
            }
        }
        if (c == ';') {
            Comment(p);
            return;
        }
        if (c == '(' && parenComments_) {
            size_t q = row_.find(')', p + 1);
            size_t e = q == kNone ? n_ : q + 1;
            Emit(TokenKind::Comment, p, e);
            p = e;
            continue;
        }
        if (programNameNext_) {
            programNameNext_ = false;
            size_t q = p;
            while (q < n_ && !IsBlank(row_[q]) && row_[q] != ';')
                ++q;
            Emit(TokenKind::ProgramNumber, p, q, 0, 0, p, q);
            p = q;
            continue;
        }
        if (c == '/' && canDelete_) {
            size_t q = p + 1;
            if (fanuc_ && IsDigit(At(q)) && !IsDigit(At(q + 1)))
                ++q;
            Emit(TokenKind::BlockDelete, p, q);
            canDelete_ = false;
            p = q;
            continue;
        }
        if (canNumber_) {
            if (c == '%') {
                size_t q = p + 1;
                while (IsIdentChar(At(q)))
                    ++q;
                Emit(TokenKind::ProgramNumber, p, q, 0, 0, p + 1, q);
                p = q;
                continue;
            }
            if (grbl_ && c == '$') {
                // a system command is read as the control reads it: whole
                Emit(TokenKind::Keyword, p, n_);
                return;
            }
            if (heid_ && IsDigit(c)) {
                size_t q = Digits(p);
                if (q == n_ || IsBlank(row_[q])) {
                    Emit(TokenKind::BlockNumber, p, q, 0, kTokenLiteral, p, q);
                    p = q;
                    continue;
                }
            }
            if (!heid_ && (c == 'N' || (ignoreCase_ && c == 'n'))) {
                size_t r = blanksInWord_ ? SkipBlanks(p + 1) : p + 1;
                if (IsDigit(At(r))) {
                    size_t q = Digits(r);
                    Emit(TokenKind::BlockNumber, p, q, 0, kTokenLiteral, r, q);
                    p = q;
                    continue;
                }
            }
            if (c == ':' && IsDigit(At(p + 1)) && (fanuc_ || siem_)) {
                size_t q = Digits(p + 1);
                Emit(fanuc_ ? TokenKind::ProgramNumber : TokenKind::BlockNumber, p, q, 0,
                     kTokenLiteral, p + 1, q);
                p = q;
                continue;
            }
            if ((fanuc_ || grbl_) && c == 'O' && IsDigit(At(p + 1))) {
                size_t q = Digits(p + 1);
                Emit(TokenKind::ProgramNumber, p, q, 0, kTokenLiteral, p + 1, q);
                p = q;
                continue;
            }
        }
        if (canLabel_ && linux_ && (c == 'o' || c == 'O')) {
            size_t q = kNone;
            if (IsDigit(At(p + 1)))
                q = Digits(p + 1);
            else if (At(p + 1) == '<') {
                size_t close = row_.find('>', p + 2);
                q = close == kNone ? kNone : close + 1;
            }
            if (q != kNone) {
                Emit(TokenKind::OWord, p, q, 0, 0, p + 1, q);
                p = q;
                continue;
            }
        }
        if (canLabel_ && heid_ && c == '*') {
            Emit(TokenKind::Comment, p, n_);
            return;
        }
        if (c == '"') {
            size_t q = String(p);
            Emit(q == kNone ? TokenKind::Unknown : TokenKind::String, p, q == kNone ? n_ : q);
            if (q == kNone)
                return;
            p = q;
            continue;
        }
        if (c == '~' && heid_ && SkipBlanks(p + 1) == n_) {
            Emit(TokenKind::Continuation, p, p + 1);
            p = p + 1;
            continue;
        }
        if (c == '#' || c == '$') {
            size_t q = Parameter(p);
            if (q != kNone) {
                p = AssignOr(p, q, TokenKind::Parameter);
                continue;
            }
        }
        if (c == '[' || (c == '(' && !parenComments_)) {
            size_t q = Group(p);
            Emit(q == kNone ? TokenKind::Unknown : TokenKind::Expression, p, q == kNone ? n_ : q);
            if (q == kNone)
                return;
            p = q;
            continue;
        }
        if (NumberStarts(p) || ((c == '+' || c == '-') && NumberStarts(p + 1))) {
            size_t b = (c == '+' || c == '-') ? p + 1 : p;
            size_t q = Number(b);
            Emit(TokenKind::Number, p, q, 0, kTokenLiteral, p, q);
            p = q;
            continue;
        }
        if (IsAlpha(c) || (siem_ && c == '_')) {
            p = Identifier(p);
            continue;
        }
        if (IsOperatorChar(c)) {
            size_t q = p + 1;
            char next = At(q);
            if ((c == '=' && next == '=') || (c == '<' && (next == '>' || next == '=')) ||
                (c == '>' && next == '=') || (c == '<' && next == '<'))
                ++q;
            Emit(TokenKind::Operator, p, q);
            p = q;
            continue;
        }
        Emit(TokenKind::Unknown, p, p + 1);
        ++p;
    }
}

} // namespace

bool DialectIgnoresCase(Dialect dialect) {
    // LinuxCNC and grbl read letters in either case, Siemens names and addresses too; Fanuc
    // and Heidenhain controls are written in capitals and their programs only spell
    // addresses so (a small letter there is text, never an address).
    return dialect == Dialect::LinuxCnc || dialect == Dialect::Grbl || dialect == Dialect::Siemens;
}

namespace {

// A byte above 127 that is not between quotes (a string, also one inside an expression as in
// MSG("..")).
bool NonAsciiOutsideStrings(std::string_view text) {
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (static_cast<unsigned char>(c) >= 0x80 && !quoted)
            return true;
    }
    return false;
}

} // namespace

void ReadNcRow(std::string_view row, Dialect dialect, std::vector<Token> &tokens,
               ReadExtent extent) {
    tokens.clear();
    Reader(row, dialect, tokens, extent == ReadExtent::Head).Read();
    if (IsAscii(row))
        return;
    for (Token &t : tokens)
        if (t.kind != TokenKind::Comment && NonAsciiOutsideStrings(TokenText(row, t)))
            t.flags |= kTokenNonAscii;
}

bool SplitLiteral(std::string_view value, LiteralSpelling &out) {
    out = {};
    size_t p = 0;
    if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
        out.sign = value[0];
        p = 1;
        size_t b = p;
        while (p < value.size() && IsBlank(value[p]))
            ++p;
        out.afterSign = value.substr(b, p - b);
    }
    std::string_view digits = value.substr(p);
    bool point = false, digit = false;
    for (char c : digits) {
        if (c == '.' && !point)
            point = true;
        else if (IsDigit(c))
            digit = true;
        else
            return false;
    }
    if (!digit)
        return false;
    out.digits = digits;
    return true;
}

std::string_view TokenKindName(TokenKind kind) {
    switch (kind) {
    case TokenKind::Blank:
        return "blank";
    case TokenKind::BlockDelete:
        return "del";
    case TokenKind::BlockNumber:
        return "block";
    case TokenKind::ProgramNumber:
        return "pgm";
    case TokenKind::OWord:
        return "oword";
    case TokenKind::Word:
        return "word";
    case TokenKind::Comment:
        return "cmt";
    case TokenKind::Continuation:
        return "cont";
    case TokenKind::String:
        return "str";
    case TokenKind::Expression:
        return "expr";
    case TokenKind::Parameter:
        return "par";
    case TokenKind::Assignment:
        return "asg";
    case TokenKind::Keyword:
        return "kw";
    case TokenKind::Name:
        return "name";
    case TokenKind::Label:
        return "label";
    case TokenKind::Number:
        return "num";
    case TokenKind::Operator:
        return "op";
    case TokenKind::Unknown:
        return "unknown";
    }
    return "unknown";
}

} // namespace vantor
