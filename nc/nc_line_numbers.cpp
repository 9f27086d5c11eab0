// Renumbering and stripping of the N line numbers at the start of rows.
#include "nc/nc_grammar.h"
#include "nc/nc_utilities.h"

#include "ncreader/nc_reader.h"
#include "store/line_store.h"
#include "store/undo.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vantor {

namespace {

constexpr int kProgressStep = 5000;
constexpr int kRowRoom = kLineBufferSize - 1;
// A line number is read from at most this many leading positions of a row.
constexpr int kNumberScanEnd = 30;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLineNumberLetter(char c) { return c == 'N' || c == 'n'; }

void TestProgress(const Progress &progress, RowIndex row, RowIndex &mark) {
    if (row == mark) {
        progress.ReportRow(row - 1);
        mark += kProgressStep;
    }
}

// How Renumber sees a row: the prefix of the new number, whether a blank follows it, and
// the text kept after it. Skipped rows get no number.
struct NumberPlan {
    bool numbered = false;
    const char *prefix = "N";
    bool blank = false;
    const char *kept = nullptr;
};

NumberPlan PlanRow(const char *row, bool numberAll) {
    NumberPlan plan;
    if (row[0] == '/' && !IsLineNumberLetter(row[1])) {
        plan = {numberAll, "/N", true, row + 1};
    } else if (row[0] != '/' && !IsLineNumberLetter(row[0])) {
        plan = {numberAll && row[0] != '\0', "N", true, row};
    } else {
        int first = row[0] == '/' ? 2 : 1;
        int end = first;
        while (end < kNumberScanEnd && IsDigit(row[end]))
            ++end;
        // No digits (NEXT), or digits all the way to the scan's end: not a line number.
        bool found = end > first && end < kNumberScanEnd;
        plan = {found, row[0] == '/' ? "/N" : "N", false, row + end};
    }
    return plan;
}

// Builds the numbered row into out; its length, or -1 when it would not fit a row.
int NumberRow(const NumberPlan &plan, std::int64_t number, std::int16_t digits,
              char (&out)[kLineBufferSize]) {
    char digitsText[24];
    auto result = std::to_chars(digitsText, digitsText + sizeof digitsText, number);
    const int numberLength = static_cast<int>(result.ptr - digitsText);
    const int zeros = digits > numberLength ? digits - numberLength : 0;
    const int prefixLength = static_cast<int>(std::strlen(plan.prefix));
    const int keptLength = static_cast<int>(std::strlen(plan.kept));
    const int total = prefixLength + zeros + numberLength + (plan.blank ? 1 : 0) + keptLength;
    if (total > kRowRoom)
        return -1;

    char *p = out;
    std::memcpy(p, plan.prefix, static_cast<size_t>(prefixLength));
    p += prefixLength;
    std::memset(p, '0', static_cast<size_t>(zeros));
    p += zeros;
    std::memcpy(p, digitsText, static_cast<size_t>(numberLength));
    p += numberLength;
    if (plan.blank)
        *p++ = ' ';
    std::memcpy(p, plan.kept, static_cast<size_t>(keptLength));
    return total;
}

bool IsJumpAt(std::string_view text, size_t i) {
    const char c = text[i];
    if (c == 'O' || c == 'o')
        return i > 0 && (text[i - 1] == 'G' || text[i - 1] == 'g');
    return (c == 'M' || c == 'm') && i + 2 < text.size() && text[i + 1] == '9' &&
           (text[i + 2] == '7' || text[i + 2] == '9');
}

// Whether one of the eight bytes of v is zero.
constexpr bool HasZeroByte(std::uint64_t v) {
    return ((v - 0x0101010101010101ULL) & ~v & 0x8080808080808080ULL) != 0;
}

// A cheap look for a row that may hold a jump (GOTO, M99, M97): only those are read in tokens.
// Eight bytes at a time: only a group with an O or an M (either case) is looked at closely.
bool MayJump(std::string_view text) {
    constexpr std::uint64_t kFold = 0x2020202020202020ULL;
    constexpr std::uint64_t kO = 0x6f6f6f6f6f6f6f6fULL, kM = 0x6d6d6d6d6d6d6d6dULL;
    const size_t n = text.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, text.data() + i, sizeof v);
        v |= kFold;
        if (!HasZeroByte(v ^ kO) && !HasZeroByte(v ^ kM))
            continue;
        for (size_t k = i; k < i + 8; ++k)
            if (IsJumpAt(text, k))
                return true;
    }
    for (; i < n; ++i)
        if (IsJumpAt(text, i))
            return true;
    return false;
}

