// Any two files compare, by the look-ahead and by the fewest changes, to records that hold
// every line of each file once, in order, and call two lines the same only when they are (but
// for blanks with Ignore Spaces, and the line end of a file's last line). The input is split
// at its first 0x1D byte into the two files; without one, file 2 is file 1 less every third
// line. The first byte chooses the look-ahead and Ignore Spaces.
#include "tests/fuzz/fuzz_targets.h"

#include "compare/compare_engine.h"
#include "store/paths.h"

#include <algorithm>

namespace vantor::fuzz {

namespace {

std::vector<std::string> SplitLines(const std::string &text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t lf = text.find('\n', start);
        size_t end = lf == std::string::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string WithoutEveryThirdLine(const std::string &text) {
    std::string kept;
    std::vector<std::string> lines = SplitLines(text);
    for (size_t n = 0; n < lines.size(); ++n)
        if (n % 3 != 2)
            kept += lines[n];
    return kept;
}

// A line as it compares: without blanks when they are ignored, without its LF.
std::string Comparable(std::string line, bool ignoreSpaces) {
    if (ignoreSpaces)
        line.erase(
            std::remove_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; }),
            line.end());
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

bool SameLines(const std::string &a, const std::string &b, bool ignoreSpaces) {
    std::string ca = Comparable(a, ignoreSpaces), cb = Comparable(b, ignoreSpaces);
    if (ca == cb)
        return true;
    // The end of a file ends its last line as LF or CR LF would.
    bool aLast = a.empty() || a.back() != '\n', bLast = b.empty() || b.back() != '\n';
    if (aLast && !cb.empty() && cb.back() == '\r')
        cb.pop_back();
    if (bLast && !ca.empty() && ca.back() == '\r')
        ca.pop_back();
    return (aLast || bLast) && ca == cb;
}

// Walks the records: the next line of each file where the record carries one.
int CheckRecords(const std::vector<std::string> &one, const std::vector<std::string> &two,
                 bool ignoreSpaces) {
    size_t a = 0, b = 0;
    FilePosition posA = 0, posB = 0;
    std::int64_t counted = 0;
    for (RecordIndex k = 0; k <= Compare.LastRecord; ++k) {
        CompareRecord r = GetRecord(k);
        if (r.Kind != kSame && r.Kind != kModified && r.Kind != kDeleted && r.Kind != kInserted)
            return 1;
        bool hasA = r.Kind != kInserted, hasB = r.Kind != kDeleted;
        if ((hasA && (a >= one.size() || r.StartA != posA)) ||
            (hasB && (b >= two.size() || r.StartB != posB)))
            return 1;
        if (r.Kind == kSame && !SameLines(one[a], two[b], ignoreSpaces))
            return 1;
        if (hasA)
            posA += one[a++].size();
        if (hasB)
            posB += two[b++].size();
        ++counted;
    }
    bool counters = Compare.Matches + Compare.Mods + Compare.Inserts + Compare.Deletes == counted;
    return a == one.size() && b == two.size() && counters ? 0 : 1;
}

} // namespace

int FuzzCompare(const std::uint8_t *data, std::size_t size) {
    const std::string dir = ScratchDir();
    std::string input(reinterpret_cast<const char *>(data), size);
    int options = input.empty() ? 0 : static_cast<unsigned char>(input[0]);
    if (!input.empty())
        input.erase(0, 1);
    size_t marker = input.find('\x1d');
    std::string one = input.substr(0, marker);
    std::string two =
        marker == std::string::npos ? WithoutEveryThirdLine(one) : input.substr(marker + 1);
    int lookAhead = 1 + options % 99;
    bool ignoreSpaces = (options & 0x80) != 0;

    std::string path1 = JoinPath(dir, "compare1.nc"), path2 = JoinPath(dir, "compare2.nc");
    WriteBytes(path1, reinterpret_cast<const std::uint8_t *>(one.data()), one.size());
    WriteBytes(path2, reinterpret_cast<const std::uint8_t *>(two.data()), two.size());
    CompareFiles files = MakeCompareFiles(path1, path2, JoinPath(dir, "work"), "Fuzz");
    int broken = RunCompare(files, lookAhead, ignoreSpaces) == 0
                     ? CheckRecords(SplitLines(one), SplitLines(two), ignoreSpaces)
                     : 1;
    if (!broken && FilesIdentical() != (Compare.Mods + Compare.Inserts + Compare.Deletes == 0))
        broken = 1;
    if (!broken)
        broken = RunFewestChanges(files, ignoreSpaces) == 0
                     ? CheckRecords(SplitLines(one), SplitLines(two), ignoreSpaces)
                     : 1;
    CloseCompareFiles();
    return broken;
}

} // namespace vantor::fuzz
