// The texts of the records' lines and the report file made from them.
#include "compare/compare_engine.h"
#include "compare/compare_internal.h"

#include "base/io.h"
#include "compare/compare_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vantor {

namespace {

using compare_io::NoteFailure;

constexpr std::size_t kTextCacheBytes = 64 * 1024;
constexpr std::size_t kReportBufferBytes = 64 * 1024;
const char *const kLineEnd = "\r\n";

// want bytes at pos, which lie within the file; read through the cache, which the records'
// texts (mostly in file order) hit again and again.
std::string CachedBytes(int fd, TextCache &cache, FilePosition pos, std::size_t want) {
    if (cache.Bytes.empty() || pos < cache.Start || pos + want > cache.Start + cache.Bytes.size()) {
        cache.Start = pos;
        cache.Bytes.resize(std::max(kTextCacheBytes, want));
        long long got = PreadFully(fd, cache.Bytes.data(), cache.Bytes.size(), pos);
        cache.Bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    }
    std::size_t from = static_cast<std::size_t>(pos - cache.Start);
    std::size_t n = std::min(want, cache.Bytes.size() - std::min(from, cache.Bytes.size()));
    return std::string(cache.Bytes.data() + from, n);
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

// Piece n of text, cut into pieces of kReportPieceColumns, filled to width.
std::string Piece(const std::string &text, std::size_t n, std::size_t width) {
    std::string piece = text.substr(n * kReportPieceColumns, kReportPieceColumns);
    piece.resize(std::max(piece.size(), width), ' ');
    return piece;
}

std::size_t PieceCount(const std::string &text) {
    return (text.size() + kReportPieceColumns - 1) / kReportPieceColumns;
}

class ReportWriter {
  public:
    explicit ReportWriter(int fd) : fd_(fd) { buffer_.reserve(kReportBufferBytes + 256); }
    void Line(const std::string &text) {
        buffer_ += text;
        buffer_ += kLineEnd;
        ++lines_;
        if (buffer_.size() >= kReportBufferBytes)
            Flush();
    }
    bool Flush() {
        if (ok_ && !buffer_.empty())
            ok_ = PwriteFully(fd_, buffer_.data(), buffer_.size(), offset_);
        offset_ += buffer_.size();
        buffer_.clear();
        return ok_;
    }
    std::int64_t Lines() const { return lines_; }

  private:
    int fd_;
    bool ok_ = true;
    FilePosition offset_ = 0;
    std::int64_t lines_ = 0;
    std::string buffer_;
};

void ClearFailure() {
    MutableCompare.Failed = false;
    MutableCompare.FailedFile.clear();
    MutableCompare.FailedReason.clear();
}

} // namespace

std::string RecordText(RecordIndex k, int file, int maxBytes) {
    if (k < 0 || k > Compare.LastRecord || maxBytes <= 0)
        return {};
    CompareRecord r = GetRecord(k);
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
    std::string text = first ? CachedBytes(Compare.WindowA.Handle, MutableCompare.TextA, pos, want)
                             : CachedBytes(Compare.WindowB.Handle, MutableCompare.TextB, pos, want);
    // The text ends at the line end, LF or CR LF; a CR would also end a report line.
    text.resize(std::min(text.find_first_of("\r\n"), text.size()));
    return text;
}

std::string ReportHeading() {
    std::string line(kReportHeadingColumns, ' ');
    PlaceText(line, 2, 42, Compare.Files.File1); // a blank before file 2's path at column 45
    PlaceText(line, 45, kReportHeadingColumns - 45, Compare.Files.File2);
    return line;
}

std::vector<std::string> ReportLines(RecordIndex k) {
    char kind = GetRecord(k).Kind;
    std::string left = RecordText(k, 1, kReportTextBytes);
    std::string right = RecordText(k, 2, kReportTextBytes);
    std::size_t leftPieces = PieceCount(left), rightPieces = PieceCount(right);
    std::size_t count = std::max<std::size_t>({1, leftPieces, rightPieces});
    std::vector<std::string> lines;
    for (std::size_t n = 0; n < count; ++n) {
        std::string line = n < leftPieces ? Piece(left, n, kReportPartColumns)
                                          : std::string(kReportPartColumns, ' ');
        line += n == 0 ? Marker(kind) : "      ";
        if (n < rightPieces)
            line += Piece(right, n, n + 1 == rightPieces ? kReportPartColumns : 0);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::int64_t WriteReport(bool differencesOnly) {
    ClearFailure();
    const std::string &path = Compare.Files.ReportFile;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        NoteFailure(path, errno);
        return -1;
    }
    ReportWriter out(fd);
    out.Line(ReportHeading());
    out.Line("");
    out.Line("");
    for (RecordIndex k = 0; k <= Compare.LastRecord; ++k) {
        if (differencesOnly && GetRecord(k).Kind == kSame)
            continue;
        for (const std::string &line : ReportLines(k))
            out.Line(line);
    }
    bool ok = out.Flush();
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        NoteFailure(path, error);
        return -1;
    }
    return out.Lines();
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
    char bytes[kReportLineBytes];
    long long got = PreadFully(Compare.ReportHandle, bytes, sizeof bytes, Compare.ReportPosition);
    if (got < 0)
        return -1;
    const char *cr = static_cast<const char *>(std::memchr(bytes, '\r', got));
    std::size_t length = cr ? static_cast<std::size_t>(cr - bytes) : static_cast<std::size_t>(got);
    buffer.assign(bytes, length);
    MutableCompare.ReportPosition += cr ? length + 2 : length;
    MutableCompare.ReportPosition = std::min(Compare.ReportPosition, Compare.ReportSize);
    return static_cast<std::int64_t>(Compare.ReportPosition);
}

void CloseReport() {
    compare_io::CloseHandle(MutableCompare.ReportHandle);
    MutableCompare.ReportPosition = MutableCompare.ReportSize = 0;
}

} // namespace vantor