// The rows before the last that may jump, in order. The rows of a segment unchanged since the
// load are read together and looked at as one text first: most hold no jump.
std::vector<RowIndex> RowsThatMayJump() {
    std::vector<RowIndex> rows;
    std::vector<char> bytes;
    for (RowIndex row = 0; row < Store.LastRow;) {
        const RowIndex end = std::min(ReadLoadedRows(row, bytes), Store.LastRow);
        if (end > row && !MayJump(std::string_view(bytes.data(), bytes.size()))) {
            row = end;
            continue;
        }
        for (const RowIndex last = std::max(end, row + 1); row < last; ++row)
            if (MayJump(ReadRowText(row).Text))
                rows.push_back(row);
    }
    return rows;
}

std::int64_t DigitsValue(std::string_view digits) {
    std::int64_t value = -1;
    if (digits.empty() || digits.size() > 12)
        return -1;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// The jump targets of a row: the tokens holding a block's number, and where its digits are.
struct Target {
    size_t offset = 0, length = 0;
    std::int64_t number = -1;
};

void FindTargets(std::string_view text, Dialect dialect, std::vector<Token> &tokens,
                 std::vector<Target> &targets) {
    targets.clear();
    ReadNcRow(text, dialect, tokens);
    bool subCall = false; // M99 or M97: its P word names a block
    for (const Token &token : tokens)
        if (token.kind == TokenKind::Word && token.letter == 'M' && token.literal()) {
            const std::string_view v = TokenValue(text, token);
            subCall = subCall || DigitsValue(v) == 99 || DigitsValue(v) == 97;
        }
    for (const Token &token : tokens) {
        const bool jump = (token.flags & kTokenJumpTarget) != 0;
        const bool p =
            subCall && token.kind == TokenKind::Word && token.letter == 'P' && token.literal();
        if (!jump && !p)
            continue;
        std::string_view v = TokenValue(text, token);
        size_t skip = 0;
        while (skip < v.size() && !IsDigit(v[skip]))
            ++skip; // "N100" after GOTO
        const std::int64_t number = DigitsValue(v.substr(skip));
        if (number >= 0)
            targets.push_back({token.valueOffset + skip, v.size() - skip, number});
    }
}

// Whether number-all gives the row a number: a row with a word that is not a program number,
// a tape mark or an o-word row.
bool NumbersRow(std::string_view text, Dialect dialect, std::vector<Token> &tokens) {
    ReadNcRow(text, dialect, tokens);
    bool any = false;
    for (const Token &token : tokens) {
        switch (token.kind) {
        case TokenKind::Blank:
        case TokenKind::Comment:
        case TokenKind::Continuation:
        case TokenKind::BlockDelete:
            break;
        case TokenKind::ProgramNumber:
        case TokenKind::OWord:
            return false;
        default:
            any = true;
        }
    }
    return any;
}

} // namespace

std::string JumpTargetText(const JumpTargetReport &r) {
    std::string text;
    auto add = [&text](int n, const char *one, const char *many) {
        if (n == 0)
            return;
        if (!text.empty())
            text += " ";
        text += std::to_string(n) + (n == 1 ? one : many);
    };
    add(r.followed, " jump target was given its block's new number.",
        " jump targets were given their blocks' new numbers.");
    add(r.notFound, " jump target names no block and was left as it is.",
        " jump targets name no block and were left as they are.");
    add(r.kept, " line number was kept because a jump names it.",
        " line numbers were kept because jumps name them.");
    return text;
}

std::string RowsTooLongText(int count) {
    if (count == 1)
        return "1 row was left unchanged because it is too long (a row holds at most 255 "
               "characters).";
    return std::to_string(count) +
           " rows were left unchanged because they are too long (a row holds at most 255 "
           "characters).";
}

