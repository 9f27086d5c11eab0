#include "motion/expression.h"
#include "motion/motion.h"
#include "ncreader/nc_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_set>

namespace vantor {

std::string_view ProblemKindName(ProblemKind kind) {
    switch (kind) {
    case ProblemKind::ArcRadius:
        return "arc-radius";
    case ProblemKind::ArcRTooSmall:
        return "arc-r-too-small";
    case ProblemKind::NoFeed:
        return "no-feed";
    case ProblemKind::Travel:
        return "travel";
    case ProblemKind::UnknownCode:
        return "unknown-code";
    case ProblemKind::ModalGroup:
        return "modal-group";
    case ProblemKind::NoEnd:
        return "no-end";
    case ProblemKind::Unbalanced:
        return "unbalanced";
    case ProblemKind::NotEvaluated:
        return "not-evaluated";
    case ProblemKind::NonAscii:
        return "non-ascii";
    }
    return "";
}

namespace {

constexpr double kTwoPi = 2 * M_PI;
constexpr double kInch = 25.4;

std::string Fmt(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.4f", v);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

// A code as ten times its number: G90.1 is 901.
int CodeOf(double v) { return int(std::lround(v * 10)); }
std::string CodeText(char letter, int code) {
    std::string s(1, letter);
    s += std::to_string(code / 10);
    if (code % 10)
        s += "." + std::to_string(code % 10);
    return s;
}

// The look-ahead planner of the estimate with acceleration: segments wait in a window, their
// corner speeds are planned backward from a stop at the window's end, and the front half is
// timed and let go. A segment that goes straight on from the last one with the same limits is
// added to it: a line cut in many short moves plans as the one line it is, and the window
// reaches as far along the path as a stop from full speed needs.
class Planner {
  public:
    struct Segment {
        double length, vmax, accel, junction; // mm, mm/s, mm/s^2, mm/s (entry limit)
        double *seconds;                      // where the time is added as well (the tool)
    };
    double Seconds = 0;

    Planner() : window_(kWindow), limit_(kWindow) {}
    void Add(const Segment &s) {
        if (count_ > 0 && s.junction >= kStraight) {
            Segment &last = window_[size_t(count_ - 1)];
            if (last.vmax == s.vmax && last.accel == s.accel && last.seconds == s.seconds) {
                last.length += s.length;
                return;
            }
        }
        window_[size_t(count_++)] = s;
        if (count_ == kWindow)
            Plan(kWindow / 2);
    }
    void Stop() { Plan(count_); }
    // The junction speed of a corner that is no corner.
    static constexpr double kStraight = 1e18;

  private:
    static constexpr int kWindow = 1024;
    std::vector<Segment> window_;
    std::vector<double> limit_;
    int count_ = 0;
    double entry_ = 0;

    static double Trapezoid(double v0, double v1, double vm, double a, double l) {
        if (l <= 0)
            return 0;
        double d1 = (vm * vm - v0 * v0) / (2 * a), d2 = (vm * vm - v1 * v1) / (2 * a);
        if (d1 + d2 <= l)
            return (vm - v0) / a + (vm - v1) / a + (l - d1 - d2) / vm;
        double vp = std::sqrt(std::max(0.0, (2 * a * l + v0 * v0 + v1 * v1) / 2));
        vp = std::max({vp, v0, v1});
        return (2 * vp - v0 - v1) / a;
    }
    void Plan(int commit) {
        double exit = 0;
        for (int i = count_ - 1; i >= 0; --i) {
            const Segment &s = window_[size_t(i)];
            double e =
                std::min({s.junction, s.vmax, std::sqrt(exit * exit + 2 * s.accel * s.length)});
            if (i > 0)
                e = std::min(e, window_[size_t(i - 1)].vmax);
            limit_[size_t(i)] = e;
            exit = e;
        }
        double v = entry_;
        for (int i = 0; i < commit; ++i) {
            const Segment &s = window_[size_t(i)];
            double v0 = std::min(v, limit_[size_t(i)]);
            double next = i + 1 < count_ ? limit_[size_t(i + 1)] : 0;
            double v1 = std::min(next, std::sqrt(v0 * v0 + 2 * s.accel * s.length));
            double t = Trapezoid(v0, v1, s.vmax, s.accel, s.length);
            Seconds += t;
            if (s.seconds)
                *s.seconds += t;
            v = v1;
        }
        entry_ = v;
        std::copy(window_.begin() + commit, window_.begin() + count_, window_.begin());
        count_ -= commit;
        if (count_ == 0)
            entry_ = 0;
    }
};

enum class Flow { If, While, Do, Repeat, Sub };

struct Frame {
    Flow kind;
    std::string label;
    uint64_t mark = 0; // where to go back to
    int64_t row = 0;   // the row number before the row at mark
    double repeats = 0;
    int64_t openRow = 0;
    bool taken = false; // If: a branch ran
};

struct Call {
    uint64_t mark;
    int64_t row;
    uint64_t startMark;
    int64_t startRow;
    int repeats;
    std::string label; // LinuxCNC sub label; empty for M98
    int64_t openRow;
    std::pair<uint64_t, int64_t> callerStart = {0, 0}; // where the caller's program begins
    RowSource *callerSource = nullptr; // a file beside the program runs: the caller's rows
};

struct Words {
    double value[26];
    bool has[26];
    int codes[2][8]; // G, M
    int codeCount[2];
    int64_t codeRowUnused;
    void Clear() {
        std::fill(std::begin(has), std::end(has), false);
        codeCount[0] = codeCount[1] = 0;
    }
    bool Has(char c) const { return has[c - 'A']; }
    double Get(char c) const { return value[c - 'A']; }
    bool HasCode(int which, int code) const {
        for (int i = 0; i < codeCount[which]; ++i)
            if (codes[which][i] == code)
                return true;
        return false;
    }
};

bool KnownGListed(Dialect d, int c) {
    if (d == Dialect::Siemens) {
        static const int kSiemens[] = {
            0,   1,   2,   3,   4,   9,   17,  18,  19,  25,  26,  33,  40,  41,  42,  53,
            54,  55,  56,  57,  60,  63,  64,  70,  71,  90,  91,  93,  94,  95,  96,  97,
            110, 111, 112, 140, 141, 142, 143, 147, 148, 153, 247, 248, 340, 341, 347, 348,
            450, 451, 500, 601, 602, 603, 641, 642, 643, 644, 645, 700, 710};
        if (c % 10)
            return false;
        int g = c / 10;
        return (g >= 505 && g <= 599) ||
               std::find(std::begin(kSiemens), std::end(kSiemens), g) != std::end(kSiemens);
    }
    static const int kCodes[] = {
        0, 10, 20, 30, 40, 50, 51, 52, 53, 62, 70, 80, 90, 100, 110, 120, 130, 150, 160, 170, 171,
        180, 181, 190, 191, 200, 210, 220, 230, 270, 280, 281, 290, 300, 301, 310, 320, 330, 331,
        382, 383, 384, 385, 400, 410, 411, 420, 421, 430, 431, 432, 434, 440, 490, 500, 501, 510,
        511, 520, 530, 540, 541, 550, 560, 570, 580, 590, 591, 592, 593, 610, 611, 620, 630, 640,
        650, 660, 670, 680, 682, 690, 700, 710, 720, 730, 740, 750, 760, 800, 810, 820, 830, 840,
        850, 860, 870, 880, 890, 900, 901, 910, 911, 920, 921, 922, 923, 930, 940, 950, 960, 970,
        980, 990,
        // Haas: engraving, pockets, the extra work offsets, and the like.
        470, 1000, 1010, 1030, 1070, 1410, 1430, 1500, 1540, 1740, 1840, 1870, 2340, 2540, 2550,
        2680, 2690};
    if (c >= 1100 && c <= 1290 && c % 10 == 0)
        return d == Dialect::Fanuc;
    if (d == Dialect::Heidenhain)
        return false;
    return std::find(std::begin(kCodes), std::end(kCodes), c) != std::end(kCodes);
}

// The same, from a table made once per dialect: it is asked on every block.
bool KnownG(Dialect d, int c) {
    constexpr int kCodeLimit = 10000; // G999.9
    static const std::vector<std::vector<bool>> table = [] {
        std::vector<std::vector<bool>> t;
        for (Dialect dialect : kAllDialects) {
            std::vector<bool> known(kCodeLimit);
            for (int code = 0; code < kCodeLimit; ++code)
                known[size_t(code)] = KnownGListed(dialect, code);
            t.push_back(std::move(known));
        }
        return t;
    }();
    return c >= 0 && c < kCodeLimit && table[size_t(d)][size_t(c)];
}

// The modal group of a code (0: none checked). The canned cycles and their cancel stand in a
// group of their own, so that a safe start block "G00 .. G80" is sound.
int GroupOfG(int c) {
    static const struct {
        int group;
        int codes[14];
    } kGroups[] = {
        {1, {0, 10, 20, 30, 330}},
        {2, {170, 180, 190}},
        {3, {900, 910}},
        {4, {901, 911}},
        {5, {930, 940, 950}},
        {6, {200, 210}},
        {7, {400, 410, 420}},
        {9, {730, 740, 760, 800, 810, 820, 830, 840, 850, 860, 870, 880, 890}},
        {10, {980, 990}},
        {12, {540, 550, 560, 570, 580, 590, 591, 592, 593}},
    };
    for (const auto &g : kGroups)
        for (int k = 0; k < 14 && (k == 0 || g.codes[k] != 0); ++k)
            if (g.codes[k] == c)
                return g.group;
    return 0;
}
int GroupOfM(int c) {
    if (c == 0 || c == 10 || c == 20 || c == 300 || c == 600)
        return 4;
    if (c == 30 || c == 40 || c == 50)
        return 7;
    return 0;
}

struct Interpreter {
    RowSource *src;
    Dialect dialect;
    const MachineProfile &profile;
    MotionFigures &f;
    MotionYield yield;
    MotionMoveSink sink;
    bool machineMove = false; // the move being made is a G53 one

    std::vector<Token> tokens;
    Parameters params;
    Words w;
    Planner planner;

    double pos[kAxisCount];
    double g92[kAxisCount] = {};
    double offsets[6][kAxisCount];
    int workOffset = 0;
    bool inch = false, incremental = false, arcIncremental = true, unitsSet = false;
    int plane = 170;
    int motion = 0;    // the modal motion code: G0 .. G3
    int cycleCode = 0; // the canned cycle in force, 0 for none
    int feedMode = 940;
    double feed = 0; // mm/min, or 1/min in inverse time
    double spindle = 0;
    // A lathe: X words are diameters (positions stay radii, as the control moves the tool), and
    // G98/G99 choose the feed per minute or per revolution. Under G96 S is the cutting speed
    // (m/min, ft/min in inch), the turns following the diameter up to the G50 S limit.
    bool lathe = false, diameter = false, planeSet = false;
    double cuttingSpeed = 0, spindleLimit = 0; // cutting speed in mm/min, 0: G97
    // The path mode of the corner rule: G61 stops at every block's end; LinuxCNC's G64 P
    // gives the tolerance the corners may be rounded within (mm).
    bool exactStop = false;
    double deviation = 0;
    bool retractInitial = true;
    double cycleR = 0, cycleZ = 0, cycleQ = 0, cycleP = 0, initialZ = 0;
    bool cycleRSet = false, cycleZSet = false;
    int pendingTool = -1;
    int toolIndex = -1;
    bool ended = false, endSeen = false, percentOpen = false, firstProgram = true;
    double prevDir[3] = {0, 0, 0};
    bool prevRapid = false;

    int64_t row = 0; // the number of the row being read
    int64_t lastYield = 0;
    std::vector<Frame> flow;
    std::vector<Call> calls;
    std::map<int, std::pair<uint64_t, int64_t>> programs; // O number: after its row
    std::map<std::string, std::pair<uint64_t, int64_t>, std::less<>> subs;
    bool calledSub = false, returnSeen = false;

    Interpreter(RowSource &s, Dialect d, const MachineProfile &p, MotionFigures &fig, MotionYield y,
                MotionMoveSink m)
        : src(&s), dialect(d), profile(p), f(fig), yield(std::move(y)), sink(std::move(m)) {
        std::copy(std::begin(p.Home), std::end(p.Home), pos);
        deviation = p.JunctionDeviation;
        if (p.Lathe > 0)
            lathe = diameter = true, plane = 180;
        for (int g = 0; g < 6; ++g)
            std::copy(std::begin(p.WorkOffset[g]), std::end(p.WorkOffset[g]), offsets[g]);
    }

    std::unordered_set<uint64_t> reported; // row and kind: a row run again in a loop tells once

    // A message made only when it is listed: a program with a problem on every row stays fast.
    template <class Make> void ReportWith(ProblemKind kind, Make make) {
        if (f.Problems.size() > kMaxProblems ||
            reported.count(uint64_t(row) * 16 + uint64_t(kind)) != 0)
            return;
        Report(kind, make());
    }

    // Subprograms run from files beside the program: the rows are theirs, the problems are told
    // on the row of the outermost call.
    std::vector<std::unique_ptr<RowSource>> openFiles;
    int64_t externalCallRow = 0;
    void NoteRow() {
        if (openFiles.empty())
            f.Rows = std::max(f.Rows, row);
    }

    void Report(ProblemKind kind, std::string message, int64_t at = -1) {
        if (!openFiles.empty())
            at = externalCallRow;
        if (f.Problems.size() > kMaxProblems)
            return;
        if (!reported.insert(uint64_t(at < 0 ? row : at) * 16 + uint64_t(kind)).second)
            return;
        if (f.Problems.size() == kMaxProblems) {
            f.Problems.push_back({0, kind, "more problems were not listed"});
            return;
        }
        f.Problems.push_back({at < 0 ? row : at, kind, std::move(message)});
    }

    double Unit() const { return inch ? kInch : 1.0; }
    // The factor of an axis word into mm (degrees): its units, and half of a diameter.
    double WordScale(int a) const {
        return a >= 3 ? 1.0 : a == 0 && diameter ? Unit() / 2 : Unit();
    }
    void SetDiameter(bool on) {
        if (on == diameter)
            return;
        // The X reached so far was read in the other mode: the control is where the words said.
        pos[0] = Offset(0) + (pos[0] - Offset(0)) * (on ? 0.5 : 2);
        diameter = on;
    }
    // Turns per minute for a feed per revolution.
    double SpindleTurns() const {
        if (cuttingSpeed <= 0)
            return spindle;
        double d = 2 * std::fabs(Work(0, pos[0])); // mm
        double turns = d > 1e-9 ? cuttingSpeed / (kTwoPi / 2 * d) : 1e300;
        return spindleLimit > 0 ? std::min(turns, spindleLimit) : turns == 1e300 ? 0 : turns;
    }
    double Offset(int a) const { return offsets[workOffset][a] + g92[a]; }
    double Work(int a, double machine) const { return machine - Offset(a); }

    // --- moves --------------------------------------------------------------------------
    void Give(MoveKind kind, const double *target) {
        Move m;
        m.Kind = kind;
        m.Machine = machineMove;
        m.Row = openFiles.empty() ? row : externalCallRow;
        const ToolFigures *tool = toolIndex < 0 ? nullptr : &f.Tools[size_t(toolIndex)];
        m.Tool = tool ? tool->Tool : 0;
        for (int a = 0; a < 3; ++a) {
            m.From[a] = Work(a, pos[a]);
            m.To[a] = Work(a, target[a]);
        }
        lastMove = m;
    }
    Move lastMove;
    void Extend(AxisExtent *ext, const double *from, const double *to) {
        for (int a = 0; a < kAxisCount; ++a) {
            double w0 = Work(a, from[a]), w1 = Work(a, to[a]);
            if (!ext[a].Moved) {
                if (from[a] == to[a])
                    continue;
                ext[a].Moved = true;
                ext[a].Min = ext[a].Max = w0;
            }
            ext[a].Min = std::min({ext[a].Min, w0, w1});
            ext[a].Max = std::max({ext[a].Max, w0, w1});
        }
    }
    void ExtendPoint(AxisExtent *ext, int a, double machine) {
        if (!ext[a].Moved)
            return;
        double v = Work(a, machine);
        ext[a].Min = std::min(ext[a].Min, v);
        ext[a].Max = std::max(ext[a].Max, v);
    }
    bool travelReported = false;
    void CheckTravel(int a, double machine) {
        if (travelReported ||
            (machine >= profile.TravelMin[a] - 1e-9 && machine <= profile.TravelMax[a] + 1e-9))
            return;
        travelReported = true;
        bool low = machine < profile.TravelMin[a];
        ReportWith(ProblemKind::Travel, [&] {
            return std::string(std::string("the move goes to machine ") + kAxisLetters[a] +
                               Fmt(machine) + " mm, " + (low ? "below" : "beyond") +
                               " the travel limit " +
                               Fmt(low ? profile.TravelMin[a] : profile.TravelMax[a]) +
                               " mm: check the work offset or the value");
        });
    }
    // Feed rate in mm/s for a feed move of `length`, or 0 (a no-feed problem is reported).
    bool feedReported = false;
    double FeedRate(double length) {
        double perMin = 0;
        if (feedMode == 930)
            perMin = (feed > 0 && w.Has('F')) ? length * feed : 0;
        else if (feedMode == 950)
            perMin = feed * SpindleTurns();
        else
            perMin = feed;
        if (perMin <= 0 && !feedReported) {
            feedReported = true;
            Report(ProblemKind::NoFeed,
                   feedMode == 930
                       ? "feed move in inverse time (G93) without F on its block: give F"
                   : feedMode == 950 && feed > 0
                       ? "feed move per revolution (G95) with no spindle speed: give S"
                       : "feed move with no feed rate: give an F word before it");
        }
        return perMin / 60;
    }
    // A feed rate (mm/s) no faster than each axis's max_rate lets it go: the control runs a
    // feed it cannot reach at the slowest axis's rate.
    // `length` the path's, along which each axis moves delta[a].
    double AxisCapped(double rate, const double *delta, double length) const {
        for (int a = 0; length > 0 && a < kAxisCount; ++a)
            if (delta[a] != 0)
                rate = std::min(rate, profile.MaxRate[a] / 60 * length / std::fabs(delta[a]));
        return rate;
    }
    ToolFigures *Tool() { return toolIndex < 0 ? nullptr : &f.Tools[size_t(toolIndex)]; }

    // alongPath: each axis moves delta[a] while the path goes `length` (a line, rotary axes
    // with it); otherwise delta gives the direction only (an arc).
    void Segment(double length, const double *delta, double vmax, const double *dirStart,
                 const double *dirEnd, double radius, double *toolSeconds, bool alongPath = false) {
        // Per-axis limits along the direction of the move.
        double accel = 1e18, total = 0;
        for (int a = 0; a < kAxisCount; ++a)
            total += delta[a] * delta[a];
        total = alongPath ? length : std::sqrt(total);
        if (total <= 0 || length <= 0)
            return;
        for (int a = 0; a < kAxisCount; ++a) {
            double u = std::fabs(delta[a]) / total;
            if (u > 1e-12) {
                vmax = std::min(vmax, profile.MaxRate[a] / 60 / u);
                accel = std::min(accel, profile.Acceleration[a] / u);
            }
        }
        if (radius > 0) {
            accel = std::min(
                {accel, profile.Acceleration[0], profile.Acceleration[1], profile.Acceleration[2]});
            vmax = std::min(vmax, std::sqrt(accel * radius));
        }
        double junction = 0;
        double cosTheta =
            -(prevDir[0] * dirStart[0] + prevDir[1] * dirStart[1] + prevDir[2] * dirStart[2]);
        if (cosTheta < -0.999999) {
            junction = Planner::kStraight;
        } else if (cosTheta < 0.999999) {
            double sinHalf = std::sqrt(0.5 * (1 - cosTheta));
            junction = std::sqrt(accel * deviation * sinHalf / (1 - sinHalf));
        }
        if (exactStop)
            junction = 0; // every block ends at a stop
        planner.Add({length, std::max(vmax, 1e-9), accel, junction, toolSeconds});
        std::copy(dirEnd, dirEnd + 3, prevDir);
    }
    void StopPlanner() {
        planner.Stop();
        prevDir[0] = prevDir[1] = prevDir[2] = 0;
    }

    static double Length3(const double *d) {
        return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }

    void Linear(const double *target, bool rapid) {
        double delta[kAxisCount];
        bool any = false;
        for (int a = 0; a < kAxisCount; ++a) {
            delta[a] = target[a] - pos[a];
            any = any || delta[a] != 0;
        }
        if (!any)
            return;
        for (int a = 0; a < kAxisCount; ++a)
            if (delta[a] != 0)
                CheckTravel(a, target[a]);
        double length = Length3(delta);
        double pathLength = length;
        if (pathLength <= 0) // rotary axes alone: their degrees
            for (int a = 3; a < kAxisCount; ++a)
                pathLength = std::max(pathLength, std::fabs(delta[a]));
        double dir[3] = {0, 0, 0};
        if (length > 0)
            for (int a = 0; a < 3; ++a)
                dir[a] = delta[a] / length;
        Extend(f.Extents, pos, target);
        ToolFigures *tool = Tool();
        if (rapid) {
            ++f.RapidMoves;
            f.RapidLength += length;
            double t = pathLength / profile.RapidRate;
            for (int a = 0; a < kAxisCount; ++a)
                t = std::max(t, std::fabs(delta[a]) / profile.MaxRate[a]);
            f.NominalSeconds += t * 60;
            Segment(pathLength, delta, profile.RapidRate / 60, dir, dir, 0, nullptr, true);
        } else {
            ++f.LinearMoves;
            f.FeedLength += length;
            Extend(f.FeedExtents, pos, target);
            double rate = AxisCapped(FeedRate(pathLength), delta, pathLength);
            double t = rate > 0 ? pathLength / rate : 0;
            f.NominalSeconds += t;
            if (tool) {
                tool->FeedLength += length;
                tool->Seconds += t;
            }
            if (rate > 0)
                Segment(pathLength, delta, rate, dir, dir, 0, nullptr, true);
        }
        if (sink) {
            Give(rapid ? MoveKind::Rapid : MoveKind::Feed, target);
            sink(lastMove);
        }
        std::copy(target, target + kAxisCount, pos);
    }

    // The axes of the plane: first, second, normal.
    void PlaneAxes(int &p, int &q, int &n) const {
        if (plane == 180)
            p = 2, q = 0, n = 1;
        else if (plane == 190)
            p = 1, q = 2, n = 0;
        else
            p = 0, q = 1, n = 2;
    }

    void Arc(const double *target, bool clockwise) {
        int p, q, n;
        PlaneAxes(p, q, n);
        const char offsetLetter[3] = {'I', 'J', 'K'};
        double s0 = pos[p], s1 = pos[q], e0 = target[p], e1 = target[q];
        double c0, c1;
        double absTol = inch ? 0.002 * kInch : 0.05, smallTol = inch ? 0.0002 * kInch : 0.005;
        std::string unit = inch ? " in" : " mm";
        double u = Unit();
        if (w.Has('R')) {
            double r = w.Get('R') * u;
            double dx = e0 - s0, dy = e1 - s1, d = std::sqrt(dx * dx + dy * dy);
            if (d <= 0) {
                Report(ProblemKind::ArcRTooSmall, "an R arc cannot make a full circle: give I J K");
                Linear(target, false);
                return;
            }
            double h2 = r * r - d * d / 4;
            if (h2 < 0) {
                if (d / 2 - std::fabs(r) > absTol || (d / 2 - std::fabs(r) > smallTol &&
                                                      d / 2 - std::fabs(r) > 0.001 * std::fabs(r)))
                    Report(ProblemKind::ArcRTooSmall,
                           "R " + Fmt(std::fabs(r) / u) + unit +
                               " is smaller than half the chord, " + Fmt(d / 2 / u) + unit +
                               ": give a larger R or move the end point");
                h2 = 0;
            }
            double h = std::sqrt(h2);
            // Left of the chord for a counter-clockwise arc under 180 degrees.
            double side = (clockwise ? -1 : 1) * (r < 0 ? -1 : 1);
            c0 = (s0 + e0) / 2 - side * h * dy / d;
            c1 = (s1 + e1) / 2 + side * h * dx / d;
        } else {
            double o0 = w.Has(offsetLetter[p]) ? w.Get(offsetLetter[p]) * u : 0;
            double o1 = w.Has(offsetLetter[q]) ? w.Get(offsetLetter[q]) * u : 0;
            if (arcIncremental) {
                c0 = s0 + o0, c1 = s1 + o1;
            } else {
                c0 = o0 + Offset(p), c1 = o1 + Offset(q);
            }
            double rs = std::hypot(s0 - c0, s1 - c1), re = std::hypot(e0 - c0, e1 - c1);
            double diff = std::fabs(rs - re);
            if (diff > absTol || (diff > smallTol && diff > 0.001 * rs))
                ReportWith(ProblemKind::ArcRadius, [&] {
                    return std::string("the arc's end radius " + Fmt(re / u) + unit +
                                       " differs from its start radius " + Fmt(rs / u) + unit +
                                       " by " + Fmt(diff / u) + unit +
                                       ": correct the end point or the centre (" + offsetLetter[p] +
                                       offsetLetter[q] + ")");
                });
        }
        double r = std::hypot(s0 - c0, s1 - c1);
        double a0 = std::atan2(s1 - c1, s0 - c0), a1 = std::atan2(e1 - c1, e0 - c0);
        double sweep = clockwise ? a0 - a1 : a1 - a0;
        while (sweep <= 1e-9)
            sweep += kTwoPi;
        while (sweep > kTwoPi + 1e-9)
            sweep -= kTwoPi;
        if (w.Has('P') && !w.Has('R')) {
            double turns = std::floor(w.Get('P') + 0.5);
            if (turns > 1)
                sweep += (turns - 1) * kTwoPi;
        }
        double dn = target[n] - pos[n];
        double planar = r * sweep, length = std::sqrt(planar * planar + dn * dn);
        if (r <= 0 || length <= 0) {
            Linear(target, false);
            return;
        }
        // Extents: the ends, and the axis points the arc passes.
        double from[kAxisCount];
        std::copy(pos, pos + kAxisCount, from);
        Extend(f.Extents, from, target);
        Extend(f.FeedExtents, from, target);
        f.Extents[p].Moved = f.FeedExtents[p].Moved = true;
        f.Extents[q].Moved = f.FeedExtents[q].Moved = true;
        for (int k = 0; k < 4; ++k) {
            double ang = k * M_PI / 2;
            double d = clockwise ? a0 - ang : ang - a0;
            d = std::fmod(d, kTwoPi);
            if (d < 0)
                d += kTwoPi;
            if (d <= sweep + 1e-12) {
                double pp = c0 + r * std::cos(ang), qq = c1 + r * std::sin(ang);
                for (AxisExtent *ext : {f.Extents, f.FeedExtents}) {
                    ExtendPoint(ext, p, pp);
                    ExtendPoint(ext, q, qq);
                }
                CheckTravel(p, pp);
                CheckTravel(q, qq);
            }
        }
        for (int a = 0; a < kAxisCount; ++a)
            CheckTravel(a, target[a]);
        ++f.ArcMoves;
        f.FeedLength += length;
        // An arc turns through every direction of its plane: the slower axis of the two caps it.
        double rate =
            std::min(FeedRate(length), std::min(profile.MaxRate[p], profile.MaxRate[q]) / 60);
        if (dn != 0)
            rate = std::min(rate, profile.MaxRate[n] / 60 * length / std::fabs(dn));
        double t = rate > 0 ? length / rate : 0;
        f.NominalSeconds += t;
        if (ToolFigures *tool = Tool()) {
            tool->FeedLength += length;
            tool->Seconds += t;
        }
        if (rate > 0) {
            double sign = clockwise ? -1 : 1;
            double ds[3] = {0, 0, 0}, de[3] = {0, 0, 0};
            ds[p] = -sign * std::sin(a0), ds[q] = sign * std::cos(a0);
            double aEnd = a0 + (clockwise ? -sweep : sweep);
            de[p] = -sign * std::sin(aEnd), de[q] = sign * std::cos(aEnd);
            double delta[kAxisCount] = {};
            delta[p] = delta[q] = r; // the plane's axes both carry the arc
            delta[n] = dn * r / std::max(planar, 1e-12);
            Segment(length, delta, rate, ds, de, r, nullptr);
        }
        if (sink) {
            Give(MoveKind::Arc, target);
            lastMove.P = p, lastMove.Q = q;
            lastMove.Center[p] = Work(p, c0), lastMove.Center[q] = Work(q, c1);
            lastMove.Center[n] = lastMove.From[n];
            lastMove.Sweep = clockwise ? -sweep : sweep;
            sink(lastMove);
        }
        std::copy(target, target + kAxisCount, pos);
    }

    void Dwell(double seconds) {
        if (seconds <= 0)
            return;
        StopPlanner();
        f.NominalSeconds += seconds;
        planner.Seconds += seconds;
    }

    // --- canned cycles ------------------------------------------------------------------
    void MoveAxis(int a, double machine, bool rapid) {
        double t[kAxisCount];
        std::copy(pos, pos + kAxisCount, t);
        t[a] = machine;
        Linear(t, rapid);
    }
    void CannedCycle(const double *target, bool targetHas[kAxisCount]) {
        int p, q, n;
        PlaneAxes(p, q, n);
        double u = Unit();
        // Z and R of the block (sticky).
        const char nLetter = kAxisLetters[n];
        double rLevel, bottom;
        if (w.Has('R')) {
            cycleR = w.Get('R') * u;
            cycleRSet = true;
        }
        if (w.Has(nLetter)) {
            cycleZ = w.Get(nLetter) * u;
            cycleZSet = true;
        }
        if (w.Has('Q'))
            cycleQ = std::fabs(w.Get('Q')) * u;
        if (w.Has('P'))
            cycleP = w.Get('P');
        if (!cycleZSet) {
            Report(ProblemKind::NotEvaluated,
                   "canned cycle without its " + std::string(1, nLetter) + " level: give it");
            return;
        }
        // Without R the cycle starts at the initial level.
        if (incremental) {
            rLevel = initialZ + (cycleRSet ? cycleR : 0);
            bottom = rLevel + cycleZ;
        } else {
            rLevel = cycleRSet ? cycleR + Offset(n) : initialZ;
            bottom = cycleZ + Offset(n);
        }
        int repeats = 1;
        char repeatLetter = dialect == Dialect::LinuxCnc ? 'L' : (w.Has('K') ? 'K' : 'L');
        if (w.Has(repeatLetter))
            repeats = int(std::lround(w.Get(repeatLetter)));
        double dwellSeconds = dialect == Dialect::Fanuc ? cycleP / 1000 : cycleP;
        int code = cycleCode;
        double retract = retractInitial ? std::max(initialZ, rLevel) : rLevel;
        for (int k = 0; k < repeats; ++k) {
            double hole[kAxisCount];
            std::copy(pos, pos + kAxisCount, hole);
            for (int a : {p, q})
                if (targetHas[a])
                    hole[a] =
                        incremental ? pos[a] + w.Get(kAxisLetters[a]) * WordScale(a) : target[a];
            if (pos[n] < rLevel)
                MoveAxis(n, rLevel, true);
            hole[n] = pos[n];
            Linear(hole, true);
            if (pos[n] > rLevel)
                MoveAxis(n, rLevel, true);
            double down = rLevel > bottom ? -1 : 1;
            switch (code) {
            case 830:
            case 730: {
                double cur = rLevel;
                double step = cycleQ > 0 ? cycleQ : std::fabs(rLevel - bottom);
                while ((cur - bottom) * -down > 1e-9) {
                    double next = cur + down * step;
                    if ((next - bottom) * -down < 0)
                        next = bottom;
                    if (code == 830 && cur != rLevel)
                        MoveAxis(n, cur - down * profile.PeckRetract, true);
                    MoveAxis(n, next, false);
                    cur = next;
                    if ((cur - bottom) * -down > 1e-9)
                        MoveAxis(n, code == 830 ? rLevel : cur - down * profile.PeckRetract, true);
                }
                MoveAxis(n, retract, true);
                break;
            }
            case 840:
            case 740:
            case 850:
                MoveAxis(n, bottom, false);
                if (code != 850)
                    Dwell(dwellSeconds);
                MoveAxis(n, rLevel, false);
                MoveAxis(n, retract, true);
                break;
            case 890:
                MoveAxis(n, bottom, false);
                Dwell(dwellSeconds);
                MoveAxis(n, rLevel, false);
                MoveAxis(n, retract, true);
                break;
            case 820:
            case 880:
                MoveAxis(n, bottom, false);
                Dwell(dwellSeconds);
                MoveAxis(n, retract, true);
                break;
            default: // G81, G86, G87, G76
                MoveAxis(n, bottom, false);
                MoveAxis(n, retract, true);
                break;
            }
        }
    }

    // --- blocks ---------------------------------------------------------------------------
    // The value of a word, or false (a not-evaluated problem is reported).
    bool WordValue(std::string_view rowText, const Token &token, double &v) {
        std::string_view text = TokenValue(rowText, token);
        if (token.literal()) {
            if (!text.empty() && text[0] == '+')
                text.remove_prefix(1);
            size_t k = 0;
            while (k < text.size() && (text[k] == ' ' || text[k] == '-' || text[k] == '+'))
                ++k; // Heidenhain's blank after the sign
            bool negative = text.find('-') < k;
            auto [end, ec] = std::from_chars(text.data() + k, text.data() + text.size(), v);
            if (ec == std::errc()) {
                if (negative)
                    v = -v;
                return true;
            }
        }
        if (EvaluateValue(text, params, v))
            return true;
        Report(ProblemKind::NotEvaluated, "the value of " + std::string(TokenText(rowText, token)) +
                                              " cannot be worked out here; the block is skipped");
        return false;
    }

    static std::string Lower(std::string_view s) {
        std::string out(s);
        for (char &c : out)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return out;
    }

    bool Assign(std::string_view rowText, const Token &token) {
        std::string_view text = TokenText(rowText, token);
        size_t eq = text.find('=');
        std::string_view target = text.substr(0, eq);
        while (!target.empty() && (target.back() == ' ' || target.back() == '\t'))
            target.remove_suffix(1);
        std::string key = Lower(target);
        double v = 0;
        // "#[..]": the parameter of the bracket's value.
        double index = 0;
        if (key.size() > 1 && key[1] == '[' && EvaluateValue(key.substr(1), params, index) &&
            index == std::floor(index) && index >= 0)
            key = "#" + std::to_string(long(index));
        if (key.size() > 1 && key[1] == '[') {
            Report(ProblemKind::NotEvaluated,
                   "the parameter " + std::string(target) + " cannot be worked out here");
            return false;
        }
        if (EvaluateValue(TokenValue(rowText, token), params, v)) {
            params[key] = v;
            return true;
        }
        params.erase(key);
        Report(ProblemKind::NotEvaluated,
               "the value given to " + std::string(target) + " cannot be worked out here");
        return false;
    }

    // Reads on without running until an o-word row of `label` with one of `keywords`; gives
    // the keyword found, or empty at the end of the file.
    std::string SkipTo(std::string_view label, std::initializer_list<std::string_view> keywords,
                       uint64_t *markBefore = nullptr, int64_t *rowBefore = nullptr) {
        std::string_view text;
        for (;;) {
            uint64_t m = src->Mark();
            int64_t r = row;
            if (!src->NextRow(text))
                return {};
            ++row;
            NoteRow();
            if (text.find_first_of("oO") == text.npos)
                continue;
            ReadNcRow(text, dialect, tokens, ReadExtent::Row);
            std::string_view lab, kw;
            for (const Token &pt : tokens) {
                if (pt.kind == TokenKind::OWord)
                    lab = TokenValue(text, pt);
                else if (pt.kind == TokenKind::Keyword && !lab.empty()) {
                    kw = TokenText(text, pt);
                    break;
                }
            }
            if (lab.empty() || Lower(lab) != label)
                continue;
            std::string k = Lower(kw);
            for (std::string_view want : keywords)
                if (k == want) {
                    if (markBefore)
                        *markBefore = m, *rowBefore = r;
                    return k;
                }
        }
    }

    void Goto(uint64_t mark, int64_t rowBefore) {
        src->Seek(mark);
        row = rowBefore;
    }

    static bool IsRadiusAssignment(std::string_view t) {
        size_t eq = t.find('=');
        if (eq == t.npos || t.size() < 2 || (t[0] != 'C' && t[0] != 'c') ||
            (t[1] != 'R' && t[1] != 'r'))
            return false;
        return t.substr(2, eq - 2).find_first_not_of(" \t") == t.npos;
    }

    // An o-word with no keyword after it, its value a number.
    bool OWordIsProgramNumber(std::string_view text, size_t at) const {
        for (size_t i = at + 1; i < tokens.size(); ++i)
            if (tokens[i].kind == TokenKind::Keyword || tokens[i].kind == TokenKind::Expression)
                return false;
        std::string_view v = TokenValue(text, tokens[at]);
        return !v.empty() && v.find_first_not_of("0123456789") == v.npos;
    }

    // An o-word row of LinuxCNC.
    void OWordRow(std::string_view text, size_t at) {
        std::string label = Lower(TokenValue(text, tokens[at]));
        std::string kw;
        std::vector<double> args;
        bool argsOk = true;
        const Token *firstExpr = nullptr;
        for (size_t i = at + 1; i < tokens.size(); ++i) {
            const Token &pt = tokens[i];
            if (pt.kind == TokenKind::Keyword && kw.empty())
                kw = Lower(TokenText(text, pt));
            else if (pt.kind == TokenKind::Expression) {
                if (!firstExpr)
                    firstExpr = &pt;
                double v = 0;
                if (EvaluateValue(TokenText(text, pt), params, v))
                    args.push_back(v);
                else
                    argsOk = false, args.push_back(0);
            }
        }
        auto condition = [&](bool &value) {
            double v = 0;
            if (!firstExpr || !EvaluateValue(TokenText(text, *firstExpr), params, v)) {
                Report(ProblemKind::NotEvaluated,
                       "the condition of o" + label + " " + kw +
                           " cannot be worked out here; the branch is not followed");
                return false;
            }
            value = v != 0;
            return true;
        };
        if (kw == "sub") {
            uint64_t m = src->Mark();
            int64_t subRow = row;
            subs[label] = {m, row};
            if (SkipTo(label, {"endsub"}).empty())
                Report(ProblemKind::Unbalanced, "o" + label + " sub has no endsub", subRow);
            return;
        }
        if (kw == "endsub" || kw == "return") {
            if (calls.empty() || calls.back().label != label) {
                if (kw == "endsub")
                    Report(ProblemKind::Unbalanced, "o" + label + " endsub without its sub");
                else
                    ended = endSeen = true; // a return at the top ends the program
                return;
            }
            Call c = calls.back();
            calls.pop_back();
            while (!flow.empty() && flow.back().kind != Flow::Sub)
                flow.pop_back();
            if (!flow.empty())
                flow.pop_back();
            Goto(c.mark, c.row);
            return;
        }
        if (kw == "call") {
            auto it = subs.find(label);
            uint64_t back = src->Mark();
            int64_t backRow = row;
            if (it == subs.end()) {
                uint64_t m;
                int64_t r;
                if (!SkipTo(label, {"sub"}, &m, &r).empty()) {
                    subs[label] = {src->Mark(), row};
                    it = subs.find(label);
                } else {
                    Goto(back, backRow);
                    Report(ProblemKind::NotEvaluated,
                           "o" + label + " is not a subprogram of this file; the call is skipped");
                    return;
                }
            }
            if (!argsOk)
                Report(ProblemKind::NotEvaluated,
                       "an argument of o" + label + " call cannot be worked out here");
            for (size_t i = 0; i < args.size(); ++i)
                params["#" + std::to_string(i + 1)] = args[i];
            if (calls.size() > 64) {
                Report(ProblemKind::Unbalanced, "subprogram calls nest deeper than 64");
                return;
            }
            calledSub = true;
            calls.push_back({back, backRow, 0, 0, 0, label, row});
            flow.push_back({Flow::Sub, label, 0, 0, 0, row});
            Goto(it->second.first, it->second.second);
            return;
        }
        if (kw == "if") {
            bool c = false;
            if (!condition(c)) {
                flow.push_back({Flow::If, label, 0, 0, 0, row, true});
                return;
            }
            flow.push_back({Flow::If, label, 0, 0, 0, row, c});
            if (!c)
                BranchOn(label);
            return;
        }
        if (kw == "elseif" || kw == "else") {
            if (flow.empty() || flow.back().kind != Flow::If || flow.back().label != label) {
                Report(ProblemKind::Unbalanced, "o" + label + " " + kw + " without its if");
                return;
            }
            // The branch before ran: go on after endif.
            if (SkipTo(label, {"endif"}).empty())
                Report(ProblemKind::Unbalanced, "o" + label + " if has no endif",
                       flow.back().openRow);
            flow.pop_back();
            return;
        }
        if (kw == "endif") {
            if (flow.empty() || flow.back().kind != Flow::If || flow.back().label != label)
                Report(ProblemKind::Unbalanced, "o" + label + " endif without its if");
            else
                flow.pop_back();
            return;
        }
        if (kw == "while") {
            // The end of a do loop, or a while loop's start.
            if (!flow.empty() && flow.back().kind == Flow::Do && flow.back().label == label) {
                bool c = false;
                Frame &fr = flow.back();
                if (condition(c) && c && JumpAllowed())
                    Goto(fr.mark, fr.row);
                else
                    flow.pop_back();
                return;
            }
            bool c = false;
            if (!condition(c) || !c) {
                if (SkipTo(label, {"endwhile"}).empty())
                    Report(ProblemKind::Unbalanced, "o" + label + " while has no endwhile");
                return;
            }
            // Back to this row at endwhile: the mark before it.
            flow.push_back({Flow::While, label, rowMark, row - 1, 0, row});
            return;
        }
        if (kw == "endwhile") {
            if (flow.empty() || flow.back().kind != Flow::While || flow.back().label != label) {
                Report(ProblemKind::Unbalanced, "o" + label + " endwhile without its while");
                return;
            }
            Frame fr = flow.back();
            flow.pop_back();
            if (JumpAllowed())
                Goto(fr.mark, fr.row);
            return;
        }
        if (kw == "do") {
            flow.push_back({Flow::Do, label, src->Mark(), row, 0, row});
            return;
        }
        if (kw == "repeat") {
            double n = 0;
            if (!firstExpr || !EvaluateValue(TokenText(text, *firstExpr), params, n)) {
                Report(ProblemKind::NotEvaluated,
                       "the count of o" + label +
                           " repeat cannot be worked out here; the loop runs once");
                n = 1;
            }
            if (n < 1) {
                if (SkipTo(label, {"endrepeat"}).empty())
                    Report(ProblemKind::Unbalanced, "o" + label + " repeat has no endrepeat");
                return;
            }
            flow.push_back({Flow::Repeat, label, src->Mark(), row, std::floor(n), row});
            return;
        }
        if (kw == "endrepeat") {
            if (flow.empty() || flow.back().kind != Flow::Repeat || flow.back().label != label) {
                Report(ProblemKind::Unbalanced, "o" + label + " endrepeat without its repeat");
                return;
            }
            Frame &fr = flow.back();
            if (--fr.repeats >= 1 && JumpAllowed())
                Goto(fr.mark, fr.row);
            else
                flow.pop_back();
            return;
        }
        Report(ProblemKind::NotEvaluated, "o" + label + " " + kw + " is not followed here");
    }
    uint64_t rowMark = 0;

    // After a false condition: on to the next elseif, else or endif of `label`.
    void BranchOn(const std::string &label) {
        for (;;) {
            uint64_t m;
            int64_t r;
            std::string k = SkipTo(label, {"elseif", "else", "endif"}, &m, &r);
            if (k.empty()) {
                Report(ProblemKind::Unbalanced, "o" + label + " if has no endif",
                       flow.back().openRow);
                flow.pop_back();
                return;
            }
            if (k == "endif") {
                flow.pop_back();
                return;
            }
            if (k == "else")
                return;
            // elseif: its condition, read again from the row.
            std::string_view text;
            Goto(m, r);
            src->NextRow(text);
            ++row;
            ReadNcRow(text, dialect, tokens);
            double v = 0;
            const Token *e = nullptr;
            for (const Token &pt : tokens)
                if (pt.kind == TokenKind::Expression) {
                    e = &pt;
                    break;
                }
            if (!e || !EvaluateValue(TokenText(text, *e), params, v)) {
                Report(ProblemKind::NotEvaluated,
                       "the condition of o" + label + " elseif cannot be worked out here");
                return;
            }
            if (v != 0)
                return;
        }
    }

    // --- Fanuc macro flow: GOTO, IF [..] GOTO / THEN, WHILE [..] DOm .. ENDm ----------------
    std::map<std::pair<uint64_t, long>, std::pair<uint64_t, int64_t>> jumpTargets;
    std::pair<uint64_t, int64_t> programStart{0, 0};
    int64_t jumps = 0;
    static constexpr int64_t kMaxJumps = 10000000;

    // The value of the token after `at` that is no blank (a number, an expression, a parameter).
    bool ValueAfter(std::string_view text, size_t &at, double &v) {
        while (++at < tokens.size()) {
            const Token &pt = tokens[at];
            if (pt.kind == TokenKind::Blank || pt.kind == TokenKind::Comment)
                continue;
            std::string_view t =
                pt.kind == TokenKind::Number ? TokenValue(text, pt) : TokenText(text, pt);
            return EvaluateValue(t, params, v);
        }
        return false;
    }

    // Reads on for the block numbered `number`, from `from` up to row `until` (0: the end).
    bool FindBlock(long number, std::pair<uint64_t, int64_t> from, int64_t until, uint64_t &mark,
                   int64_t &rowBefore) {
        Goto(from.first, from.second);
        std::string_view text;
        for (;;) {
            uint64_t m = src->Mark();
            int64_t r = row;
            if ((until && row >= until) || !src->NextRow(text))
                return false;
            ++row;
            NoteRow();
            ReadNcRow(text, dialect, tokens, ReadExtent::Head);
            for (const Token &pt : tokens)
                if (pt.kind == TokenKind::BlockNumber) {
                    std::string_view v = TokenValue(text, pt);
                    long n = 0;
                    std::from_chars(v.data(), v.data() + v.size(), n);
                    if (n == number) {
                        mark = m, rowBefore = r;
                        return true;
                    }
                }
        }
    }

    void Jump(long number) {
        if (!JumpAllowed())
            return;
        auto key = std::make_pair(programStart.first, number);
        auto it = openFiles.empty() ? jumpTargets.find(key) : jumpTargets.end();
        if (it != jumpTargets.end()) {
            Goto(it->second.first, it->second.second);
            return;
        }
        uint64_t back = src->Mark(), mark = 0;
        int64_t backRow = row, rowBefore = 0, at = row;
        if (FindBlock(number, {back, backRow}, 0, mark, rowBefore) ||
            FindBlock(number, programStart, at, mark, rowBefore)) {
            if (openFiles.empty())
                jumpTargets[key] = {mark, rowBefore};
            Goto(mark, rowBefore);
            return;
        }
        Goto(back, backRow);
        row = backRow;
        Report(ProblemKind::Unbalanced, "GOTO " + std::to_string(number) + " finds no block N" +
                                            std::to_string(number) + ": the jump is skipped");
    }

    // Every jump back (a loop's turn, a repeat, a GOTO) counts: a loop that never ends is left.
    bool JumpAllowed() {
        if (++jumps <= kMaxJumps)
            return true;
        Report(ProblemKind::NotEvaluated, "the program loops more than " +
                                              std::to_string(kMaxJumps) +
                                              " times: the loop is left here");
        return false;
    }

    void FanucFlow(std::string_view text, size_t at, const std::string &k) {
        if (k == "goto") {
            double n = 0;
            if (!ValueAfter(text, at, n)) {
                Report(ProblemKind::NotEvaluated,
                       "the target of GOTO cannot be worked out here; the rows run on");
                return;
            }
            Jump(std::lround(n));
            return;
        }
        if (k.rfind("end", 0) == 0) { // ENDm
            std::string label = k.substr(3);
            if (flow.empty() || flow.back().kind != Flow::While || flow.back().label != label) {
                Report(ProblemKind::Unbalanced, "END" + label + " without its WHILE .. DO" + label);
                return;
            }
            Frame fr = flow.back();
            flow.pop_back();
            if (JumpAllowed())
                Goto(fr.mark, fr.row);
            return;
        }
        double c = 0;
        size_t cond = at;
        if (!ValueAfter(text, cond, c)) {
            Report(ProblemKind::NotEvaluated, "the condition of " +
                                                  std::string(TokenText(text, tokens[at])) +
                                                  " cannot be worked out here; the rows run on");
            return;
        }
        if (k == "while") {
            std::string label;
            for (size_t i = cond + 1; i < tokens.size(); ++i)
                if (tokens[i].kind == TokenKind::Keyword)
                    label = Lower(TokenText(text, tokens[i])).substr(2); // DOm
            if (c != 0) {
                flow.push_back({Flow::While, label, rowMark, row - 1, 0, row});
                return;
            }
            // On after ENDm.
            int64_t open = row;
            std::string_view t;
            for (;;) {
                if (!src->NextRow(t)) {
                    Report(ProblemKind::Unbalanced, "WHILE .. DO" + label + " has no END" + label,
                           open);
                    return;
                }
                ++row;
                NoteRow();
                ReadNcRow(t, dialect, tokens);
                for (const Token &pt : tokens)
                    if (pt.kind == TokenKind::Keyword && Lower(TokenText(t, pt)) == "end" + label)
                        return;
            }
        }
        // IF [..] GOTO n, IF [..] THEN ..
        size_t next = cond;
        while (++next < tokens.size() && tokens[next].kind == TokenKind::Blank) {
        }
        if (next >= tokens.size())
            return;
        std::string then = Lower(TokenText(text, tokens[next]));
        if (c == 0)
            return;
        if (then == "goto") {
            double n = 0;
            if (!ValueAfter(text, next, n)) {
                Report(ProblemKind::NotEvaluated,
                       "the target of GOTO cannot be worked out here; the rows run on");
                return;
            }
            Jump(std::lround(n));
        } else if (then == "then") {
            for (size_t i = next + 1; i < tokens.size(); ++i)
                if (tokens[i].kind == TokenKind::Assignment)
                    Assign(text, tokens[i]);
        }
    }

    void ToolChange() {
        StopPlanner();
        f.NominalSeconds += profile.ToolChangeSeconds;
        planner.Seconds += profile.ToolChangeSeconds;
        if (pendingTool < 0)
            return;
        for (size_t i = 0; i < f.Tools.size(); ++i)
            if (f.Tools[i].Tool == pendingTool) {
                toolIndex = int(i);
                return;
            }
        f.Tools.push_back({pendingTool, row, 0, 0});
        toolIndex = int(f.Tools.size() - 1);
    }

    void SubprogramCall() {
        int number = w.Has('P') ? int(std::lround(w.Get('P'))) : -1;
        int repeats = w.Has('L') ? int(std::lround(w.Get('L'))) : 1;
        if (number < 0) {
            Report(ProblemKind::NotEvaluated, "M98 without P: the call is skipped");
            return;
        }
        if (dialect == Dialect::Fanuc && !w.Has('L') && number >= 10000) {
            repeats = number / 10000; // P30010: three times O0010
            number %= 10000;
        }
        if (repeats < 1)
            return;
        uint64_t back = src->Mark();
        int64_t backRow = row;
        auto it = programs.find(number);
        if (it == programs.end()) {
            // Read on for it, noting the programs passed.
            std::string_view text;
            for (;;) {
                if (!src->NextRow(text))
                    break;
                ++row;
                NoteRow();
                size_t k = text.find_first_not_of(" \t");
                if (k == text.npos || (text[k] != 'O' && text[k] != 'o' && text[k] != ':'))
                    continue;
                ReadNcRow(text, dialect, tokens, ReadExtent::Head);
                for (const Token &pt : tokens)
                    if (pt.kind == TokenKind::ProgramNumber ||
                        (pt.kind == TokenKind::OWord &&
                         OWordIsProgramNumber(text, size_t(&pt - tokens.data())))) {
                        int n = std::atoi(std::string(TokenValue(text, pt)).c_str());
                        programs[n] = {src->Mark(), row};
                    }
                if ((it = programs.find(number)) != programs.end())
                    break;
            }
            if (it == programs.end() && calls.size() <= 64) {
                Goto(back, backRow);
                if (std::unique_ptr<RowSource> file = src->OpenProgram(number)) {
                    if (openFiles.empty())
                        externalCallRow = row;
                    Call c{back, backRow, 0, 0, repeats, {}, row, programStart};
                    c.callerSource = src;
                    calls.push_back(c);
                    openFiles.push_back(std::move(file));
                    src = openFiles.back().get();
                    programStart = {0, 0};
                    row = 0;
                    return;
                }
            }
            if (it == programs.end()) {
                Goto(back, backRow);
                Report(ProblemKind::Unbalanced,
                       "M98 calls O" + std::to_string(number) +
                           ", which is not in this file: the call is skipped");
                return;
            }
        }
        if (calls.size() > 64) {
            Report(ProblemKind::Unbalanced, "subprogram calls nest deeper than 64");
            Goto(back, backRow);
            return;
        }
        calls.push_back(
            {back, backRow, it->second.first, it->second.second, repeats, {}, row, programStart});
        programStart = it->second;
        Goto(it->second.first, it->second.second);
    }

    void SubprogramReturn() {
        if (calls.empty() || !calls.back().label.empty()) {
            ended = returnSeen = true; // M99 at the top: the end of a subprogram file
            return;
        }
        Call &c = calls.back();
        if (--c.repeats >= 1 && JumpAllowed()) {
            Goto(c.startMark, c.startRow);
            return;
        }
        uint64_t m = c.mark;
        int64_t r = c.row;
        programStart = c.callerStart;
        if (c.callerSource) {
            src = c.callerSource;
            openFiles.pop_back();
        }
        calls.pop_back();
        Goto(m, r);
    }

    void Heidenhain(std::string_view text) {
        std::string_view first;
        bool rapid = false, clockwise = false, hasDr = false, toolCall = false;
        int toolNumber = -1;
        double target[kAxisCount];
        std::copy(pos, pos + kAxisCount, target);
        bool has[kAxisCount] = {};
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token &pt = tokens[i];
            std::string_view t = TokenText(text, pt);
            if (pt.kind == TokenKind::Keyword) {
                if (first.empty())
                    first = t;
                if (t == "FMAX")
                    rapid = true;
                else if (t == "DR-")
                    clockwise = hasDr = true;
                else if (t == "DR+")
                    hasDr = true;
                else if (t == "CALL" && first == "TOOL")
                    toolCall = true;
                else if (t == "MM")
                    inch = false, unitsSet = true;
                else if (t == "INCH")
                    inch = true, unitsSet = true;
                else if (t == "END")
                    ended = endSeen = true;
            } else if (pt.kind == TokenKind::Number && toolCall && toolNumber < 0) {
                toolNumber = std::atoi(std::string(TokenValue(text, pt)).c_str());
            } else if (pt.kind == TokenKind::Word) {
                double v = 0;
                if (!WordValue(text, pt, v))
                    return;
                int a = AxisIndex(pt.letter);
                if (a >= 0) {
                    double mm = a < 3 ? v * Unit() : v;
                    target[a] = (pt.flags & kTokenIncremental) ? target[a] + mm : mm + Offset(a);
                    has[a] = true;
                } else if (pt.letter == 'F') {
                    feed = v * Unit();
                } else if (pt.letter == 'S') {
                    spindle = v;
                } else if (pt.letter == 'M') {
                    int m = int(std::lround(v));
                    if (m == 2 || m == 30)
                        ended = endSeen = true;
                    if (m == 6)
                        ToolChange();
                }
            }
        }
        if (toolCall && toolNumber >= 0) {
            pendingTool = toolNumber;
            ToolChange();
        }
        if (first == "CC") {
            for (int a = 0; a < 2; ++a)
                if (has[a])
                    ccCentre[a] = target[a];
            return;
        }
        if (first == "L") {
            Linear(target, rapid);
        } else if (first == "C" && hasDr) {
            w.Clear();
            w.has['I' - 'A'] = w.has['J' - 'A'] = true;
            w.value['I' - 'A'] = (ccCentre[0] - pos[0]) / Unit();
            w.value['J' - 'A'] = (ccCentre[1] - pos[1]) / Unit();
            int savePlane = plane;
            bool saveInc = arcIncremental;
            plane = 170;
            arcIncremental = true;
            Arc(target, clockwise);
            plane = savePlane;
            arcIncremental = saveInc;
        }
    }
    double ccCentre[2] = {0, 0};

    void Block(std::string_view text) {
        ReadNcRow(text, dialect, tokens);
        for (const Token &t : tokens)
            if (t.nonAscii()) {
                ReportWith(ProblemKind::NonAscii, [&] {
                    return "a character past ASCII outside a comment, at column " +
                           std::to_string(t.offset + 1);
                });
                break;
            }
        travelReported = feedReported = false;
        if (dialect == Dialect::Heidenhain) {
            Heidenhain(text);
            return;
        }
        w.Clear();
        bool hasWord = false;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token &pt = tokens[i];
            switch (pt.kind) {
            case TokenKind::OWord:
                if (dialect == Dialect::LinuxCnc && !OWordIsProgramNumber(text, i)) {
                    OWordRow(text, i);
                    return;
                }
                if (dialect ==
                    Dialect::LinuxCnc) { // "O1 (..)": a program number, as Mach3 writes it
                    int n = std::atoi(std::string(TokenValue(text, pt)).c_str());
                    programs[n] = {src->Mark(), row};
                }
                break;
            case TokenKind::ProgramNumber:
                if (TokenText(text, pt).substr(0, 1) == "%") {
                    if (percentOpen)
                        ended = endSeen = true;
                    percentOpen = true;
                } else {
                    int n = std::atoi(std::string(TokenValue(text, pt)).c_str());
                    if (openFiles.empty()) {
                        programs[n] = {src->Mark(), row};
                        programStart = programs[n];
                    }
                }
                break;
            case TokenKind::Assignment: {
                std::string_view t = TokenText(text, pt);
                if (dialect == Dialect::Siemens && IsRadiusAssignment(t)) {
                    double v = 0;
                    if (!EvaluateValue(TokenValue(text, pt), params, v)) {
                        Report(ProblemKind::NotEvaluated,
                               "the value of " + std::string(t) +
                                   " cannot be worked out here; the block is skipped");
                        return;
                    }
                    w.value['R' - 'A'] = v; // CR=: the radius of an arc
                    w.has['R' - 'A'] = true;
                    hasWord = true;
                    break;
                }
                Assign(text, pt);
                break;
            }
            case TokenKind::Name:
                if (TokenText(text, pt) == "RTS") // the end of a subprogram (Okuma)
                    ended = returnSeen = true;
                break;
            case TokenKind::Keyword: {
                std::string k = Lower(TokenText(text, pt));
                if (dialect == Dialect::Fanuc && (k == "if" || k == "goto" || k == "while" ||
                                                  (k.size() == 4 && k.rfind("end", 0) == 0))) {
                    FanucFlow(text, i, k);
                    return;
                }
                if (k == "if" || k == "while" || k == "goto" || k.rfind("do", 0) == 0 ||
                    (k.rfind("end", 0) == 0 && k != "end") || k == "gotof" || k == "gotob" ||
                    k == "gotoc" || k == "repeat" || k == "until" || k == "for" || k == "loop" ||
                    k == "else" || k == "endif") {
                    Report(ProblemKind::NotEvaluated,
                           "\"" + std::string(TokenText(text, pt)) +
                               "\" is not followed here: the rows run in order");
                    return;
                }
                break;
            }
            case TokenKind::Word: {
                char L = pt.letter;
                if (L < 'A' || L > 'Z')
                    break;
                double v = 0;
                if (!WordValue(text, pt, v))
                    return;
                hasWord = true;
                if (L == 'G' || L == 'M') {
                    int which = L == 'G' ? 0 : 1;
                    if (w.codeCount[which] < 8)
                        w.codes[which][w.codeCount[which]++] = CodeOf(v);
                } else {
                    w.value[L - 'A'] = v;
                    w.has[L - 'A'] = true;
                }
                break;
            }
            default:
                break;
            }
        }
        if (hasWord)
            Execute();
    }

