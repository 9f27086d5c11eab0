// The motion interpreter: walks the rows of a program in order with the modal state of its
// dialect, and adds up what the program does: extents, path lengths, move counts, time
// estimates, the tools in order, and the problems a control would stop on. It keeps nothing
// per row: the rows come through a RowSource, and memory stays flat whatever the length.
#pragma once

#include "base/status.h"
#include "motion/machine_profile.h"
#include "ncreader/dialect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// Where the rows come from. Rows are read in order; a subprogram call or a loop goes back to a
// place the source marked before (or further on, found by reading ahead).
class RowSource {
  public:
    virtual ~RowSource() = default;
    // The next row (without its line end), valid until the next call; false at the end.
    virtual bool NextRow(std::string_view &row) = 0;
    // Whether reading failed (the status says why); checked when NextRow gives false.
    virtual Status Failure() const { return Status::Ok(); }
    // A mark of the place of the next row, and a return to one.
    virtual uint64_t Mark() = 0;
    virtual void Seek(uint64_t mark) = 0;
    // The rows of subprogram O`number` kept in a file of its own beside the program, or null.
    virtual std::unique_ptr<RowSource> OpenProgram(int number) {
        (void)number;
        return nullptr;
    }
};

// Rows given as strings (tests, small programs).
class StringRowSource : public RowSource {
  public:
    explicit StringRowSource(std::vector<std::string> rows) : rows_(std::move(rows)) {}
    // The rows of a text, split at line ends.
    static StringRowSource FromText(std::string_view text);
    bool NextRow(std::string_view &row) override;
    uint64_t Mark() override { return next_; }
    void Seek(uint64_t mark) override { next_ = mark; }

  private:
    std::vector<std::string> rows_;
    uint64_t next_ = 0;
};

// Rows of a file read in a stream (the command line).
class FileRowSource : public RowSource {
  public:
    FileRowSource() = default;
    ~FileRowSource() override;
    FileRowSource(const FileRowSource &) = delete;
    FileRowSource &operator=(const FileRowSource &) = delete;
    Status Open(const std::string &path);
    bool NextRow(std::string_view &row) override;
    Status Failure() const override { return failure_; }
    uint64_t Mark() override { return offset_; }
    void Seek(uint64_t mark) override;
    // O1234, O1234.nc (either case of the letter and the extension) in the file's folder.
    std::unique_ptr<RowSource> OpenProgram(int number) override;

  private:
    bool Fill();
    int fd_ = -1;
    std::string path_;
    std::vector<char> buffer_;
    std::string line_; // a row that crosses the end of the buffer
    size_t begin_ = 0, end_ = 0;
    uint64_t bufferOffset_ = 0; // file offset of buffer_[0]
    uint64_t offset_ = 0;       // file offset of the next row
    bool eof_ = false;
    Status failure_;
};

// Opens a program for the command line: a folder or a file that cannot be read is refused;
// the dialect is `named` or, when none is named, read off the file's name and first rows
// (the stream then starts again at the first row).
Status OpenProgramFile(FileRowSource &source, const std::string &file, std::optional<Dialect> named,
                       Dialect &dialect);

enum class ProblemKind {
    ArcRadius,    // arc-radius: start and end radii differ
    ArcRTooSmall, // arc-r-too-small
    NoFeed,       // no-feed
    Travel,       // travel
    UnknownCode,  // unknown-code
    ModalGroup,   // modal-group
    NoEnd,        // no-end
    Unbalanced,   // unbalanced
    NotEvaluated, // not-evaluated: a value or a branch the interpreter cannot work out
    NonAscii,     // non-ascii: a byte above 127 outside a comment
};
std::string_view ProblemKindName(ProblemKind kind);

struct Problem {
    int64_t Row = 0; // counted from 1; 0 for the program as a whole
    ProblemKind Kind = ProblemKind::NoEnd;
    std::string Message;
};

struct AxisExtent {
    bool Moved = false;
    double Min = 0, Max = 0;
};

struct ToolFigures {
    int Tool = 0;
    int64_t FirstRow = 0;
    double FeedLength = 0; // mm
    double Seconds = 0;    // nominal
};

struct MotionFigures {
    // Lengths and linear extents are in mm here (angles in degrees); InProgramUnits gives
    // them in the program's units, as the output does.
    vantor::Dialect Dialect = kDefaultDialect;
    bool Inch = false; // the program's units (its last G20/G21)
    int64_t Rows = 0;  // rows read in the file
    AxisExtent Extents[kAxisCount], FeedExtents[kAxisCount]; // work coordinates
    double RapidLength = 0, FeedLength = 0;
    int64_t RapidMoves = 0, LinearMoves = 0, ArcMoves = 0;
    double NominalSeconds = 0, AccelSeconds = 0;
    std::vector<ToolFigures> Tools;
    std::vector<Problem> Problems; // in the order found (at most kMaxProblems, then one more)
    bool Stopped = false;          // the yield hook asked to stop
};

constexpr size_t kMaxProblems = 10000;

// Called every kYieldRows rows with the figures so far; returns true to stop.
using MotionYield = std::function<bool(const MotionFigures &)>;
constexpr int kYieldRows = 4096;

// One move as the control makes it, in the work coordinates (mm) of the offset in force when
// it was made. An arc turns Sweep radians about Center in the plane of axes P and Q (positive
// counter-clockwise seen from the plane's normal), with a helix along the normal.
enum class MoveKind : uint8_t { Rapid, Feed, Arc };
struct Move {
    MoveKind Kind = MoveKind::Rapid;
    bool Machine = false; // a G53 move
    int64_t Row = 0;      // the row that made it (of the outermost call for a file's subprogram)
    int Tool = 0;         // the tool in the spindle, 0 for none
    double From[3] = {}, To[3] = {};
    double Center[3] = {};
    int P = 0, Q = 1;
    double Sweep = 0;
};

// Given every move in order; nothing is kept of them.
using MotionMoveSink = std::function<void(const Move &)>;

// Walks the program of `source` and gives its figures. A failure to read is the status; the
// figures hold what was read before it.
Status RunMotion(RowSource &source, Dialect dialect, const MachineProfile &profile,
                 MotionFigures &figures, MotionYield yield = {}, MotionMoveSink moves = {});

// A run of the interpreter in slices, for a window that shows the figures growing and stays
// responsive between the slices: each Step reads about `rows` rows and returns.
class MotionRun {
  public:
    MotionRun(std::unique_ptr<RowSource> source, Dialect dialect, const MachineProfile &profile);
    ~MotionRun();
    MotionRun(const MotionRun &) = delete;
    MotionRun &operator=(const MotionRun &) = delete;
    // True once the program was read whole (or reading failed: Result says why).
    bool Step(int64_t rows);
    bool Done() const;
    // The figures so far; whole once Done.
    const MotionFigures &Figures() const;
    const Status &Result() const;

  private:
    struct State;
    std::unique_ptr<State> s_;
};

// A length in mm (for axis 3 and up: degrees) in the program's units.
double InProgramUnits(const MotionFigures &figures, int axis, double mm);

// The figures as the command line prints them: text, or one JSON object.
std::string InfoText(const std::string &file, const MotionFigures &figures);
std::string InfoJson(const std::string &file, const MotionFigures &figures);

} // namespace vantor
