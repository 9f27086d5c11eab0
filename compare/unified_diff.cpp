#include "compare/unified_diff.h"

#include "base/io.h"
#include "compare/compare_engine.h"
#include "compare/compare_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <vector>

namespace vantor {

namespace {

// Whole lines of one compared file, read through a window that follows the positions asked.
class LineSource {
  public:
    LineSource(int handle, std::int64_t last, const std::string &path)
        : handle_(handle), end_(static_cast<FilePosition>(last + 1)), path_(path),
          bytes_(kWindowBytes) {}

    // The line from p with its line end, if it has one; false on a read error.
    bool Read(FilePosition p, std::string &line) {
        line.clear();
        while (p < end_) {
            if (p < start_ || p >= start_ + held_) {
                long long got = PreadFully(handle_, bytes_.data(), bytes_.size(), p);
                if (got <= 0) {
                    compare_io::NoteFailure(path_, got < 0 ? errno : EIO);
                    return false;
                }
                start_ = p;
                held_ = static_cast<FilePosition>(got);
            }
            const char *b = bytes_.data() + (p - start_);
            std::size_t n = static_cast<std::size_t>(start_ + held_ - p);
            if (const void *lf = std::memchr(b, '\n', n)) {
                line.append(b, static_cast<const char *>(lf) - b + 1);
                return true;
            }
            line.append(b, n);
            p += n;
        }
        return true;
    }

  private:
    int handle_;
    FilePosition end_;
    std::string path_;
    std::vector<char> bytes_;
    FilePosition start_ = 0, held_ = 0;
};

struct Hunk {
    RecordIndex First = 0, Last = 0;
    std::int64_t Before1 = 0, Before2 = 0; // lines of each file before the hunk
};

class UnifiedWriter {
  public:
    UnifiedWriter(const std::string &name1, const std::string &name2, int context,
                  std::ostream &out)
        : name1_(name1), name2_(name2), context_(std::max(context, 0)), out_(out),
          a_(Compare.WindowA.Handle, Compare.LastA, Compare.Files.File1),
          b_(Compare.WindowB.Handle, Compare.LastB, Compare.Files.File2) {}

    bool Run() {
        RecordIndex lastChange = -1, lastPrinted = -1;
        bool open = false;
        Hunk hunk;
        // With every record 'S' and spaces compared, only the last lines can differ.
        RecordIndex from = 0;
        if (FilesIdentical() && !Compare.IgnoreSpaces)
            from = std::max<RecordIndex>(0, std::min(Compare.LastRecordA, Compare.LastRecordB));
        std::int64_t lines1 = from, lines2 = from;
        for (RecordIndex k = from; k <= Compare.LastRecord && !failed_; ++k) {
            CompareRecord r = GetRecord(k);
            if (!Unchanged(k, r)) {
                if (!open) {
                    RecordIndex first = std::max(lastPrinted + 1, k - context_);
                    hunk = Hunk{first, 0, lines1 - (k - first), lines2 - (k - first)};
                    open = true;
                }
                lastChange = k;
            } else if (open && k - lastChange > 2 * static_cast<RecordIndex>(context_)) {
                hunk.Last = lastChange + context_;
                Print(hunk);
                lastPrinted = hunk.Last;
                open = false;
            }
            lines1 += r.Kind != kInserted;
            lines2 += r.Kind != kDeleted;
        }
        if (open && !failed_) {
            hunk.Last = std::min(Compare.LastRecord, lastChange + context_);
            Print(hunk);
        }
        return !failed_;
    }

  private:
    // Records of kind 'S' are unchanged when their lines are the same bytes: always, but with
    // Ignore Spaces and on the last line of a file, where the compare is more lenient.
    bool Unchanged(RecordIndex k, const CompareRecord &r) {
        if (r.Kind != kSame)
            return false;
        if (!Compare.IgnoreSpaces && k != Compare.LastRecordA && k != Compare.LastRecordB)
            return true;
        if (!a_.Read(r.StartA, line1_) || !b_.Read(r.StartB, line2_)) {
            failed_ = true;
            return true;
        }
        return line1_ == line2_;
    }

    static std::string Range(std::int64_t before, std::int64_t count) {
        if (count == 1)
            return std::to_string(before + 1);
        return std::to_string(count == 0 ? before : before + 1) + "," + std::to_string(count);
    }

    void Line(char mark, LineSource &source, FilePosition p) {
        if (!source.Read(p, text_)) {
            failed_ = true;
            return;
        }
        out_ << mark << text_;
        if (text_.empty() || text_.back() != '\n')
            out_ << "\n\\ No newline at end of file\n";
    }

    void Print(const Hunk &h) {
        if (!headed_) {
            out_ << "--- " << name1_ << "\n+++ " << name2_ << "\n";
            headed_ = true;
        }
        std::int64_t count1 = 0, count2 = 0;
        for (RecordIndex k = h.First; k <= h.Last; ++k) {
            char kind = GetRecord(k).Kind;
            count1 += kind != kInserted;
            count2 += kind != kDeleted;
        }
        out_ << "@@ -" << Range(h.Before1, count1) << " +" << Range(h.Before2, count2) << " @@\n";
        for (RecordIndex k = h.First; k <= h.Last && !failed_;) {
            CompareRecord r = GetRecord(k);
            if (Unchanged(k, r)) {
                Line(' ', a_, r.StartA);
                ++k;
                continue;
            }
            RecordIndex end = k;
            while (end <= h.Last && !Unchanged(end, GetRecord(end)))
                ++end;
            for (RecordIndex n = k; n < end; ++n)
                if (CompareRecord c = GetRecord(n); c.Kind != kInserted)
                    Line('-', a_, c.StartA);
            for (RecordIndex n = k; n < end; ++n)
                if (CompareRecord c = GetRecord(n); c.Kind != kDeleted)
                    Line('+', b_, c.StartB);
            k = end;
        }
    }

    std::string name1_, name2_;
    int context_;
    std::ostream &out_;
    LineSource a_, b_;
    std::string line1_, line2_, text_;
    bool headed_ = false, failed_ = false;
};

} // namespace

int WriteUnifiedDiff(const std::string &name1, const std::string &name2, int context,
                     std::ostream &out) {
    UnifiedWriter writer(name1, name2, context, out);
    return writer.Run() ? 0 : -1;
}

} // namespace vantor
