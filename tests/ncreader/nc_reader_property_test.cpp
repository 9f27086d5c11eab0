// What holds for every row in every dialect: the tokens cover the row byte for byte, in order,
// and what they say of themselves fits their text.
#include "ncreader/nc_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace vantor {
namespace {

// Every fault found in one row, as text; empty when the tokens are sound.
std::string FaultsOf(std::string_view row, const std::vector<Token> &tokens) {
    std::ostringstream faults;
    size_t at = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &p = tokens[i];
        if (p.offset != at)
            faults << "token " << i << " starts at " << p.offset << ", not " << at << "; ";
        if (p.length == 0)
            faults << "token " << i << " is empty; ";
        at = p.offset + p.length;
        if (p.hasValue() &&
            (p.valueOffset < p.offset || p.valueOffset + p.valueLength > p.offset + p.length))
            faults << "token " << i << "'s value lies outside it; ";
        std::string_view text = row.substr(p.offset, std::min<size_t>(p.length, row.size()));
        switch (p.kind) {
        case TokenKind::Blank:
            if (text.find_first_not_of(" \t") != std::string_view::npos)
                faults << "blank token " << i << " holds more than blanks; ";
            break;
        case TokenKind::Word: {
            bool upperLetter = p.letter >= 'A' && p.letter <= 'Z';
            char first = text.empty() ? 0 : text[0];
            char spelled = first >= 'a' && first <= 'z' ? static_cast<char>(first - 32) : first;
            bool incremental = (p.flags & kTokenIncremental) != 0;
            if (!upperLetter || (incremental ? spelled != 'I' : spelled != p.letter))
                faults << "word " << i << " does not start with its letter; ";
            if (!p.hasValue())
                faults << "word " << i << " has no value; ";
            LiteralSpelling s;
            if (p.literal() && !SplitLiteral(TokenValue(row, p), s))
                faults << "word " << i << " is literal but its value is no number; ";
            if (p.valueOffset + p.valueLength != p.offset + p.length)
                faults << "word " << i << " goes on after its value; ";
            break;
        }
        case TokenKind::Comment:
            if (text[0] != ';' && text[0] != '(' && text[0] != '*')
                faults << "comment " << i << " starts with '" << text[0] << "'; ";
            break;
        case TokenKind::Unknown:
            if (i > 0 && tokens[i - 1].kind == TokenKind::Unknown)
                faults << "two unknown tokens side by side at " << i << "; ";
            break;
        default:
            if (p.kind != TokenKind::Word && p.letter != 0)
                faults << "token " << i << " has a letter but is no word; ";
            break;
        }
        if (p.kind == TokenKind::Comment && text[0] == ';') {
            for (size_t j = i + 1; j < tokens.size(); ++j)
                if (tokens[j].kind != TokenKind::Continuation && tokens[j].kind != TokenKind::Blank)
                    faults << "token " << j << " follows a ';' comment; ";
        }
    }
    if (at != row.size())
        faults << "the tokens end at " << at << " of " << row.size() << "; ";
    std::string joined;
    for (const Token &p : tokens)
        joined += TokenText(row, p);
    if (joined != row)
        faults << "the tokens together are \"" << joined << "\"; ";
    return faults.str();
}

bool SameTokens(const Token &a, const Token &b) {
    return a.kind == b.kind && a.letter == b.letter && a.flags == b.flags && a.offset == b.offset &&
           a.length == b.length && a.valueOffset == b.valueOffset && a.valueLength == b.valueLength;
}

// The head read alone gives the first tokens of the whole row's reading, up to the first token
// after the head (or all of them).
std::string HeadFaultsOf(std::string_view row, Dialect d, const std::vector<Token> &whole) {
    std::vector<Token> head;
    ReadNcRow(row, d, head, ReadExtent::Head);
    if (head.size() > whole.size())
        return "the head has more tokens than the row; ";
    for (size_t i = 0; i < head.size(); ++i)
        if (!SameTokens(head[i], whole[i]))
            return "head token " + std::to_string(i) + " differs; ";
    size_t body = 0;
    while (body < whole.size() &&
           (whole[body].kind == TokenKind::Blank || whole[body].kind == TokenKind::BlockDelete ||
            whole[body].kind == TokenKind::BlockNumber || whole[body].kind == TokenKind::OWord ||
            whole[body].kind == TokenKind::ProgramNumber || whole[body].kind == TokenKind::Label))
        ++body;
    if (head.size() < std::min(body + 1, whole.size()))
        return "the head stops before the first token of the body; ";
    return {};
}