    void CheckCodes() {
        for (int which = 0; which < 2; ++which) {
            char letter = which == 0 ? 'G' : 'M';
            for (int i = 0; i < w.codeCount[which]; ++i) {
                int c = w.codes[which][i];
                // Machine makers add M codes freely; LinuxCNC leaves M100-M199 to the user.
                bool known = which == 0
                                 ? KnownG(dialect, c)
                                 : c % 10 == 0 && c >= 0 &&
                                       c < (dialect == Dialect::LinuxCnc || dialect == Dialect::Grbl
                                                ? 2000
                                                : 10000);
                if (!known)
                    ReportWith(ProblemKind::UnknownCode, [&] {
                        return std::string(CodeText(letter, c) + " is not a code of " +
                                           std::string(DialectName(dialect)) +
                                           ": check the code or the dialect");
                    });
                int g = which == 0 ? GroupOfG(c) : GroupOfM(c);
                if (g == 0)
                    continue;
                for (int k = 0; k < i; ++k) {
                    int o = w.codes[which][k];
                    if ((which == 0 ? GroupOfG(o) : GroupOfM(o)) == g && o != c) {
                        ReportWith(ProblemKind::ModalGroup, [&] {
                            return std::string(CodeText(letter, o) + " and " + CodeText(letter, c) +
                                               " are of one modal group in one block: keep one");
                        });
                        break;
                    }
                }
            }
        }
    }

