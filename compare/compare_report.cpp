// The texts of the records' lines and the report file made from them.
#include "compare/compare_engine.h"
#include "compare/compare_internal.h"

#include "base/io.h"
#include "base/path_fit.h"
#include "compare/compare_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <unistd.h>

namespace vantor {

namespace {

using compare_io::NoteFailure;

constexpr std::size_t kTextCacheBytes = 64 * 1024;
constexpr std::size_t kReportBufferBytes = 1024 * 1024;
constexpr std::size_t kReportReadBytes = 1024 * 1024;
const char *const kLineEnd = "\r\n";

// want bytes at pos, which lie within the file; read through the cache, which the records'
// texts (mostly in file order) hit again and again. The view lasts until the next read.
std::string_view CachedBytes(int fd, TextCache &cache, FilePosition pos, std::size_t want,
                             std::size_t fill = kTextCacheBytes) {
    if (cache.Bytes.empty() || pos < cache.Start || pos + want > cache.Start + cache.Bytes.size()) {
        cache.Start = pos;
        cache.Bytes.resize(std::max(fill, want));
        long long got = PreadFully(fd, cache.Bytes.data(), cache.Bytes.size(), pos);
        cache.Bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    }
    std::size_t from = static_cast<std::size_t>(pos - cache.Start);
    std::size_t n = std::min(want, cache.Bytes.size() - std::min(from, cache.Bytes.size()));
    return std::string_view(cache.Bytes.data() + std::min(from, cache.Bytes.size()), n);
}

void PlaceText(std::string &line, std::size_t column, std::size_t width, const std::string &text) {
    line.replace(column, std::min(width, text.size()), text, 0, width);
}

const char *Marker(char kind) {
    switch (kind) {
    case kSame:
        return "<===> ";
    case kModified:
        return "<MOD> ";
    case kDeleted:
        return "<-INS ";
    case kInserted:
        return "DEL-> ";
    default:
        return "      ";
    }
}

std::size_t PieceCount(std::string_view text) {
    return (text.size() + kReportPieceColumns - 1) / kReportPieceColumns;
}

// Piece n of text, cut into pieces of kReportPieceColumns.
std::string_view Piece(std::string_view text, std::size_t n) {
    return text.substr(n * kReportPieceColumns, kReportPieceColumns);
}

// The text of record k (read as r) in file 1 or 2: RecordTextView without reading the record
// again.
std::string_view TextOfRecord(RecordIndex k, const CompareRecord &r, int file, int maxBytes) {
    bool first = file == 1;
    if (first ? (r.Kind == kInserted || k > Compare.LastRecordA)
              : (r.Kind == kDeleted || k > Compare.LastRecordB))
        return {};
    FilePosition pos = first ? r.StartA : r.StartB;
    std::int64_t last = first ? Compare.LastA : Compare.LastB;
    if (static_cast<std::int64_t>(pos) > last)
        return {};
    std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(maxBytes, last + 1 - static_cast<std::int64_t>(pos)));
    std::string_view text =
        first ? CachedBytes(Compare.WindowA.Handle, MutableCompare.TextA, pos, want)
              : CachedBytes(Compare.WindowB.Handle, MutableCompare.TextB, pos, want);
    // The text ends at the line end, LF or CR LF; a CR would also end a report line.
    // Two vectorised searches, not find_first_of's search of the set at every byte.
    std::size_t end = std::min(text.find('\n'), text.size());
    return text.substr(0, std::min(text.substr(0, end).find('\r'), end));
}

// Gathers report lines and hands them on in large pieces.
class ReportWriter {
  public:
    ReportWriter(const char *lineEnd, const std::function<bool(std::string_view)> &write)
        : lineEnd_(lineEnd), write_(write) {
        buffer_.reserve(kReportBufferBytes + 4096);
    }
    void Line(const std::string &text) {
        buffer_ += text;
        buffer_ += lineEnd_;
        ++lines_;
        FlushWhenFull();
    }
    void Record(RecordIndex k) {
        lines_ += AppendReportLines(k, lineEnd_, buffer_);
        FlushWhenFull();
    }
    bool Flush() {
        if (ok_ && !buffer_.empty())
            ok_ = write_(buffer_);
        buffer_.clear();
        return ok_;
    }
    std::int64_t Lines() const { return lines_; }

  private:
    void FlushWhenFull() {
        if (buffer_.size() >= kReportBufferBytes)
            Flush();
    }
    const char *lineEnd_;
    const std::function<bool(std::string_view)> &write_;
    bool ok_ = true;
    std::int64_t lines_ = 0;
    std::string buffer_;
};

void ClearFailure() {
    MutableCompare.Failed = false;
    MutableCompare.FailedFile.clear();
    MutableCompare.FailedReason.clear();
}

} // namespace

std::string_view RecordTextView(RecordIndex k, int file, int maxBytes) {
    if (k < 0 || k > Compare.LastRecord || maxBytes <= 0)
        return {};
    return TextOfRecord(k, GetRecord(k), file, maxBytes);
}

std::string RecordText(RecordIndex k, int file, int maxBytes) {
    return std::string(RecordTextView(k, file, maxBytes));
}

std::string ReportHeading() {
    std::string line(kReportHeadingColumns, ' ');
    // A long path keeps its end, so that the file's name shows: a blank before column 45.
    PlaceText(line, 2, 42, PathEndThatFits(Compare.Files.File1, 42));
    PlaceText(line, 45, kReportHeadingColumns - 45,
              PathEndThatFits(Compare.Files.File2, kReportHeadingColumns - 45));
    return line;
}

