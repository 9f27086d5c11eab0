// Renumbering and stripping of the N line numbers at the start of rows.
#include "nc/nc_grammar.h"
#include "nc/nc_utilities.h"

#include "store/line_store.h"
#include "store/undo.h"

#include <charconv>
#include <cstring>
#include <limits>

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

} // namespace

std::string RowsTooLongText(int count) {
    if (count == 1)
        return "1 row was left unchanged because it is too long (a row holds at most 255 "
               "characters).";
    return std::to_string(count) +
           " rows were left unchanged because they are too long (a row holds at most 255 "
           "characters).";
}

int RenumberRows(const RowRange &range, std::int32_t increment, std::int32_t start, bool numberAll,
                 std::int32_t limit, std::int16_t digits, const Progress &progress) {
    UndoStepScope step; // the pass is undone as one
    progress.ReportPhase(ProgressPhase::Renumbering);
    // Without a limit the highest number a line number can hold is the limit.
    const std::int64_t highest = limit > 0 ? limit : std::numeric_limits<std::int32_t>::max();
    const std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    std::int64_t current = start;
    RowIndex mark = 0;
    int leftUnchanged = 0;
    for (RowIndex row = range.first; row < range.end; ++row) {
        TestProgress(progress, row, mark);
        const RowText read = ReadRowText(row);
        const NumberPlan plan = PlanRow(read.Text.data(), numberAll);
        if (!plan.numbered)
            continue;
        if (current > highest || current < lowest)
            current = start;
        // A row that cannot take its number keeps its place in the sequence, so the
        // numbers of every other row are those the user asked for.
        char out[kLineBufferSize];
        const int length = read.Overlong ? -1 : NumberRow(plan, current, digits, out);
        if (length < 0) {
            ++leftUnchanged;
        } else {
            WriteRowText(row, std::string_view(out, static_cast<size_t>(length)));
            MarkModified();
        }
        current += increment;
    }
    progress.ReportRow(range.end - 1);
    return leftUnchanged;
}

int StripLineNumbers(const RowRange &range, const Progress &progress) {
    UndoStepScope step;
    progress.ReportPhase(ProgressPhase::StrippingNumbers);
    RowIndex mark = 0;
    int leftUnchanged = 0;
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
        if (!strips) {
            WriteRowText(row, read.Text);
            continue;
        }
        const bool slash = text[0] == '/';
        int from = slash && IsLineNumberLetter(text[1]) ? 2 : 1;
        while (IsDigit(text[from]) || text[from] == ' ' || text[from] == '\t')
            ++from;
        char out[kLineBufferSize];
        int to = slash ? 1 : 0;
        out[0] = '/';
        std::memcpy(out + to, text + from, read.Text.size() - static_cast<size_t>(from));
        WriteRowText(row, std::string_view(out, static_cast<size_t>(to) + read.Text.size() -
                                                    static_cast<size_t>(from)));
    }
    MarkModified();
    return leftUnchanged;
}

} // namespace vantor