    void Execute() {
        CheckCodes();
        auto G = [&](int c) { return w.HasCode(0, c); };
        auto M = [&](int c) { return w.HasCode(1, c); };
        // Units, plane, distance modes first: they rule the words of the block.
        if (G(200))
            inch = true, unitsSet = true;
        if (G(210))
            inch = false, unitsSet = true;
        double u = Unit();
        if (w.Has('F'))
            feed = feedMode == 930 ? w.Get('F') : w.Get('F') * u;
        for (int c : {170, 180, 190})
            if (G(c))
                plane = c, planeSet = true;
        // A lathe told by the program: LinuxCNC's diameter codes, or a fanuc constant cutting
        // speed, which turning controls alone have.
        if (dialect == Dialect::LinuxCnc) {
            if (G(70))
                SetDiameter(true);
            if (G(80))
                SetDiameter(false);
        } else if (G(960) && !lathe && profile.Lathe < 0) {
            lathe = true;
            SetDiameter(true);
            if (!planeSet)
                plane = 180;
        }
        if (w.Has('S')) {
            double s = std::fabs(w.Get('S'));
            if (lathe && dialect != Dialect::LinuxCnc && G(500))
                spindleLimit = s;
            else if (lathe && dialect != Dialect::LinuxCnc &&
                     (G(960) || (cuttingSpeed > 0 && !G(970))))
                cuttingSpeed = s * (inch ? 304.8 : 1000);
            else
                spindle = s;
        }
        if (lathe && G(970))
            cuttingSpeed = 0;
        if (w.Has('T'))
            pendingTool = int(std::lround(w.Get('T')));
        if (lathe && dialect != Dialect::LinuxCnc && w.Has('T') && !M(60)) {
            // A turret indexes on its T word: T0101 is tool 1 with offset 1.
            if (pendingTool >= 100)
                pendingTool /= 100;
            if (pendingTool > 0 &&
                (toolIndex < 0 || f.Tools[size_t(toolIndex)].Tool != pendingTool))
                ToolChange();
        }
        if (G(900))
            incremental = false;
        if (G(910))
            incremental = true;
        if (G(901))
            arcIncremental = false;
        if (G(911))
            arcIncremental = true;
        if (G(610) || G(611))
            exactStop = true;
        if (G(640)) {
            exactStop = false;
            bool tolerance = dialect == Dialect::LinuxCnc && w.Has('P') && w.Get('P') > 0;
            deviation = tolerance ? w.Get('P') * u : profile.JunctionDeviation;
        }
        for (int c : {930, 940, 950})
            if (G(c)) {
                feedMode = c;
                if (w.Has('F'))
                    feed = c == 930 ? w.Get('F') : w.Get('F') * u;
            }
        for (int g = 0; g < 6; ++g)
            if (G(540 + 10 * g))
                workOffset = g;
        if (lathe && dialect != Dialect::LinuxCnc) {
            if (G(980))
                feedMode = 940;
            if (G(990))
                feedMode = 950;
            if (w.Has('F') && (G(980) || G(990)))
                feed = w.Get('F') * u;
        } else {
            if (G(980))
                retractInitial = true;
            if (G(990))
                retractInitial = false;
        }
        if (M(60))
            ToolChange();
        // The axis words: targets in machine coordinates.
        double target[kAxisCount];
        bool has[kAxisCount] = {};
        bool anyAxis = false;
        bool machine = G(530);
        for (int a = 0; a < kAxisCount; ++a) {
            target[a] = pos[a];
            char L = kAxisLetters[a];
            if (!w.Has(L))
                continue;
            has[a] = anyAxis = true;
            double v = w.Get(L) * WordScale(a);
            if (machine)
                target[a] = v;
            else if (incremental)
                target[a] = pos[a] + v;
            else
                target[a] = v + Offset(a);
        }
        // Non-modal codes that use the axis words.
        if (G(40)) {
            double seconds = 0;
            if (dialect == Dialect::Fanuc)
                seconds = w.Has('X')   ? w.Get('X')
                          : w.Has('U') ? w.Get('U')
                          : w.Has('P') ? w.Get('P') / 1000
                                       : 0;
            else
                seconds = w.Has('P') ? w.Get('P') : 0;
            Dwell(seconds);
            return;
        }
        if (G(100)) {
            int p = w.Has('P') ? int(std::lround(w.Get('P'))) : 0;
            if (w.Has('L') && std::lround(w.Get('L')) == 2 && p >= 1 && p <= 6)
                for (int a = 0; a < kAxisCount; ++a)
                    if (has[a])
                        offsets[p - 1][a] = w.Get(kAxisLetters[a]) * WordScale(a);
            return;
        }
        if (G(920)) {
            for (int a = 0; a < kAxisCount; ++a)
                if (has[a])
                    g92[a] =
                        pos[a] - offsets[workOffset][a] - w.Get(kAxisLetters[a]) * WordScale(a);
            return;
        }
        if (G(921) || G(922)) {
            std::fill(std::begin(g92), std::end(g92), 0.0);
            return;
        }
        if (G(280) || G(300)) {
            const double *home = G(280) ? profile.Home : profile.Home2;
            double via[kAxisCount], end[kAxisCount];
            std::copy(pos, pos + kAxisCount, via);
            std::copy(pos, pos + kAxisCount, end);
            for (int a = 0; a < kAxisCount; ++a) {
                if (anyAxis && !has[a])
                    continue;
                if (has[a])
                    via[a] = target[a];
                if (a < 3 || has[a])
                    end[a] = home[a];
            }
            Linear(via, true);
            Linear(end, true);
            return;
        }
        // Motion.
        bool newCycle = false;
        for (int c : {0, 10, 20, 30}) // a motion code ends a canned cycle
            if (G(c))
                motion = c, cycleCode = 0;
        if (G(800))
            cycleCode = 0;
        for (int c : {730, 740, 760, 810, 820, 830, 840, 850, 860, 870, 880, 890})
            if (G(c)) {
                if (cycleCode == 0) {
                    int p, q, n;
                    PlaneAxes(p, q, n);
                    initialZ = pos[n];
                    cycleRSet = cycleZSet = false;
                }
                cycleCode = c;
                newCycle = true;
            }
        bool cycle = cycleCode != 0;
        if (M(980)) {
            SubprogramCall();
            return;
        }
        if (M(990)) {
            SubprogramReturn();
            return;
        }
        if (cycle) {
            if (anyAxis || (newCycle && w.Has('R'))) {
                if (feedMode != 930)
                    FeedRate(1);
                CannedCycle(target, has);
            }
        } else if (anyAxis) {
            if (machine || motion == 0) {
                machineMove = machine;
                Linear(target, motion == 0 || (machine && motion != 10));
                machineMove = false;
            } else if (motion == 10)
                Linear(target, false);
            else if (motion == 20 || motion == 30)
                Arc(target, motion == 20);
        } else if ((motion == 20 || motion == 30) && (w.Has('I') || w.Has('J') || w.Has('K')) &&
                   !anyAxis) {
            Arc(target, motion == 20); // a full circle back to its start
        }
        if (M(20) || M(300))
            ended = endSeen = true;
        if (M(170) && dialect == Dialect::Siemens && calls.empty())
            ended = returnSeen = true;
    }