std::int64_t AppendReportLines(RecordIndex k, const char *lineEnd, std::string &out) {
    const CompareRecord r = GetRecord(k);
    // The two views lie in the two files' own caches: both stay valid here.
    std::string_view left = TextOfRecord(k, r, 1, kReportTextBytes);
    std::string_view right = TextOfRecord(k, r, 2, kReportTextBytes);
    std::size_t leftPieces = PieceCount(left), rightPieces = PieceCount(right);
    std::size_t count = std::max<std::size_t>({1, leftPieces, rightPieces});
    const std::size_t endBytes = std::strlen(lineEnd);
    const char *marker = Marker(r.Kind);
    constexpr std::size_t kTextColumns = kReportHalfColumns, kMarkerColumns = 6;
    for (std::size_t n = 0; n < count; ++n) {
        // Each line is laid out in blanks at once, and the texts are copied over them.
        std::string_view leftPiece = n < leftPieces ? Piece(left, n) : std::string_view();
        std::string_view rightPiece = n < rightPieces ? Piece(right, n) : std::string_view();
        // The last piece on the right is filled to the width, those before it are whole.
        std::size_t rightWidth = n + 1 == rightPieces ? kTextColumns : rightPiece.size();
        std::size_t at = out.size();
        out.resize(at + kTextColumns + kMarkerColumns + rightWidth + endBytes, ' ');
        char *line = out.data() + at;
        if (!leftPiece.empty())
            std::memcpy(line, leftPiece.data(), leftPiece.size());
        if (n == 0)
            std::memcpy(line + kTextColumns, marker, kMarkerColumns);
        if (!rightPiece.empty())
            std::memcpy(line + kTextColumns + kMarkerColumns, rightPiece.data(), rightPiece.size());
        std::memcpy(line + kTextColumns + kMarkerColumns + rightWidth, lineEnd, endBytes);
    }
    return static_cast<std::int64_t>(count);
}

std::vector<std::string> ReportLines(RecordIndex k) {
    // The texts hold no LF: the lines are cut at it.
    std::string text;
    AppendReportLines(k, "\n", text);
    std::vector<std::string> lines;
    for (std::size_t from = 0, end; from < text.size(); from = end + 1) {
        end = text.find('\n', from);
        lines.emplace_back(text, from, end - from);
    }
    return lines;
}

std::int64_t StreamReport(bool differencesOnly, const char *lineEnd,
                          const std::function<bool(std::string_view)> &write) {
    ReportWriter out(lineEnd, write);
    out.Line(ReportHeading());
    out.Line("");
    out.Line("");
    for (RecordIndex k = 0; k <= Compare.LastRecord; ++k)
        if (!differencesOnly || GetRecord(k).Kind != kSame)
            out.Record(k);
    return out.Flush() ? out.Lines() : -1;
}

std::int64_t WriteReport(bool differencesOnly) {
    ClearFailure();
    const std::string &path = Compare.Files.ReportFile;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        NoteFailure(path, errno);
        return -1;
    }
    FilePosition offset = 0;
    std::int64_t lines =
        StreamReport(differencesOnly, kLineEnd, [fd, &offset](std::string_view bytes) {
            bool ok = PwriteFully(fd, bytes.data(), bytes.size(), offset);
            offset += bytes.size();
            return ok;
        });
    bool ok = lines >= 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        NoteFailure(path, error);
        return -1;
    }
    return lines;
}

int OpenReport() {
    CloseReport();
    ClearFailure();
    const std::string &path = Compare.Files.ReportFile;
    MutableCompare.ReportHandle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    off_t size = Compare.ReportHandle < 0 ? -1 : ::lseek(Compare.ReportHandle, 0, SEEK_END);
    if (size < 0) {
        NoteFailure(path, errno);
        CloseReport();
        return -1;
    }
    MutableCompare.ReportPosition = 0;
    MutableCompare.ReportSize = static_cast<FilePosition>(size);
    return 0;
}

std::int64_t ReadReportLine(std::string &buffer) {
    buffer.clear();
    FilePosition pos = Compare.ReportPosition;
    std::size_t want = static_cast<std::size_t>(std::min<FilePosition>(
        kReportLineBytes, Compare.ReportSize - std::min(pos, Compare.ReportSize)));
    // Read in large pieces: the lines are read in order.
    errno = 0;
    std::string_view bytes =
        CachedBytes(Compare.ReportHandle, MutableCompare.ReportCache, pos, want, kReportReadBytes);
    if (bytes.size() < want && errno != 0)
        return -1;
    std::size_t cr = std::min(bytes.find('\r'), bytes.size());
    buffer.assign(bytes.data(), cr);
    MutableCompare.ReportPosition += cr < bytes.size() ? cr + 2 : cr;
    MutableCompare.ReportPosition = std::min(Compare.ReportPosition, Compare.ReportSize);
    return static_cast<std::int64_t>(Compare.ReportPosition);
}

void CloseReport() {
    compare_io::CloseHandle(MutableCompare.ReportHandle);
    MutableCompare.ReportPosition = MutableCompare.ReportSize = 0;
    MutableCompare.ReportCache = TextCache();
}

} // namespace vantor