int RenumberRows(const RowRange &range, std::int32_t increment, std::int32_t start, bool numberAll,
                 std::int32_t limit, std::int16_t digits, const Progress &progress, Dialect dialect,
                 JumpTargetReport *report) {
    UndoStepScope step; // the pass is undone as one
    progress.ReportPhase(ProgressPhase::Renumbering);
    // Without a limit the highest number a line number can hold is the limit.
    const std::int64_t highest = limit > 0 ? limit : std::numeric_limits<std::int32_t>::max();
    const std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    std::int64_t current = start;
    RowIndex mark = 0;
    int leftUnchanged = 0;
    std::vector<Token> tokens;
    std::vector<Target> targets;
    // The rows that may jump, found first, and the numbers they name: only the blocks of
    // those numbers have their new number kept (the first of each number in the range), so
    // a program with no jump keeps nothing per row.
    const std::vector<RowIndex> jumpRows = RowsThatMayJump();
    std::unordered_set<std::int64_t> named;
    for (RowIndex row : jumpRows) {
        const RowText read = ReadRowText(row);
        if (read.Overlong)
            continue;
        FindTargets(read.Text, dialect, tokens, targets);
        for (const Target &t : targets)
            named.insert(t.number);
    }
    std::unordered_map<std::int64_t, std::int64_t> renumbered;
    for (RowIndex row = range.first; row < range.end; ++row) {
        TestProgress(progress, row, mark);
        const RowText read = ReadRowText(row);
        NumberPlan plan = PlanRow(read.Text.data(), numberAll);
        if (!plan.numbered)
            continue;
        const bool hadNumber = plan.kept != read.Text.data() && plan.kept != read.Text.data() + 1;
        if (!hadNumber && !NumbersRow(read.Text, dialect, tokens))
            continue;
        if (current > highest || current < lowest)
            current = start;
        if (hadNumber && !named.empty()) {
            const char *digitsAt = read.Text.data() + (read.Text[0] == '/' ? 2 : 1);
            const std::int64_t old =
                DigitsValue(std::string_view(digitsAt, static_cast<size_t>(plan.kept - digitsAt)));
            if (old >= 0 && named.count(old))
                renumbered.emplace(old, current); // the first block of the number
        }
        // A row that cannot take its number keeps its place in the sequence, so the
        // numbers of every other row are those the user asked for.
        char out[kLineBufferSize];
        const int length = read.Overlong ? -1 : NumberRow(plan, current, digits, out);
        const std::string_view numbered(out, length < 0 ? 0 : static_cast<size_t>(length));
        if (length < 0) {
            ++leftUnchanged;
        } else if (numbered != read.Text) { // a row numbered so already is left as it is
            WriteRowText(row, numbered);
            MarkModified();
        }
        current += increment;
    }
    JumpTargetReport jumps;
    for (RowIndex row : jumpRows) {
        const RowText read = ReadRowText(row);
        if (read.Overlong)
            continue;
        FindTargets(read.Text, dialect, tokens, targets);
        if (targets.empty())
            continue;
        std::string text(read.Text);
        bool changed = false;
        // From the end, so the offsets before stay true.
        for (auto t = targets.rbegin(); t != targets.rend(); ++t) {
            auto found = renumbered.find(t->number);
            if (found == renumbered.end()) {
                ++jumps.notFound;
                continue;
            }
            ++jumps.followed;
            const std::string number = std::to_string(found->second);
            if (text.compare(t->offset, t->length, number) != 0) {
                text.replace(t->offset, t->length, number);
                changed = true;
            }
        }
        if (changed && text.size() <= static_cast<size_t>(kRowRoom))
            WriteRowText(row, text);
    }
    if (report)
        *report = jumps;
    progress.ReportRow(range.end - 1);
    return leftUnchanged;
}

int StripLineNumbers(const RowRange &range, const Progress &progress, Dialect dialect,
                     JumpTargetReport *report) {
    UndoStepScope step;
    progress.ReportPhase(ProgressPhase::StrippingNumbers);
    RowIndex mark = 0;
    int leftUnchanged = 0;
    // The numbers jumps name anywhere in the file.
    std::unordered_set<std::int64_t> named;
    std::vector<Token> tokens;
    std::vector<Target> targets;
    for (RowIndex row : RowsThatMayJump()) {
        const RowText read = ReadRowText(row);
        FindTargets(read.Text, dialect, tokens, targets);
        for (const Target &t : targets)
            named.insert(t.number);
    }
    JumpTargetReport jumps;
    bool changed = false;
    for (RowIndex row = range.first; row < range.end; ++row) {
        TestProgress(progress, row, mark);
        const RowText read = ReadRowText(row);
        const char *text = read.Text.data();
        const bool strips = IsLineNumberLetter(text[0]) || text[0] == '/';
        if (read.Overlong) {
            // Only the row's start was read: writing it back would cut the row.
            if (strips)
                ++leftUnchanged;
            continue;
        }
        if (!strips)
            continue;
        const bool slash = text[0] == '/';
        int from = slash && IsLineNumberLetter(text[1]) ? 2 : 1;
        if (!named.empty() && from == (slash ? 2 : 1)) {
            int end = from;
            while (IsDigit(text[end]))
                ++end;
            if (end > from && named.count(DigitsValue(std::string_view(
                                  text + from, static_cast<size_t>(end - from))))) {
                ++jumps.kept; // a jump names this block
                continue;
            }
        }
        while (IsDigit(text[from]) || text[from] == ' ' || text[from] == '\t')
            ++from;
        char out[kLineBufferSize];
        int to = slash ? 1 : 0;
        out[0] = '/';
        std::memcpy(out + to, text + from, read.Text.size() - static_cast<size_t>(from));
        const std::string_view stripped(out, static_cast<size_t>(to) + read.Text.size() -
                                                 static_cast<size_t>(from));
        if (stripped != read.Text && WriteRowText(row, stripped))
            changed = true;
    }
    if (changed)
        MarkModified();
    if (report)
        *report = jumps;
    return leftUnchanged;
}

} // namespace vantor
