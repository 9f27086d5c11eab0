#include "ncreader/nc_reader.h"

#include <string>

namespace vantor {

namespace {

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || IsDigitChar(c) || c == '_' || (c >= 'a' && c <= 'z');
}

// The row in capitals without its ( ) and ; comments, blanks kept.
std::string CodeOf(std::string_view row) {
    std::string code;
    bool inParen = false;
    for (char c : row) {
        if (inParen) {
            inParen = c != ')';
            continue;
        }
        if (c == ';')
            break;
        if (c == '(') {
            inParen = true;
            continue;
        }
        code.push_back(UpperChar(c));
    }
    return code;
}

// Whether `word` stands in `code` as a whole word.
bool HasWord(const std::string &code, std::string_view word) {
    for (size_t at = code.find(word); at != std::string::npos; at = code.find(word, at + 1)) {
        bool before = at == 0 || !IsWordChar(code[at - 1]);
        size_t end = at + word.size();
        bool after = end >= code.size() || !IsWordChar(code[end]);
        if (before && after)
            return true;
    }
    return false;
}

size_t SkipBlanksIn(const std::string &s, size_t p) {
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t'))
        ++p;
    return p;
}

// o100 sub, o<name> call, O101 if [..] ... at the start of the code (after / and N10).
bool IsOWordRow(const std::string &code) {
    size_t p = SkipBlanksIn(code, 0);
    if (p < code.size() && code[p] == '/')
        p = SkipBlanksIn(code, p + 1);
    if (p < code.size() && code[p] == 'N' && p + 1 < code.size() && IsDigitChar(code[p + 1])) {
        ++p;
        while (p < code.size() && IsDigitChar(code[p]))
            ++p;
        p = SkipBlanksIn(code, p);
    }
    if (p >= code.size() || code[p] != 'O')
        return false;
    ++p;
    if (p < code.size() && code[p] == '<')
        return code.find('>', p) != std::string::npos;
    if (p >= code.size() || !IsDigitChar(code[p]))
        return false;
    while (p < code.size() && IsDigitChar(code[p]))
        ++p;
    p = SkipBlanksIn(code, p);
    size_t e = p;
    while (e < code.size() && code[e] >= 'A' && code[e] <= 'Z')
        ++e;
    std::string_view word(code.data() + p, e - p);
    for (std::string_view k :
         {"SUB", "ENDSUB", "CALL", "RETURN", "IF", "ELSEIF", "ELSE", "ENDIF", "DO", "WHILE",
          "ENDWHILE", "REPEAT", "ENDREPEAT", "BREAK", "CONTINUE"})
        if (word == k)
            return true;
    return false;
}

// R1=, R10 = at the start of a word: a Siemens arithmetic parameter set.
bool HasRParameterSet(const std::string &code) {
    for (size_t at = code.find('R'); at != std::string::npos; at = code.find('R', at + 1)) {
        if (at > 0 && IsWordChar(code[at - 1]))
            continue;
        size_t p = at + 1;
        if (p >= code.size() || !IsDigitChar(code[p]))
            continue;
        while (p < code.size() && IsDigitChar(code[p]))
            ++p;
        p = SkipBlanksIn(code, p);
        if (p < code.size() && code[p] == '=' && (p + 1 >= code.size() || code[p + 1] != '='))
            return true;
    }
    return false;
}

// 5 L X+0 .., TOOL CALL 1 Z, CYCL DEF ..: a conversational block.
bool IsConversationalRow(const std::string &code) {
    size_t p = SkipBlanksIn(code, 0);
    while (p < code.size() && IsDigitChar(code[p]))
        ++p;
    p = SkipBlanksIn(code, p);
    std::string_view rest(code.data() + p, code.size() - p);
    for (std::string_view start : {"L ", "CC ", "C ", "CR ", "CT ", "LP ", "TOOL CALL", "TOOL DEF",
                                   "CYCL DEF", "LBL ", "BLK FORM", "FN ", "END PGM"})
        if (rest.substr(0, start.size()) == start)
            return true;
    return false;
}

bool ContainsNoCase(std::string_view text, std::string_view lowerWord) {
    for (size_t i = 0; i + lowerWord.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < lowerWord.size() &&
               (text[i + k] == lowerWord[k] || UpperChar(lowerWord[k]) == text[i + k]))
            ++k;
        if (k == lowerWord.size())
            return true;
    }
    return false;
}

// n0010 g21 .., g0 x1: a block whose first word is in small letters.
bool StartsWithSmallWord(std::string_view row) {
    size_t p = 0;
    while (p < row.size() && (row[p] == ' ' || row[p] == '\t'))
        ++p;
    return p + 1 < row.size() &&
           (row[p] == 'g' || row[p] == 'n' || row[p] == 'm' || row[p] == 'x' || row[p] == 'y' ||
            row[p] == 'z') &&
           IsDigitChar(row[p + 1]);
}

std::string ExtensionOf(std::string_view fileName) {
    size_t slash = fileName.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    std::string ext;
    if (dot == std::string_view::npos || dot == 0)
        return ext;
    for (char c : base.substr(dot + 1))
        ext.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return ext;
}

} // namespace

Dialect DetectDialect(std::string_view fileName, const std::vector<std::string_view> &firstRows) {
    std::string ext = ExtensionOf(fileName);
    if (ext == "mpf" || ext == "spf")
        return Dialect::Siemens;
    bool conversational = false, smallLetters = false;
    int seen = 0;
    for (std::string_view row : firstRows) {
        if (++seen > kDialectDetectRows)
            break;
        std::string code = CodeOf(row);
        if (code.find("BEGIN PGM") != std::string::npos)
            return Dialect::Heidenhain;
        if (IsOWordRow(code) || code.find("#<") != std::string::npos)
            return Dialect::LinuxCnc;
        if (HasWord(code, "GOTOF") || HasWord(code, "GOTOB") || HasWord(code, "GOTOC") ||
            HasRParameterSet(code) || code.find("%_N_") != std::string::npos ||
            row.find(";$PATH=") != std::string_view::npos)
            return Dialect::Siemens;
        size_t first = SkipBlanksIn(code, 0);
        if (first < code.size() && code[first] == '$')
            return Dialect::Grbl;
        if (ContainsNoCase(row, "grbl"))
            return Dialect::Grbl;
        conversational = conversational || IsConversationalRow(code);
        smallLetters = smallLetters || StartsWithSmallWord(row);
    }
    if (ext == "ngc")
        return Dialect::LinuxCnc;
    if (ext == "h" && conversational)
        return Dialect::Heidenhain;
    // a Fanuc control reads no small letters: a program written in them is for one that
    // ignores case
    if (smallLetters)
        return Dialect::LinuxCnc;
    return kDefaultDialect;
}

} // namespace vantor
