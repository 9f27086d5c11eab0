// The line numbers of the printed report: the report file keeps its columns, and each of its
// lines is given the numbers of its record's lines as it is printed.
#include "compare/ui/compare_dialogs.h"

#include <algorithm>
#include <memory>

namespace vantor {

namespace {

constexpr std::size_t kLeftColumns = kReportHalfColumns; // file 1's half, then the marker
constexpr std::size_t kMarkerColumns = 6;
constexpr int kReportHeadLines = 3; // the heading and two empty lines

// Follows the records through the report: a record's first line carries its marker, its
// further lines blanks there.
class Numberer {
  public:
    explicit Numberer(bool differencesOnly) : differencesOnly_(differencesOnly) {
        std::int64_t lines = std::max(Compare.Matches + Compare.Mods + Compare.Deletes,
                                      Compare.Matches + Compare.Mods + Compare.Inserts);
        for (columns_ = 1; lines >= 10; lines /= 10)
            ++columns_;
    }

    void operator()(std::string &line, std::int64_t index) {
        if (index == 0) { // the report read again from its start
            record_ = -1;
            lines_ = numbers_ = {0, 0};
        }
        const std::string blank(static_cast<std::size_t>(columns_) + 1, ' ');
        if (index < kReportHeadLines) {
            if (!line.empty())
                line = blank + Slice(line, 0, kLeftColumns + kMarkerColumns) + blank +
                       Slice(line, kLeftColumns + kMarkerColumns, std::string::npos);
            return;
        }
        std::string one = blank, two = blank;
        if (line.size() > kLeftColumns && line[kLeftColumns] != ' ' && NextRecord()) {
            one = Number(numbers_.first);
            two = Number(numbers_.second);
        }
        std::string numbered = one + Slice(line, 0, kLeftColumns + kMarkerColumns);
        if (line.size() > kLeftColumns + kMarkerColumns)
            numbered += two + Slice(line, kLeftColumns + kMarkerColumns, std::string::npos);
        line = numbered;
    }

  private:
    static std::string Slice(const std::string &line, std::size_t from, std::size_t count) {
        return from < line.size() ? line.substr(from, count) : std::string();
    }

    std::string Number(std::int64_t n) const {
        std::string text = n > 0 ? std::to_string(n) : std::string();
        if (text.size() < static_cast<std::size_t>(columns_))
            text.insert(0, static_cast<std::size_t>(columns_) - text.size(), ' ');
        return text + " ";
    }

    // The next record the report shows, with the numbers of its lines.
    bool NextRecord() {
        for (++record_; record_ <= Compare.LastRecord; ++record_) {
            char kind = GetRecord(record_).Kind;
            bool one = kind == kSame || kind == kModified || kind == kDeleted;
            bool two = kind == kSame || kind == kModified || kind == kInserted;
            lines_.first += one;
            lines_.second += two;
            if (differencesOnly_ && kind == kSame)
                continue;
            numbers_ = {one ? lines_.first : 0, two ? lines_.second : 0};
            return true;
        }
        return false;
    }

    bool differencesOnly_;
    int columns_ = 1;
    RecordIndex record_ = -1;
    std::pair<std::int64_t, std::int64_t> lines_{0, 0}, numbers_{0, 0};
};

} // namespace

std::function<void(std::string &, std::int64_t)> ReportLineNumberer(bool differencesOnly) {
    auto numberer = std::make_shared<Numberer>(differencesOnly);
    return [numberer](std::string &line, std::int64_t index) { (*numberer)(line, index); };
}

} // namespace vantor
