// The move file and its tree of boxes, and the walk over them that draws, picks and steps.
#include "backplot/backplot.h"

#include "base/endian.h"
#include "base/io.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vantor {

bool PlotViewNamed(std::string_view name, PlotView &view) {
    static const struct {
        const char *name;
        PlotView view;
    } kViews[] = {{"top", PlotView::Top},
                  {"front", PlotView::Front},
                  {"side", PlotView::Side},
                  {"iso", PlotView::Iso}};
    for (const auto &v : kViews)
        if (name == v.name) {
            view = v.view;
            return true;
        }
    return false;
}

void PlotBox::Add(const double *p) {
    for (int a = 0; a < 3; ++a) {
        Min[a] = std::min(Min[a], p[a]);
        Max[a] = std::max(Max[a], p[a]);
    }
}

void PlotBox::Add(const PlotBox &b) {
    if (b.Empty())
        return;
    Add(b.Min);
    Add(b.Max);
}

namespace {

void PutDouble(unsigned char *p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutLe64(p, bits);
}

double GetDouble(const unsigned char *p) {
    uint64_t bits = GetLe64(p);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

void EncodeMove(unsigned char *p, const Move &m) {
    PutLe64(p, uint64_t(m.Row));
    p[8] = uint8_t(m.Kind);
    p[9] = m.Machine ? 1 : 0;
    p[10] = uint8_t(m.P);
    p[11] = uint8_t(m.Q);
    PutLe32(p + 12, uint32_t(m.Tool));
    for (int a = 0; a < 3; ++a) {
        PutDouble(p + 16 + 8 * a, m.From[a]);
        PutDouble(p + 40 + 8 * a, m.To[a]);
        PutDouble(p + 64 + 8 * a, m.Center[a]);
    }
    PutDouble(p + 88, m.Sweep);
}

void DecodeMove(const unsigned char *p, Move &m) {
    m.Row = int64_t(GetLe64(p));
    m.Kind = MoveKind(p[8]);
    m.Machine = p[9] != 0;
    m.P = p[10];
    m.Q = p[11];
    m.Tool = int(GetLe32(p + 12));
    for (int a = 0; a < 3; ++a) {
        m.From[a] = GetDouble(p + 16 + 8 * a);
        m.To[a] = GetDouble(p + 40 + 8 * a);
        m.Center[a] = GetDouble(p + 64 + 8 * a);
    }
    m.Sweep = GetDouble(p + 88);
}

void EncodeNode(unsigned char *p, const PlotNode &n) {
    PutLe64(p, uint64_t(n.FirstMove));
    PutLe64(p + 8, uint64_t(n.Moves));
    PutLe64(p + 16, uint64_t(n.MinRow));
    PutLe64(p + 24, uint64_t(n.MaxRow));
    for (int a = 0; a < 3; ++a) {
        PutDouble(p + 32 + 8 * a, n.Box.Min[a]);
        PutDouble(p + 56 + 8 * a, n.Box.Max[a]);
    }
    PutDouble(p + 80, n.Length);
    PutLe64(p + 88, n.Occupied);
}

void DecodeNode(const unsigned char *p, PlotNode &n) {
    n.FirstMove = int64_t(GetLe64(p));
    n.Moves = int64_t(GetLe64(p + 8));
    n.MinRow = int64_t(GetLe64(p + 16));
    n.MaxRow = int64_t(GetLe64(p + 24));
    for (int a = 0; a < 3; ++a) {
        n.Box.Min[a] = GetDouble(p + 32 + 8 * a);
        n.Box.Max[a] = GetDouble(p + 56 + 8 * a);
    }
    n.Length = GetDouble(p + 80);
    n.Occupied = GetLe64(p + 88);
}

// The cell of a node's box that holds a point.
int CellOf(const PlotBox &box, const double *pt) {
    int cell = 0;
    for (int a = 2; a >= 0; --a) {
        double span = box.Max[a] - box.Min[a];
        int c = span > 0 ? int((pt[a] - box.Min[a]) / span * 4) : 0;
        cell = cell * 4 + std::clamp(c, 0, 3);
    }
    return cell;
}

// Marks the cells a segment crosses, by points no further apart than a quarter of a cell.
uint64_t CellsOfSegment(const PlotBox &box, const double *a, const double *b) {
    double steps = 1;
    for (int k = 0; k < 3; ++k) {
        double span = box.Max[k] - box.Min[k];
        if (span > 0)
            steps = std::max(steps, std::ceil(std::fabs(b[k] - a[k]) / span * 16));
    }
    uint64_t bits = 0;
    for (int i = 0; i <= int(steps); ++i) {
        double t = i / steps, p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = a[k] + (b[k] - a[k]) * t;
        bits |= uint64_t(1) << CellOf(box, p);
    }
    return bits;
}

// The world box of cell `cell` of `box`.
PlotBox CellBox(const PlotBox &box, int cell) {
    PlotBox c;
    for (int a = 0; a < 3; ++a) {
        int i = (cell >> (2 * a)) & 3;
        double span = (box.Max[a] - box.Min[a]) / 4;
        c.Min[a] = box.Min[a] + span * i;
        c.Max[a] = box.Min[a] + span * (i + 1);
    }
    return c;
}

// The cells of `into`'s box that a child's cells reach.
uint64_t CellsOfChild(const PlotBox &into, const PlotNode &child) {
    uint64_t bits = 0;
    for (int c = 0; c < 64; ++c)
        if (child.Occupied >> c & 1) {
            PlotBox cb = CellBox(child.Box, c);
            int lo = CellOf(into, cb.Min), hi = CellOf(into, cb.Max);
            for (int z = lo >> 4; z <= hi >> 4; ++z)
                for (int y = (lo >> 2) & 3; y <= ((hi >> 2) & 3); ++y)
                    for (int x = lo & 3; x <= (hi & 3); ++x)
                        bits |= uint64_t(1) << (z * 16 + y * 4 + x);
        }
    return bits;
}

// The box of a move: an arc's ends and the points of its circle where the sweep crosses an
// axis of its plane.
void MoveBox(const Move &m, PlotBox &box) {
    box = PlotBox();
    box.Add(m.From);
    box.Add(m.To);
    if (m.Kind != MoveKind::Arc)
        return;
    double r = std::hypot(m.From[m.P] - m.Center[m.P], m.From[m.Q] - m.Center[m.Q]);
    double a0 = std::atan2(m.From[m.Q] - m.Center[m.Q], m.From[m.P] - m.Center[m.P]);
    double lo = std::min(a0, a0 + m.Sweep), hi = std::max(a0, a0 + m.Sweep);
    // Each quarter turn k * pi/2 within [lo, hi]: a point on the P or Q axis of the centre.
    for (double k = std::ceil(lo / (M_PI / 2)); k * (M_PI / 2) <= hi; k += 1) {
        int quarter = ((int(k) % 4) + 4) % 4;
        double p[3] = {m.From[0], m.From[1], m.From[2]};
        p[m.P] = m.Center[m.P] + (quarter == 0 ? r : quarter == 2 ? -r : 0);
        p[m.Q] = m.Center[m.Q] + (quarter == 1 ? r : quarter == 3 ? -r : 0);
        box.Add(p);
    }
}

void Merge(PlotNode &into, const PlotNode &n) {
    if (into.Moves == 0) {
        into = n;
        return;
    }
    into.Moves += n.Moves;
    into.Length += n.Length;
    into.MinRow = std::min(into.MinRow, n.MinRow);
    into.MaxRow = std::max(into.MaxRow, n.MaxRow);
    into.Box.Add(n.Box);
}

constexpr int64_t kBufferMoves = 4096;
// A node whose moves, laid end to end on the screen, would cover its box this many times over
// is drawn as the cells it occupies.
constexpr double kDenseInk = 8;

} // namespace

Backplot::~Backplot() { Remove(); }

void Backplot::Remove() {
    if (moveFd_ >= 0) {
        close(moveFd_);
        unlink(movePath_.c_str());
    }
    moveFd_ = -1;
    for (size_t k = 0; k < levelFds_.size(); ++k) {
        close(levelFds_[k]);
        unlink(levelPaths_[k].c_str());
    }
    levelFds_.clear();
    levelPaths_.clear();
    levelCount_.clear();
    open_.clear();
    buffer_.clear();
    buffered_ = moves_ = 0;
    tile_.clear();
    finished_ = false;
    extents_ = PlotBox();
    failure_ = Status::Ok();
}

void Backplot::Fail(const Status &s) {
    if (failure_.ok())
        failure_ = s;
}

namespace {

// A work file of the plot, made new by this process: a file or link left under its name (an
// ended run's, or planted) is removed first, and one that appears again is refused, never
// followed.
int MakePlotFile(const std::string &path) {
    unlink(path.c_str());
    return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

} // namespace

Status Backplot::Open(const std::string &workDir, const std::string &tag) {
    Remove();
    dir_ = workDir;
    if (!dir_.empty() && dir_.back() != '/')
        dir_ += '/';
    tag_ = tag;
    movePath_ = dir_ + tag + ".moves";
    moveFd_ = MakePlotFile(movePath_);
    if (moveFd_ < 0)
        return Status::FromErrno(Status::Kind::Open, movePath_, errno);
    buffer_.resize(size_t(kBufferMoves * kPlotRecordSize));
    return Status::Ok();
}

void Backplot::CloseNode(int level) {
    size_t k = size_t(level);
    if (levelFds_.size() <= k) {
        std::string path = dir_ + tag_ + ".level" + std::to_string(level);
        int fd = MakePlotFile(path);
        if (fd < 0) {
            Fail(Status::FromErrno(Status::Kind::Open, path, errno));
            return;
        }
        levelFds_.push_back(fd);
        levelPaths_.push_back(path);
        levelCount_.push_back(0);
    }
    PlotNode &node = open_[k];
    if (level == 0) {
        node.Occupied = 0;
        for (const Move &m : tile_) {
            if (m.Kind != MoveKind::Arc) {
                node.Occupied |= CellsOfSegment(node.Box, m.From, m.To);
                continue;
            }
            double r = std::hypot(m.From[m.P] - m.Center[m.P], m.From[m.Q] - m.Center[m.Q]);
            int n = 3 - m.P - m.Q, steps = 32;
            double a0 = std::atan2(m.From[m.Q] - m.Center[m.Q], m.From[m.P] - m.Center[m.P]);
            double prev[3] = {m.From[0], m.From[1], m.From[2]};
            for (int i = 1; i <= steps; ++i) {
                double t = double(i) / steps, a = a0 + m.Sweep * t, pt[3];
                pt[m.P] = m.Center[m.P] + r * std::cos(a);
                pt[m.Q] = m.Center[m.Q] + r * std::sin(a);
                pt[n] = m.From[n] + (m.To[n] - m.From[n]) * t;
                node.Occupied |= CellsOfSegment(node.Box, prev, pt);
                std::copy(pt, pt + 3, prev);
            }
        }
        tile_.clear();
    } else {
        // A group's cells: those its children's cells reach, the children read back.
        node.Occupied = 0;
        int64_t index = levelCount_[k];
        PlotNode child;
        for (int64_t c = index * kPlotFanOut; c < (index + 1) * kPlotFanOut; ++c)
            if (ReadNode(level - 1, c, child))
                node.Occupied |= CellsOfChild(node.Box, child);
    }
    unsigned char rec[kPlotNodeSize];
    EncodeNode(rec, node);
    if (!PwriteFully(levelFds_[k], rec, sizeof rec, uint64_t(levelCount_[k]) * kPlotNodeSize))
        Fail(Status::FromErrno(Status::Kind::Write, levelPaths_[k], errno));
    ++levelCount_[k];
    if (open_.size() <= k + 1)
        open_.emplace_back();
    Merge(open_[k + 1], open_[k]);
    open_[k] = PlotNode();
    // A node of the next level is full when it holds kPlotFanOut of this one.
    if (levelCount_[k] % kPlotFanOut == 0)
        CloseNode(level + 1);
}

void Backplot::Add(const Move &move) {
    if (moveFd_ < 0)
        return;
    EncodeMove(buffer_.data() + buffered_ * kPlotRecordSize, move);
    if (++buffered_ == kBufferMoves) {
        if (!PwriteFully(moveFd_, buffer_.data(), size_t(buffered_ * kPlotRecordSize),
                         uint64_t(moves_ + 1 - buffered_) * kPlotRecordSize))
            Fail(Status::FromErrno(Status::Kind::Write, movePath_, errno));
        buffered_ = 0;
    }
    AddToOpenTile(move);
    ++moves_;
    if (open_[0].Moves == kPlotTileMoves)
        CloseNode(0);
}

// The move joins the open tile and its node; moves_ is its index.
void Backplot::AddToOpenTile(const Move &move) {
    PlotNode one;
    one.FirstMove = moves_;
    one.Moves = 1;
    one.MinRow = one.MaxRow = move.Row;
    MoveBox(move, one.Box);
    double d[3] = {move.To[0] - move.From[0], move.To[1] - move.From[1], move.To[2] - move.From[2]};
    one.Length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (move.Kind == MoveKind::Arc)
        one.Length = std::max(one.Length, std::fabs(move.Sweep) *
                                              std::hypot(move.From[move.P] - move.Center[move.P],
                                                         move.From[move.Q] - move.Center[move.Q]));
    tile_.push_back(move);
    extents_.Add(one.Box.Min);
    extents_.Add(one.Box.Max);
    if (open_.empty())
        open_.emplace_back();
    Merge(open_[0], one);
}

Status Backplot::Flush() {
    if (moveFd_ >= 0 && buffered_ > 0) {
        if (!PwriteFully(moveFd_, buffer_.data(), size_t(buffered_ * kPlotRecordSize),
                         uint64_t(moves_ - buffered_) * kPlotRecordSize))
            Fail(Status::FromErrno(Status::Kind::Write, movePath_, errno));
        buffered_ = 0;
    }
    return failure_;
}

Status Backplot::Truncate(int64_t moves) {
    if (finished_ || moves >= moves_ || moves < 0)
        return failure_;
    Flush();
    // Level 0 keeps its tiles wholly before the cut; each level above keeps the groups of
    // kept nodes that are whole. The rest goes back into the open nodes.
    std::vector<int64_t> keep(levelCount_.size());
    int64_t below = moves / kPlotTileMoves;
    for (size_t k = 0; k < levelCount_.size(); ++k) {
        keep[k] = std::min(levelCount_[k], below);
        below = keep[k] / kPlotFanOut;
    }
    open_.assign(levelCount_.size() + 1, PlotNode());
    extents_ = PlotBox();
    PlotNode child;
    for (size_t k = 0; k < levelCount_.size(); ++k) {
        // The kept nodes of this level that no kept node above holds.
        int64_t first = k + 1 < keep.size() ? keep[k + 1] * kPlotFanOut : 0;
        for (int64_t i = first; i < keep[k]; ++i)
            if (ReadNode(int(k), i, child)) {
                extents_.Add(child.Box);
                Merge(open_[k + 1], child);
            }
    }
    for (size_t k = 0; k < levelCount_.size(); ++k)
        levelCount_[k] = keep[k];
    // A top level left with no node and nothing gathering under it goes.
    while (levelCount_.size() > 1 && levelCount_.back() == 0 &&
           open_[levelCount_.size() - 1].Moves == 0) {
        close(levelFds_.back());
        unlink(levelPaths_.back().c_str());
        levelFds_.pop_back();
        levelPaths_.pop_back();
        levelCount_.pop_back();
        open_.pop_back();
    }
    int64_t tileFirst = keep.empty() ? 0 : keep[0] * kPlotTileMoves;
    std::vector<Move> back(size_t(moves - tileFirst));
    if (!back.empty() && !ReadMoves(tileFirst, moves - tileFirst, back.data()))
        Fail(Status::FromErrno(Status::Kind::Read, movePath_, errno ? errno : EIO));
    tile_.clear();
    moves_ = tileFirst;
    for (const Move &m : back) {
        AddToOpenTile(m);
        ++moves_;
    }
    return failure_;
}

Status Backplot::Finish() {
    Flush();
    finished_ = true;
    // Close the partial nodes up to the level that has one node.
    for (size_t k = 0; k < open_.size(); ++k) {
        if (open_[k].Moves > 0)
            CloseNode(int(k));
        if (k < levelCount_.size() && levelCount_[k] == 1) {
            levelCount_.resize(k + 1);
            open_.clear();
            break;
        }
    }
    open_.clear();
    return failure_;
}

Status Backplot::Build(RowSource &source, Dialect dialect, const MachineProfile &profile,
                       MotionFigures &figures, MotionYield yield) {
    Status s = RunMotion(source, dialect, profile, figures, std::move(yield),
                         [this](const Move &m) { Add(m); });
    Status f = Finish();
    return s.ok() ? f : s;
}

bool Backplot::ReadMove(int64_t index, Move &move) const {
    if (index < 0 || index >= moves_ || moveFd_ < 0)
        return false;
    unsigned char rec[kPlotRecordSize];
    if (PreadFully(moveFd_, rec, sizeof rec, uint64_t(index) * kPlotRecordSize) != kPlotRecordSize)
        return false;
    DecodeMove(rec, move);
    return true;
}

bool Backplot::ReadMoves(int64_t first, int64_t count, Move *out) const {
    if (first < 0 || count < 0 || first + count > moves_ || moveFd_ < 0)
        return false;
    unsigned char rec[kPlotRecordSize * 64];
    for (int64_t done = 0; done < count;) {
        int64_t n = std::min<int64_t>(64, count - done);
        size_t bytes = size_t(n * kPlotRecordSize);
        if (PreadFully(moveFd_, rec, bytes, uint64_t(first + done) * kPlotRecordSize) !=
            ssize_t(bytes))
            return false;
        for (int64_t i = 0; i < n; ++i)
            DecodeMove(rec + i * kPlotRecordSize, out[done + i]);
        done += n;
    }
    return true;
}

bool Backplot::ReadNode(int level, int64_t index, PlotNode &node) const {
    if (level < 0 || level >= Levels() || index < 0 || index >= levelCount_[size_t(level)])
        return false;
    unsigned char rec[kPlotNodeSize];
    if (PreadFully(levelFds_[size_t(level)], rec, sizeof rec, uint64_t(index) * kPlotNodeSize) !=
        kPlotNodeSize)
        return false;
    DecodeNode(rec, node);
    return true;
}

namespace {

// Walks the tree from the top, into the nodes `enter` accepts, and gives each move of the tiles
// it reaches; a node `collapse` accepts is given whole instead.
template <class Enter, class Collapse, class Each>
void Walk(const Backplot &plot, int level, int64_t index, Enter &enter, Collapse &collapse,
          Each &each, std::vector<Move> &tile, PlotCounts &counts) {
    PlotNode node;
    if (!plot.ReadNode(level, index, node) || !enter(node))
        return;
    ++counts.Nodes;
    if (collapse(node))
        return;
    if (level > 0) {
        for (int64_t c = index * kPlotFanOut; c < (index + 1) * kPlotFanOut; ++c)
            Walk(plot, level - 1, c, enter, collapse, each, tile, counts);
        return;
    }
    tile.resize(size_t(kPlotTileMoves));
    if (node.Moves > kPlotTileMoves || !plot.ReadMoves(node.FirstMove, node.Moves, tile.data()))
        return;
    for (int64_t i = 0; i < node.Moves; ++i)
        each(node.FirstMove + i, tile[size_t(i)]);
}

// Walks every root of the plot, then the moves of its open tile, in the order of the moves.
template <class Enter, class Collapse, class Each>
void WalkAll(const Backplot &plot, Enter &enter, Collapse &collapse, Each &each,
             std::vector<Move> &tile, PlotCounts &counts) {
    std::vector<Backplot::Root> roots;
    plot.Roots(roots);
    for (const Backplot::Root &r : roots)
        Walk(plot, r.Level, r.Index, enter, collapse, each, tile, counts);
    const std::vector<Move> &open = plot.OpenMoves();
    if (open.empty())
        return;
    // The open tile as one node, so the same tests decide whether it is entered.
    PlotNode node;
    node.FirstMove = plot.OpenMovesFirst();
    node.Moves = int64_t(open.size());
    node.MinRow = INT64_MAX, node.MaxRow = INT64_MIN;
    for (const Move &m : open) {
        node.MinRow = std::min(node.MinRow, m.Row), node.MaxRow = std::max(node.MaxRow, m.Row);
        PlotBox b;
        MoveBox(m, b);
        node.Box.Add(b);
    }
    if (!enter(node))
        return;
    ++counts.Nodes;
    for (size_t i = 0; i < open.size(); ++i)
        each(node.FirstMove + int64_t(i), open[i]);
}

// The screen box of a world box.
void ScreenBox(const PlotCamera &camera, const PlotBox &box, double *lo, double *hi) {
    lo[0] = lo[1] = 1e300;
    hi[0] = hi[1] = -1e300;
    for (int c = 0; c < 8; ++c) {
        double p[3] = {(c & 1) ? box.Max[0] : box.Min[0], (c & 2) ? box.Max[1] : box.Min[1],
                       (c & 4) ? box.Max[2] : box.Min[2]};
        double x, y;
        ToScreen(camera, p, x, y);
        lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
        lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
    }
}

// A move as screen segments: an arc divided so no chord is further than `chordPixels` from it.
template <class Segment>
void MoveSegments(const PlotCamera &camera, const Move &m, double chordPixels, Segment &segment) {
    double x0, y0, x1, y1;
    ToScreen(camera, m.From, x0, y0);
    if (m.Kind != MoveKind::Arc) {
        ToScreen(camera, m.To, x1, y1);
        segment(x0, y0, x1, y1);
        return;
    }
    int p = m.P, q = m.Q, n = 3 - p - q;
    double r = std::hypot(m.From[p] - m.Center[p], m.From[q] - m.Center[q]);
    double a0 = std::atan2(m.From[q] - m.Center[q], m.From[p] - m.Center[p]);
    double tol = chordPixels / std::max(camera.Scale, 1e-300);
    double step = r > tol ? 2 * std::acos(1 - tol / r) : M_PI / 2;
    step = std::min(step, M_PI / 2);
    double count = std::ceil(std::fabs(m.Sweep) / step);
    int64_t steps = int64_t(std::clamp(count, 1.0, 1e6));
    for (int64_t i = 1; i <= steps; ++i) {
        double pt[3];
        if (i == steps) {
            std::copy(m.To, m.To + 3, pt);
        } else {
            double t = double(i) / double(steps), a = a0 + m.Sweep * t;
            pt[p] = m.Center[p] + r * std::cos(a);
            pt[q] = m.Center[q] + r * std::sin(a);
            pt[n] = m.From[n] + (m.To[n] - m.From[n]) * t;
        }
        ToScreen(camera, pt, x1, y1);
        segment(x0, y0, x1, y1);
        x0 = x1, y0 = y1;
    }
}

bool RowsIn(const PlotNode &node, const PlotRequest &r) {
    return node.MaxRow >= r.FirstRow && node.MinRow <= r.LastRow;
}

} // namespace

void ProjectToPlane(PlotView view, const double *p, double &u, double &v) {
    switch (view) {
    case PlotView::Top:
        u = p[0], v = p[1];
        break;
    case PlotView::Front: // seen from -Y
        u = p[0], v = p[2];
        break;
    case PlotView::Side: // seen from +X
        u = p[1], v = p[2];
        break;
    case PlotView::Iso: // seen from +X -Y +Z
    case PlotView::Orbit:
        u = (p[0] + p[1]) / std::sqrt(2.0);
        v = (-p[0] + p[1] + 2 * p[2]) / std::sqrt(6.0);
        break;
    }
}

void ViewAngles(PlotView view, double &yaw, double &pitch) {
    yaw = pitch = 0;
    switch (view) {
    case PlotView::Top:
        pitch = M_PI / 2;
        break;
    case PlotView::Front:
        break;
    case PlotView::Side:
        yaw = M_PI / 2;
        break;
    case PlotView::Iso:
    case PlotView::Orbit:
        yaw = M_PI / 4, pitch = std::asin(1 / std::sqrt(3.0));
        break;
    }
}

void ProjectWith(const PlotCamera &camera, const double *p, double &u, double &v) {
    if (camera.View != PlotView::Orbit) {
        ProjectToPlane(camera.View, p, u, v);
        return;
    }
    double cy = std::cos(camera.Yaw), sy = std::sin(camera.Yaw);
    u = cy * p[0] + sy * p[1];
    v = std::sin(camera.Pitch) * (-sy * p[0] + cy * p[1]) + std::cos(camera.Pitch) * p[2];
}

void ToScreen(const PlotCamera &camera, const double *p, double &x, double &y) {
    double u = 0, v = 0;
    ProjectWith(camera, p, u, v);
    x = camera.Width / 2.0 + (u - camera.CenterX) * camera.Scale;
    y = camera.Height / 2.0 - (v - camera.CenterY) * camera.Scale;
}

PlotCamera FitCamera(const PlotBox &extents, PlotView view, int width, int height, double margin) {
    PlotCamera c;
    c.View = view;
    c.Width = width, c.Height = height;
    ViewAngles(view, c.Yaw, c.Pitch);
    FitCameraTo(c, extents, margin);
    return c;
}

void FitCameraTo(PlotCamera &c, const PlotBox &extents, double margin) {
    int width = c.Width, height = c.Height;
    if (extents.Empty())
        return;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int k = 0; k < 8; ++k) {
        double p[3] = {(k & 1) ? extents.Max[0] : extents.Min[0],
                       (k & 2) ? extents.Max[1] : extents.Min[1],
                       (k & 4) ? extents.Max[2] : extents.Min[2]};
        double u = 0, v = 0;
        ProjectWith(c, p, u, v);
        lo[0] = std::min(lo[0], u), hi[0] = std::max(hi[0], u);
        lo[1] = std::min(lo[1], v), hi[1] = std::max(hi[1], v);
    }
    c.CenterX = (lo[0] + hi[0]) / 2;
    c.CenterY = (lo[1] + hi[1]) / 2;
    double w = width * (1 - 2 * margin), h = height * (1 - 2 * margin);
    double su = hi[0] - lo[0] > 0 ? w / (hi[0] - lo[0]) : 1e300;
    double sv = hi[1] - lo[1] > 0 ? h / (hi[1] - lo[1]) : 1e300;
    c.Scale = std::min(su, sv);
    if (c.Scale >= 1e300)
        c.Scale = 1;
}

void ZoomAt(PlotCamera &camera, double x, double y, double factor) {
    // The world point under (x, y) stays there.
    double u = camera.CenterX + (x - camera.Width / 2.0) / camera.Scale;
    double v = camera.CenterY - (y - camera.Height / 2.0) / camera.Scale;
    camera.Scale *= factor;
    camera.CenterX = u - (x - camera.Width / 2.0) / camera.Scale;
    camera.CenterY = v + (y - camera.Height / 2.0) / camera.Scale;
}

PlotCounts DrawBackplot(const Backplot &plot, const PlotCamera &camera, const PlotRequest &request,
                        PlotSurface &surface) {
    PlotCounts counts;
    int64_t caretMove = request.CaretRow > 0 ? plot.MoveOfRow(request.CaretRow) : -1;
    auto enter = [&](const PlotNode &node) {
        if (!RowsIn(node, request))
            return false;
        double lo[2], hi[2];
        ScreenBox(camera, node.Box, lo, hi);
        return hi[0] >= -1 && lo[0] <= camera.Width + 1 && hi[1] >= -1 &&
               lo[1] <= camera.Height + 1;
    };
    bool marks = request.MarkFirstRow <= request.MarkLastRow;
    std::vector<unsigned char> covered; // the pixels filled cells cover, made when needed
    int tool = INT_MIN;
    auto useTool = [&](int t) {
        if (t != tool)
            surface.SetTool(tool = t);
    };
    auto collapse = [&](const PlotNode &node) {
        if (node.Moves <= 1 || node.MinRow < request.FirstRow || node.MaxRow > request.LastRow ||
            (caretMove >= node.FirstMove && caretMove < node.FirstMove + node.Moves) ||
            (marks && node.MaxRow >= request.MarkFirstRow && node.MinRow <= request.MarkLastRow))
            return false;
        double lo[2], hi[2];
        ScreenBox(camera, node.Box, lo, hi);
        bool done = caretMove >= 0 && node.FirstMove + node.Moves <= caretMove;
        PlotPen pen = done ? PlotPen::DoneFeed : PlotPen::Feed;
        useTool(-1);
        if (hi[0] - lo[0] <= 1 && hi[1] - lo[1] <= 1) {
            // Under a pixel: its moves are one dot of ink.
            surface.Line(lo[0], lo[1], hi[0], hi[1], pen);
            ++counts.Segments;
            ++counts.Collapsed;
            return true;
        }
        // More ink than pixels: the occupied cells of its box, filled a pixel row at a time.
        double area = (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1);
        if (node.Length * camera.Scale < kDenseInk * area)
            return false;
        // Pixels a filled cell already covered are not filled again: however many nodes lie
        // over each other, a repaint fills each pixel of the view once.
        if (covered.empty())
            covered.assign(size_t(camera.Width) * size_t(camera.Height), 0);
        for (int c = 0; c < 64; ++c)
            if (node.Occupied >> c & 1) {
                double clo[2], chi[2];
                ScreenBox(camera, CellBox(node.Box, c), clo, chi);
                int top = std::max(0, int(std::floor(clo[1])));
                int bottom = std::min(camera.Height - 1, int(std::ceil(chi[1])));
                int left = std::max(0, int(std::floor(clo[0])));
                int right = std::min(camera.Width - 1, int(std::ceil(chi[0])));
                for (int y = top; y <= bottom; ++y) {
                    unsigned char *row = covered.data() + size_t(y) * size_t(camera.Width);
                    for (int x = left; x <= right;) {
                        if (row[x]) {
                            ++x;
                            continue;
                        }
                        int from = x;
                        while (x <= right && !row[x])
                            row[x++] = 1;
                        surface.Line(from, y, x - 1 + 1e-3, y, pen);
                        ++counts.Segments;
                    }
                }
            }
        ++counts.Collapsed;
        return true;
    };
    auto each = [&](int64_t index, const Move &m) {
        if (m.Row < request.FirstRow || m.Row > request.LastRow)
            return;
        bool rapid = m.Kind == MoveKind::Rapid;
        PlotPen pen = rapid ? PlotPen::Rapid : PlotPen::Feed;
        if (caretMove >= 0 && m.Row == request.CaretRow)
            pen = PlotPen::Current;
        else if (marks && m.Row >= request.MarkFirstRow && m.Row <= request.MarkLastRow)
            pen = PlotPen::Marked;
        else if (caretMove >= 0 && index < caretMove)
            pen = rapid ? PlotPen::DoneRapid : PlotPen::DoneFeed;
        useTool(m.Tool);
        auto segment = [&](double x0, double y0, double x1, double y1) {
            surface.Line(x0, y0, x1, y1, pen);
            ++counts.Segments;
        };
        MoveSegments(camera, m, request.ChordPixels, segment);
    };
    std::vector<Move> tile;
    WalkAll(plot, enter, collapse, each, tile, counts);
    return counts;
}

int64_t PickRow(const Backplot &plot, const PlotCamera &camera, double x, double y, double pixels,
                const PlotRequest &request) {
    auto enter = [&](const PlotNode &node) {
        if (!RowsIn(node, request))
            return false;
        double lo[2], hi[2];
        ScreenBox(camera, node.Box, lo, hi);
        return x >= lo[0] - pixels && x <= hi[0] + pixels && y >= lo[1] - pixels &&
               y <= hi[1] + pixels;
    };
    auto never = [](const PlotNode &) { return false; };
    double best = pixels * pixels;
    int64_t bestRow = 0;
    auto each = [&](int64_t, const Move &m) {
        if (m.Row < request.FirstRow || m.Row > request.LastRow)
            return;
        auto segment = [&](double x0, double y0, double x1, double y1) {
            double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0) : 0;
            double ex = x0 + t * dx - x, ey = y0 + t * dy - y, d2 = ex * ex + ey * ey;
            if (d2 <= best) {
                best = d2;
                bestRow = m.Row;
            }
        };
        MoveSegments(camera, m, request.ChordPixels, segment);
    };
    std::vector<Move> tile;
    PlotCounts counts;
    WalkAll(plot, enter, never, each, tile, counts);
    return bestRow;
}