// Pieces of each dialect's rows, put together at random with random bytes between them.
const std::vector<std::string> &Pieces(Dialect d) {
    static const std::vector<std::string> common = {
        "N10", "G0", "G01",    "X1.5", "Y-2.", "Z.25", "F200",     "S1000", "M3",
        " ",   "\t", "; note", ";",    "(",    ")",    "[",        "]",     "\"",
        "=",   "+",  "-",      "*",    "/",    "%",    ":",        "#",     "$",
        "~",   ".",  "x",      "IF",   "GOTO", "10",   "\xc3\xa4", "\r",    "\x01"};
    static const std::vector<std::string> fanuc = {
        "#1", "#[#2+1]", "[FIX[#1]+1]", "WHILE", "DO1", "END1", "O1234", "(REM)", "M99 P20", "X#1"};
    static const std::vector<std::string> linux = {"o100",      "sub",  "o<name>",  "call",  "#<x>",
                                                   "(MSG, hi)", "x1.0", "[#<x>*2]", "endsub"};
    static const std::vector<std::string> grbl = {"$H", "$$", "$J=G91 X1", "(c)", "g1", "x2"};
    static const std::vector<std::string> siemens = {
        "R1=5",      "R2",    "GOTOF", "LABEL:", "X=IC(10)", "T=\"TOOL\"",
        "$AA_IM[X]", "CR=60", "_N_",   "DIV",    "IC(",      "MSG(\"a;b\")"};
    static const std::vector<std::string> heidenhain = {
        "L",   "CC",          "C",         "DR-",       "FMAX",  "R0", "RL",   "IX+5",
        "Q11", "Q1 = Q2 + 3", "TOOL CALL", "BEGIN PGM", "FN 0:", "~",  "* - x"};
    static std::vector<std::string> all[5];
    auto &mine = all[static_cast<int>(d)];
    if (mine.empty()) {
        mine = common;
        const std::vector<std::string> *own[] = {&fanuc, &linux, &grbl, &siemens, &heidenhain};
        for (const std::string &s : *own[static_cast<int>(d)])
            mine.push_back(s);
    }
    return mine;
}

TEST(NcReaderProperty, RandomRowsOfEveryDialectComeBackWholeFromTheirTokens) {
    std::mt19937 random(27182818);
    std::vector<Token> tokens;
    for (Dialect d : kAllDialects) {
        const std::vector<std::string> &pieces = Pieces(d);
        int faulty = 0;
        for (int n = 0; n < 20000 && faulty < 5; ++n) {
            std::string row;
            int count = static_cast<int>(random() % 12);
            for (int k = 0; k < count; ++k) {
                if (random() % 8 == 0)
                    row += static_cast<char>(random() % 256);
                else
                    row += pieces[random() % pieces.size()];
                if (random() % 3 == 0)
                    row += ' ';
            }
            ReadNcRow(row, d, tokens);
            std::string faults = FaultsOf(row, tokens) + HeadFaultsOf(row, d, tokens);
            if (!faults.empty()) {
                ++faulty;
                ADD_FAILURE() << DialectName(d) << " row \"" << row << "\": " << faults;
            }
        }
    }
}

// The rows of a file as the store gives them: without their line ends.
std::vector<std::string> RowsOf(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> rows;
    std::string row;
    while (std::getline(in, row)) {
        if (!row.empty() && row.back() == '\r')
            row.pop_back();
        rows.push_back(row);
    }
    return rows;
}

TEST(NcReaderProperty, EveryRowOfTheCorpusComesBackWholeInEveryDialect) {
    std::vector<Token> tokens;
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(VANTOR_CORPUS_DIR)) {
        if (entry.path().filename() == "SOURCES.md")
            continue;
        ++files;
        std::vector<std::string> rows = RowsOf(entry.path());
        for (Dialect d : kAllDialects) {
            int faulty = 0;
            for (size_t r = 0; r < rows.size() && faulty < 3; ++r) {
                ReadNcRow(rows[r], d, tokens);
                std::string faults = FaultsOf(rows[r], tokens) + HeadFaultsOf(rows[r], d, tokens);
                if (!faults.empty()) {
                    ++faulty;
                    ADD_FAILURE() << entry.path().filename() << ':' << r + 1 << " as "
                                  << DialectName(d) << ": " << faults;
                }
            }
        }
    }
    EXPECT_GT(files, 40);
}

} // namespace
} // namespace vantor