    Status Run() {
        std::string_view text;
        f.Dialect = dialect;
        for (int64_t read = 0;; ++read) {
            if (stepRows > 0 && read >= stepRows) { // a slice's rows are read: pause
                Finish(false);
                return Status::Ok();
            }
            rowMark = src->Mark();
            if (!src->NextRow(text)) {
                if (!openFiles.empty() && src->Failure().ok()) { // its end is its return
                    calls.back().repeats = 1;
                    SubprogramReturn();
                    continue;
                }
                break;
            }
            ++row;
            NoteRow();
            if (yield && f.Rows - lastYield >= kYieldRows) {
                lastYield = f.Rows;
                Finish(false);
                if (yield(f)) {
                    f.Stopped = true;
                    break;
                }
            }
            if (ended && calls.empty())
                continue; // after the end: the rows are counted only
            Block(text);
        }
        Status st = src->Failure();
        StopPlanner();
        if (!f.Stopped && st.ok()) {
            // A file of subprograms alone (never called from a main program) needs no end.
            bool library = (!subs.empty() && !calledSub) || (returnSeen && calls.empty());
            if (!endSeen && !library && dialect != Dialect::Heidenhain)
                Report(ProblemKind::NoEnd, "the program has no end (M2 or M30): add one", 0);
            if (dialect == Dialect::Heidenhain && !endSeen)
                Report(ProblemKind::NoEnd, "the program has no END PGM: add one", 0);
            for (const Frame &fr : flow)
                if (fr.kind != Flow::Sub)
                    Report(ProblemKind::Unbalanced,
                           dialect == Dialect::Fanuc
                               ? "WHILE .. DO" + fr.label + " has no END" + fr.label
                               : "o" + fr.label + " is not closed",
                           fr.openRow);
        }
        Finish(true);
        finished = true;
        return st;
    }
    int64_t stepRows = 0; // rows to read before Run returns to be called again; 0: all
    bool finished = false;