int64_t Backplot::MoveOfRow(int64_t row) const {
    int64_t found = -1;
    auto enter = [&](const PlotNode &node) {
        return found < 0 && node.MinRow <= row && node.MaxRow >= row;
    };
    auto never = [](const PlotNode &) { return false; };
    auto each = [&](int64_t index, const Move &m) {
        if (found < 0 && m.Row == row)
            found = index;
    };
    std::vector<Move> tile;
    PlotCounts counts;
    WalkAll(*this, enter, never, each, tile, counts);
    return found;
}

int64_t Backplot::FirstMoveFrom(int64_t row) const {
    int64_t found = -1;
    auto enter = [&](const PlotNode &node) { return found < 0 && node.MaxRow >= row; };
    auto never = [](const PlotNode &) { return false; };
    auto each = [&](int64_t index, const Move &m) {
        if (found < 0 && m.Row >= row)
            found = index;
    };
    std::vector<Move> tile;
    PlotCounts counts;
    WalkAll(*this, enter, never, each, tile, counts);
    return found < 0 ? moves_ : found;
}

void Backplot::Roots(std::vector<Root> &roots) const {
    roots.clear();
    for (int level = Levels() - 1; level >= 0; --level) {
        int64_t first = level + 1 < Levels() ? levelCount_[size_t(level + 1)] * kPlotFanOut : 0;
        for (int64_t i = first; i < levelCount_[size_t(level)]; ++i)
            roots.push_back({level, i});
    }
}

int64_t StepMoveRow(const Backplot &plot, int64_t row, int step) {
    int64_t i = plot.MoveOfRow(row);
    if (i < 0)
        return row;
    Move m;
    for (int64_t j = i + step; plot.ReadMove(j, m); j += step)
        if (m.Row != row)
            return m.Row;
    return row;
}

} // namespace vantor