    // Figures in the program's units.
    void Finish(bool last) {
        f.Inch = inch;
        f.AccelSeconds = planner.Seconds;
        (void)last;
    }
};

} // namespace

namespace {

// A G96 word outside the row's comments.
bool SetsCuttingSpeed(std::string_view row) {
    bool comment = false;
    for (size_t i = 0; i < row.size(); ++i) {
        char c = row[i];
        if (comment) {
            comment = c != ')';
            continue;
        }
        if (c == '(')
            comment = true;
        else if (c == ';')
            return false;
        else if ((c == 'G' || c == 'g') && i + 3 <= row.size() && row[i + 1] == '9' &&
                 row[i + 2] == '6' && (i + 3 == row.size() || !std::isdigit(uint8_t(row[i + 3]))))
            return true;
    }
    return false;
}

// The profile as the program tells it: a lathe found in its first rows.
MachineProfile ProgramProfile(RowSource &source, Dialect dialect, const MachineProfile &profile) {
    MachineProfile told = profile;
    if (told.Lathe < 0 && dialect == Dialect::Fanuc) {
        // A turning program sets its cutting speed near the top, before its first cut: read
        // ahead so that its first tool and feed mode are a lathe's too.
        uint64_t start = source.Mark();
        std::string_view row;
        for (int n = 0; n < kDialectDetectRows && source.NextRow(row); ++n)
            if (SetsCuttingSpeed(row)) {
                told.Lathe = 1;
                break;
            }
        source.Seek(start);
    }
    return told;
}

} // namespace

Status RunMotion(RowSource &source, Dialect dialect, const MachineProfile &profile,
                 MotionFigures &figures, MotionYield yield, MotionMoveSink moves) {
    figures = MotionFigures();
    MachineProfile told = ProgramProfile(source, dialect, profile);
    Interpreter in(source, dialect, told, figures, std::move(yield), std::move(moves));
    return in.Run();
}

struct MotionRun::State {
    std::unique_ptr<RowSource> Source;
    MachineProfile Profile;
    MotionFigures Figures;
    Status Result;
    std::unique_ptr<Interpreter> In;
};

MotionRun::MotionRun(std::unique_ptr<RowSource> source, Dialect dialect,
                     const MachineProfile &profile)
    : s_(std::make_unique<State>()) {
    s_->Source = std::move(source);
    s_->Profile = ProgramProfile(*s_->Source, dialect, profile);
    s_->In = std::make_unique<Interpreter>(*s_->Source, dialect, s_->Profile, s_->Figures,
                                           MotionYield{}, MotionMoveSink{});
}

MotionRun::~MotionRun() = default;

bool MotionRun::Step(int64_t rows) {
    if (s_->In->finished)
        return true;
    s_->In->stepRows = std::max<int64_t>(rows, 1);
    s_->Result = s_->In->Run();
    return s_->In->finished;
}

bool MotionRun::Done() const { return s_->In->finished; }
const MotionFigures &MotionRun::Figures() const { return s_->Figures; }
const Status &MotionRun::Result() const { return s_->Result; }

} // namespace vantor
