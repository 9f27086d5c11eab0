// The backplot pane: its plot of the open file, filled by the interpreter's thread in slices
// handed over on a timer; its picture (the path, the marks, the legend and the view buttons)
// drawn in software on the side pane; its mouse and keys.
#include "backplot/ui/backplot_pane.h"

#include "backplot/plot_feed.h"
#include "ncreader/nc_reader.h"
#include "store/line_store.h"
#include "view/view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace vantor {
namespace {

constexpr int kFeedMs = 8;           // one slice of the exchange: messages go on within a frame
constexpr int kReadingPaintMs = 150; // while reading, the picture is redrawn about this often
constexpr int kPickPixels = 5;
constexpr int kDragPixels = 3;
constexpr int kButtonHeight = 22, kButtonWidth = 50;

constexpr Color Rgb(int r, int g, int b) { return Color(r) | Color(g) << 8 | Color(b) << 16; }

constexpr Color kToolColors[] = {Rgb(31, 100, 180), Rgb(30, 140, 40),  Rgb(140, 80, 190),
                                 Rgb(150, 90, 40),  Rgb(20, 150, 170), Rgb(160, 150, 20),
                                 Rgb(200, 80, 160), Rgb(70, 70, 70)};
constexpr Color kMixed = Rgb(90, 90, 90);
constexpr Color kRapidToCome = Rgb(175, 175, 175), kRapidDone = Rgb(105, 105, 105);
constexpr Color kCurrent = Rgb(225, 0, 0), kMarked = Rgb(255, 140, 0);
constexpr Color kBox = Rgb(200, 200, 200), kLabel = Rgb(40, 40, 40);
constexpr Color kButton = Rgb(230, 230, 230), kButtonOn = Rgb(180, 200, 230);

Color ToolColor(int tool) {
    if (tool < 0)
        return kMixed;
    return kToolColors[size_t(tool) % (sizeof kToolColors / sizeof kToolColors[0])];
}

// Half way to white: the path still to come.
Color Pale(Color c) {
    auto mix = [](Color v) { return (v + 255) / 2; };
    return mix(c & 0xFF) | mix((c >> 8) & 0xFF) << 8 | mix((c >> 16) & 0xFF) << 16;
}

struct PaneState {
    BackplotPaneSettings Settings;
    std::string WorkDir, ProfilePath, SettingsPath;
    MachineProfile Profile;
    Backplot Plot;
    PlotFeed Feed;
    bool Opened = false;
    PlotCamera Camera;
    bool Follow = true; // the camera fits the extents until the user pans or zooms
    std::unique_ptr<DrawingSurface> Surface;
    PlotCounts Counts;
    std::vector<int> Tools; // seen so far, in order of their number
    int64_t ToolsScanned = 0;
    // What the picture was last drawn for, and the edits not yet plotted.
    RowIndex SeenCaret = -1, SeenBlockFirst = -1, SeenBlockLast = -1;
    RowIndex PendingRow = -1;
    size_t PendingHash = 0;
    RowIndex DirtyFrom = INT32_MAX;
    bool FileWasOpen = false;
    std::string FileWas;
    Dialect DialectWas = kDefaultDialect; // the view's, which the plot read the rows in
    int64_t LastPaintMs = 0;
    // The mouse.
    bool Panning = false, Rotating = false, Dragged = false;
    int DownX = 0, DownY = 0, LastX = 0, LastY = 0;
};

std::unique_ptr<PaneState> State = std::make_unique<PaneState>();
PaneState &Ps() { return *State; }

int64_t NowMs() {
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int X(LPARAM l) { return static_cast<short>(LowWord(static_cast<std::uintptr_t>(l))); }
int Y(LPARAM l) { return static_cast<short>(HighWord(static_cast<std::uintptr_t>(l))); }

const char *ViewName(PlotView v) {
    switch (v) {
    case PlotView::Top:
        return "Top (XY)";
    case PlotView::Front:
        return "Front (XZ)";
    case PlotView::Side:
        return "Side (YZ)";
    case PlotView::Iso:
        return "Isometric";
    case PlotView::Orbit:
        return "Turned";
    }
    return "";
}

void SaveSettings() {
    if (Ps().SettingsPath.empty())
        return;
    std::string temporary = Ps().SettingsPath + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        static const char *kViews[] = {"top", "front", "side", "iso", "iso"};
        out << "shown " << (Ps().Settings.Shown ? 1 : 0) << "\nwidth " << Ps().Settings.Width
            << "\nview " << kViews[int(Ps().Settings.View)] << "\n";
        if (!out)
            return;
    }
    std::rename(temporary.c_str(), Ps().SettingsPath.c_str());
}

void ReadSettings() {
    std::ifstream in(Ps().SettingsPath);
    std::string key, value;
    while (in >> key >> value) {
        if (key == "shown")
            Ps().Settings.Shown = value == "1";
        else if (key == "width")
            Ps().Settings.Width = std::clamp(std::atoi(value.c_str()), 80, 4000);
        else if (key == "view")
            PlotViewNamed(value, Ps().Settings.View);
    }
}

void ReadRows(int64_t first, int64_t count, std::string &text, std::vector<uint32_t> &ends) {
    for (int64_t r = first; r < first + count; ++r) {
        RowIndex row = RowIndex(r);
        if (row == Store.PendingRow)
            text.append(PendingText());
        else
            text.append(ReadRowText(row).Text);
        ends.push_back(uint32_t(text.size()));
    }
}

size_t PendingHash() {
    return Store.PendingRow >= 0 ? std::hash<std::string_view>()(PendingText()) : 0;
}

void Invalidate() { Plat().InvalidateSidePane(); }

void NoteTools() {
    const int64_t n = Ps().Plot.MoveCount();
    if (Ps().ToolsScanned > n)
        Ps().ToolsScanned = 0, Ps().Tools.clear();
    // Only the moves added since the last look; the open tile is in memory.
    Move m;
    for (int64_t i = Ps().ToolsScanned; i < n; ++i) {
        if (!Ps().Plot.ReadMove(i, m))
            break;
        if (m.Tool >= 0 && !std::binary_search(Ps().Tools.begin(), Ps().Tools.end(), m.Tool) &&
            Ps().Tools.size() < 64)
            Ps().Tools.insert(std::upper_bound(Ps().Tools.begin(), Ps().Tools.end(), m.Tool),
                              m.Tool);
    }
    Ps().ToolsScanned = n;
}

// Plots the rows from `from` (from 0) on again; the moves of the rows before it stay.
void StartPlot(RowIndex from) {
    Ps().Feed.Stop();
    Plat().KillTimer(kBackplotFeedTimer);
    ForgetChangedRows();
    Ps().PendingRow = Store.PendingRow;
    Ps().PendingHash = PendingHash();
    Ps().FileWasOpen = Store.FileOpen != 0;
    Ps().FileWas = Store.CurrentFile;
    Ps().DialectWas = View.Dialect;
    int64_t keep = 0;
    if (Ps().Opened && from > 0) {
        keep = Ps().Plot.FirstMoveFrom(int64_t(from) + 1);
        Ps().Plot.Truncate(keep);
        Ps().ToolsScanned = std::min(Ps().ToolsScanned, keep);
    } else {
        std::string tag = "backplot-" + std::to_string(::getpid());
        // Only into the editor's own work directory: never a shared folder.
        Ps().Opened = !Ps().WorkDir.empty() && Ps().Plot.Open(Ps().WorkDir, tag).ok();
        Ps().Tools.clear();
        Ps().ToolsScanned = 0;
        Ps().Follow = true;
    }
    if (!Store.FileOpen || !Ps().Opened) {
        Invalidate();
        return;
    }
    RowIndex rows = TextRowsEnd();
    Ps().Feed.Start(Ps().Plot, ReadRows, rows, View.Dialect, Ps().Profile, keep);
    Plat().SetTimer(kBackplotFeedTimer, 1);
    Ps().LastPaintMs = 0;
}

void FeedTick() {
    bool more = Ps().Feed.Pump(kFeedMs);
    if (!more)
        Plat().KillTimer(kBackplotFeedTimer);
    // The first picture as soon as there is one; then about once every kReadingPaintMs.
    int64_t now = NowMs();
    if (!more || Ps().LastPaintMs == 0 || now - Ps().LastPaintMs >= kReadingPaintMs) {
        Ps().LastPaintMs = now;
        Invalidate();
    }
}

// The caret to a row of the file, shown where it is on screen or a third down the view.
void MoveCaretToRow(RowIndex row) {
    if (!Store.FileOpen || row < 0 || row >= TextRowsEnd())
        return;
    WritePendingRow(true);
    RowIndex top = View.CurrentRow - View.CaretScreenRow;
    int screenRow = row >= top && row <= top + View.LastScreenRow
                        ? int(row - top)
                        : int(std::min<RowIndex>(row, View.LastScreenRow / 3));
    MoveCaretTo(row, screenRow);
    MoveCaretToColumn(0);
    SendToMain(WM_PAINT);
    Invalidate();
}

PlotRequest Request() {
    PlotRequest r;
    if (Store.FileOpen)
        r.CaretRow = int64_t(View.CurrentRow) + 1;
    MarkedBlock b = CurrentBlock();
    if (b.Kind != BlockKind::None)
        r.MarkFirstRow = int64_t(b.FirstRow) + 1, r.MarkLastRow = int64_t(b.LastRow) + 1;
    return r;
}

// The path's pens: per tool, the path done in full colour and the rest pale.
class PaneSurface : public PlotSurface {
  public:
    explicit PaneSurface(DrawingSurface &s) : s_(s) {}
    void SetTool(int tool) override {
        tool_ = tool;
        pen_ = PlotPen(255);
    }
    void Line(double x0, double y0, double x1, double y1, PlotPen pen) override {
        if (pen != pen_) {
            pen_ = pen;
            switch (pen) {
            case PlotPen::Feed:
                s_.SetPen(Pale(ToolColor(tool_)), 1, false);
                break;
            case PlotPen::DoneFeed:
                s_.SetPen(ToolColor(tool_), 2, false);
                break;
            case PlotPen::Rapid:
                s_.SetPen(kRapidToCome, 1, true);
                break;
            case PlotPen::DoneRapid:
                s_.SetPen(kRapidDone, 1, true);
                break;
            case PlotPen::Current:
                s_.SetPen(kCurrent, 3, false);
                break;
            case PlotPen::Marked:
                s_.SetPen(kMarked, 2.5, false);
                break;
            }
        }
        s_.Line(x0, y0, x1, y1);
    }

  private:
    DrawingSurface &s_;
    int tool_ = 0;
    PlotPen pen_ = PlotPen(255);
};

void WorldLine(DrawingSurface &s, const PlotCamera &c, const double *a, const double *b) {
    double x0, y0, x1, y1;
    ToScreen(c, a, x0, y0);
    ToScreen(c, b, x1, y1);
    s.Line(x0, y0, x1, y1);
}

void DrawExtentsBox(DrawingSurface &s, const PlotCamera &c, const PlotBox &e) {
    if (e.Empty())
        return;
    s.SetPen(kBox, 1, true);
    for (int k = 0; k < 8; ++k)
        for (int axis = 0; axis < 3; ++axis) {
            if (k >> axis & 1)
                continue;
            int j = k | 1 << axis;
            double a[3], b[3];
            for (int i = 0; i < 3; ++i) {
                a[i] = (k >> i & 1) ? e.Max[i] : e.Min[i];
                b[i] = (j >> i & 1) ? e.Max[i] : e.Min[i];
            }
            WorldLine(s, c, a, b);
        }
}

// Program zero: the three axes from it, labelled; machine home: a square, labelled.
void DrawMarks(DrawingSurface &s, const PlotCamera &c) {
    const double zero[3] = {0, 0, 0};
    double zx, zy;
    ToScreen(c, zero, zx, zy);
    static const char *kAxes[] = {"X", "Y", "Z"};
    static const Color kAxisColors[] = {Rgb(200, 40, 40), Rgb(40, 150, 40), Rgb(40, 70, 200)};
    for (int a = 0; a < 3; ++a) {
        double tip[3] = {0, 0, 0};
        tip[a] = 1;
        double tx, ty;
        ToScreen(c, tip, tx, ty);
        double dx = tx - zx, dy = ty - zy, len = std::hypot(dx, dy);
        if (len < 1e-9)
            continue; // the axis looks at the viewer
        dx = dx / len * 24, dy = dy / len * 24;
        s.SetPen(kAxisColors[a], 1.25, false);
        s.Line(zx, zy, zx + dx, zy + dy);
        s.Text(zx + dx * 1.2 - 3, zy + dy * 1.2 - 7, kAxes[a], kAxisColors[a]);
    }
    double home[3];
    for (int a = 0; a < 3; ++a)
        home[a] = Ps().Profile.Home[a] - Ps().Profile.WorkOffset[0][a];
    double hx, hy;
    ToScreen(c, home, hx, hy);
    // One label where the two marks meet on the screen.
    bool together = std::hypot(hx - zx, hy - zy) < 30;
    // Below and to the left of zero, where no axis of any view points.
    s.Text(zx - (together ? 78 : 36), zy + 6, together ? "Zero, Home" : "Zero", kLabel);
    s.SetPen(kLabel, 1.25, false);
    s.Line(hx - 5, hy - 5, hx + 5, hy - 5);
    s.Line(hx + 5, hy - 5, hx + 5, hy + 5);
    s.Line(hx + 5, hy + 5, hx - 5, hy + 5);
    s.Line(hx - 5, hy + 5, hx - 5, hy - 5);
    if (!together)
        s.Text(hx + 8, hy - 6, "Home", kLabel);
}

// Where the tool is at the caret's row: the end of its move, or of the last move before it; a
// ring in the caret's colour, seen however short the move.
void DrawToolAt(DrawingSurface &s, const PlotCamera &c) {
    int64_t row = int64_t(View.CurrentRow) + 1;
    int64_t i = Ps().Plot.MoveOfRow(row);
    if (i < 0)
        i = Ps().Plot.FirstMoveFrom(row) - 1;
    Move m;
    if (!Ps().Plot.ReadMove(i, m))
        return;
    if (m.Row == row) {
        // The caret's row may make several moves: the last of them.
        Move n;
        while (Ps().Plot.ReadMove(i + 1, n) && n.Row == row)
            m = n, ++i;
    }
    double x, y;
    ToScreen(c, m.To, x, y);
    s.SetPen(kCurrent, 1.75, false);
    const int kSides = 12;
    for (int k = 0; k < kSides; ++k) {
        double a0 = 2 * M_PI * k / kSides, a1 = 2 * M_PI * (k + 1) / kSides;
        s.Line(x + 6 * std::cos(a0), y + 6 * std::sin(a0), x + 6 * std::cos(a1),
               y + 6 * std::sin(a1));
    }
}

constexpr PlotView kButtonViews[] = {PlotView::Top, PlotView::Front, PlotView::Side, PlotView::Iso};
const char *kButtonTexts[] = {"Top", "Front", "Side", "Iso", "Fit"};

void DrawButtons(DrawingSurface &s) {
    for (int i = 0; i < 5; ++i) {
        bool on = i < 4 && Ps().Camera.View == kButtonViews[i];
        double x = 4 + i * (kButtonWidth + 4);
        s.FillRect(x, 4, kButtonWidth, kButtonHeight, on ? kButtonOn : kButton);
        s.SetPen(Rgb(150, 150, 150), 1, false);
        s.Line(x, 4, x + kButtonWidth, 4);
        s.Line(x + kButtonWidth, 4, x + kButtonWidth, 4 + kButtonHeight);
        s.Line(x + kButtonWidth, 4 + kButtonHeight, x, 4 + kButtonHeight);
        s.Line(x, 4 + kButtonHeight, x, 4);
        s.Text(x + 8, 8, kButtonTexts[i], kLabel);
    }
}

int ButtonAt(int x, int y) {
    if (y < 4 || y > 4 + kButtonHeight || x < 4)
        return -1;
    int i = (x - 4) / (kButtonWidth + 4);
    return i < 5 && (x - 4) % (kButtonWidth + 4) <= kButtonWidth ? i : -1;
}

void DrawLegend(DrawingSurface &s, int height, bool buttons) {
    double y = buttons ? 34 : 6;
    // On white, so the path under it does not run through the words.
    double rows =
        double(std::min<size_t>(Ps().Tools.size(), size_t(std::max(0, height - 60) / 16))) + 2;
    s.FillRect(4, y - 2, 92, 16 * rows + 4, kWhite);
    for (int tool : Ps().Tools) {
        s.SetPen(ToolColor(tool), 4, false);
        s.Line(8, y + 7, 26, y + 7);
        s.Text(32, y, tool == 0 ? "no tool" : "T" + std::to_string(tool), kLabel);
        y += 16;
        if (y > height - 60)
            break;
    }
    s.SetPen(kRapidDone, 1, true);
    s.Line(8, y + 7, 26, y + 7);
    s.Text(32, y, "rapid", kLabel);
    y += 16;
    s.SetPen(kCurrent, 4, false);
    s.Line(8, y + 7, 26, y + 7);
    s.Text(32, y, "caret row", kLabel);
}

// The whole picture on `s` with camera `c`: the extents box, the path, the marks, the legend,
// the view's name and what has been read; the buttons on the pane only.
PlotCounts DrawPicture(DrawingSurface &s, const PlotCamera &c, bool buttons) {
    s.Fill(kWhite);
    DrawExtentsBox(s, c, Ps().Plot.Extents());
    PaneSurface path(s);
    PlotCounts counts = DrawBackplot(Ps().Plot, c, Request(), path);
    if (Store.FileOpen) {
        DrawMarks(s, c);
        DrawToolAt(s, c);
    }
    NoteTools();
    DrawLegend(s, c.Height, buttons);
    if (buttons)
        DrawButtons(s);
    std::string state = std::string(ViewName(c.View)) + "   " +
                        std::to_string(Ps().Plot.MoveCount()) + " moves" +
                        (Ps().Feed.Running() ? ", reading..." : "");
    if (Store.FileOpen)
        state += "   row " + std::to_string(View.CurrentRow + 1);
    if (!Store.FileOpen)
        state = "No file open";
    s.FillRect(4, c.Height - 22, 8 * double(state.size()) + 8, 18, kWhite);
    s.Text(8, c.Height - 20, state, kLabel);
    return counts;
}

void Paint() {
    Rect r = Plat().SidePaneRect();
    int w = std::max(1, r.right - r.left), h = std::max(1, r.bottom - r.top);
    if (!Ps().Surface || Ps().Surface->Width() != w || Ps().Surface->Height() != h)
        Ps().Surface = Plat().CreateDrawingSurface(w, h);
    Ps().Camera.Width = w, Ps().Camera.Height = h;
    if (Ps().Follow)
        FitCameraTo(Ps().Camera, Ps().Plot.Extents(), 0.08);
    Ps().Counts = DrawPicture(*Ps().Surface, Ps().Camera, true);
    Plat().PresentSidePane(*Ps().Surface);
}

void UseView(PlotView view) {
    Ps().Camera.View = view;
    ViewAngles(view, Ps().Camera.Yaw, Ps().Camera.Pitch);
    Ps().Follow = true;
    Ps().Settings.View = view;
    SaveSettings();
    Invalidate();
}

void Step(int step) {
    if (!Store.FileOpen)
        return;
    int64_t row = int64_t(View.CurrentRow) + 1;
    int64_t next = StepMoveRow(Ps().Plot, row, step);
    if (next == row && Ps().Plot.MoveOfRow(row) < 0) {
        // The caret's row makes no move: the move after it, or the last one before it.
        int64_t i = Ps().Plot.FirstMoveFrom(row);
        Move m;
        if (step < 0)
            --i;
        if (Ps().Plot.ReadMove(i, m))
            next = m.Row;
    }
    if (next != row)
        MoveCaretToRow(RowIndex(next - 1));
}

void OnKey(int key) {
    switch (key) {
    case VK_HOME:
        Ps().Follow = true;
        Invalidate();
        return;
    case 'T':
        UseView(PlotView::Top);
        return;
    case 'F':
        UseView(PlotView::Front);
        return;
    case 'S':
        UseView(PlotView::Side);
        return;
    case 'I':
        UseView(PlotView::Iso);
        return;
    case VK_RIGHT:
    case VK_DOWN:
    case VK_NEXT:
        Step(1);
        return;
    case VK_LEFT:
    case VK_UP:
    case VK_PRIOR:
        Step(-1);
        return;
    case VK_ESCAPE:
    case VK_TAB:
        Plat().FocusSidePane(false);
        return;
    default:
        return;
    }
}

void OnLeftUp(int x, int y) {
    bool click = Ps().Panning && !Ps().Dragged;
    Ps().Panning = false;
    if (!click)
        return;
    int button = ButtonAt(x, y);
    if (button >= 0 && button < 4) {
        UseView(kButtonViews[button]);
        return;
    }
    if (button == 4) {
        Ps().Follow = true;
        Invalidate();
        return;
    }
    int64_t row = PickRow(Ps().Plot, Ps().Camera, x, y, kPickPixels);
    if (row > 0)
        MoveCaretToRow(RowIndex(row - 1));
}

void OnMouseMove(WPARAM keys, int x, int y) {
    int dx = x - Ps().LastX, dy = y - Ps().LastY;
    Ps().LastX = x, Ps().LastY = y;
    if (std::abs(x - Ps().DownX) > kDragPixels || std::abs(y - Ps().DownY) > kDragPixels)
        Ps().Dragged = true;
    if (!Ps().Dragged)
        return;
    if (Ps().Panning && (keys & MK_LBUTTON)) {
        Ps().Camera.CenterX -= dx / Ps().Camera.Scale;
        Ps().Camera.CenterY += dy / Ps().Camera.Scale;
        Ps().Follow = false;
        Invalidate();
    } else if (Ps().Rotating && (keys & MK_RBUTTON)) {
        if (Ps().Camera.View != PlotView::Orbit) {
            ViewAngles(Ps().Camera.View, Ps().Camera.Yaw, Ps().Camera.Pitch);
            Ps().Camera.View = PlotView::Orbit;
        }
        Ps().Camera.Yaw -= dx * 0.01;
        Ps().Camera.Pitch = std::clamp(Ps().Camera.Pitch + dy * 0.01, -M_PI / 2, M_PI / 2);
        Invalidate();
    }
}

} // namespace

void SetBackplotPaneFiles(const std::string &workDir, const std::string &profilePath,
                          const std::string &settingsPath) {
    Ps().WorkDir = workDir;
    Ps().ProfilePath = profilePath;
    Ps().SettingsPath = settingsPath;
    ReadSettings();
}

const BackplotPaneSettings &BackplotSettings() { return Ps().Settings; }

void ShowBackplotPane(bool show) {
    if (show == Plat().SidePaneShown())
        return;
    if (!show) {
        Rect r = Plat().SidePaneRect();
        if (r.right > r.left)
            Ps().Settings.Width = r.right - r.left;
        Ps().Feed.Stop();
        Plat().KillTimer(kBackplotFeedTimer);
        Plat().KillTimer(kBackplotEditTimer);
        Plat().ShowSidePane(nullptr, 0);
        Ps().Settings.Shown = false;
        SaveSettings();
        return;
    }
    Ps().Profile = MachineProfile();
    if (!Ps().ProfilePath.empty() && !ReadMachineProfile(Ps().ProfilePath, Ps().Profile))
        Ps().Profile = MachineProfile();
    Ps().Camera = PlotCamera();
    Ps().Camera.View = Ps().Settings.View;
    ViewAngles(Ps().Camera.View, Ps().Camera.Yaw, Ps().Camera.Pitch);
    Ps().Follow = true;
    Ps().Settings.Shown = true;
    Plat().ShowSidePane(BackplotPaneProc, Ps().Settings.Width);
    SaveSettings();
    Ps().Opened = false;
    StartPlot(0);
    Invalidate();
}

bool BackplotPaneShown() { return Plat().SidePaneShown(); }
bool BackplotPaneHasFocus() { return Plat().SidePaneHasFocus(); }

void BackplotAfterMessage() {
    if (!Plat().SidePaneShown())
        return;
    // Another file, or none, or the rows read in another dialect: plotted from the start.
    bool edited = false;
    if ((Store.FileOpen != 0) != Ps().FileWasOpen || Store.CurrentFile != Ps().FileWas ||
        View.Dialect != Ps().DialectWas) {
        Ps().FileWasOpen = Store.FileOpen != 0;
        Ps().FileWas = Store.CurrentFile;
        Ps().DialectWas = View.Dialect;
        Ps().DirtyFrom = 0;
        edited = true;
        // The rows it was reading are gone.
        Ps().Feed.Stop();
        Plat().KillTimer(kBackplotFeedTimer);
    } else {
        RowIndex changed = Store.LowestChangedRow;
        if (Store.PendingRow >= 0) {
            size_t hash = PendingHash();
            if (Store.PendingRow != Ps().PendingRow || hash != Ps().PendingHash) {
                // The row being typed: its text is in the edit buffer, not yet in the store.
                changed = std::min(changed, Store.PendingRow);
                Ps().PendingRow = Store.PendingRow;
                Ps().PendingHash = hash;
            }
        }
        if (changed != INT32_MAX) {
            ForgetChangedRows();
            Ps().DirtyFrom = std::min(Ps().DirtyFrom, changed);
            edited = true;
        }
    }
    // Each edit starts the quiet time again: no replot while the user types on.
    if (edited) {
        Plat().KillTimer(kBackplotEditTimer);
        Plat().SetTimer(kBackplotEditTimer, kBackplotQuietMs);
    }
    MarkedBlock b = CurrentBlock();
    RowIndex first = b.Kind == BlockKind::None ? -1 : b.FirstRow;
    RowIndex last = b.Kind == BlockKind::None ? -1 : b.LastRow;
    if (View.CurrentRow != Ps().SeenCaret || first != Ps().SeenBlockFirst ||
        last != Ps().SeenBlockLast) {
        Ps().SeenCaret = View.CurrentRow;
        Ps().SeenBlockFirst = first, Ps().SeenBlockLast = last;
        Invalidate();
    }
}

bool BackplotTimer(WPARAM id) {
    if (id == WPARAM(kBackplotFeedTimer)) {
        FeedTick();
        return true;
    }
    if (id == WPARAM(kBackplotEditTimer)) {
        Plat().KillTimer(kBackplotEditTimer);
        RowIndex from = Ps().DirtyFrom;
        Ps().DirtyFrom = INT32_MAX;
        if (from != INT32_MAX && Plat().SidePaneShown())
            StartPlot(from);
        return true;
    }
    return false;
}

LRESULT BackplotPaneProc(unsigned message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_SIZE: {
        int w = X(lParam);
        if (w > 0 && w != Ps().Settings.Width) {
            Ps().Settings.Width = w;
            SaveSettings();
        }
        Invalidate();
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Invalidate();
        return 0;
    case WM_KEYDOWN:
        OnKey(int(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        Ps().Panning = true, Ps().Dragged = false;
        Ps().DownX = Ps().LastX = X(lParam), Ps().DownY = Ps().LastY = Y(lParam);
        return 0;
    case WM_LBUTTONUP:
        OnLeftUp(X(lParam), Y(lParam));
        return 0;
    case WM_RBUTTONDOWN:
        Ps().Rotating = true, Ps().Dragged = false;
        Ps().DownX = Ps().LastX = X(lParam), Ps().DownY = Ps().LastY = Y(lParam);
        return 0;
    case WM_RBUTTONUP:
        Ps().Rotating = false;
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(wParam, X(lParam), Y(lParam));
        return 0;
    case WM_MOUSEWHEEL: {
        int turn = static_cast<short>(HighWord(static_cast<std::uintptr_t>(wParam)));
        ZoomAt(Ps().Camera, X(lParam), Y(lParam), std::pow(1.25, turn / 120.0));
        Ps().Follow = false;
        Invalidate();
        return 0;
    }
    default:
        return 0;
    }
}

bool PrintBackplot() {
    PrintDialogResult choice = Plat().RunPrintDialog({});
    if (!choice.chosen)
        return true;
    if (Plat().StartPrintDocument({"Backplot", ""}) != PRINTER_OK)
        return false;
    Rect area = Plat().PrintableArea();
    PrinterFont font;
    int top = area.top;
    if (Plat().SelectPrinterFont(10, &font)) {
        Plat().PrintText(area.left, top, Store.CurrentFile + "   " + ViewName(Ps().Camera.View));
        top += 2 * font.lineHeight;
    }
    // A picture of the page's shape, about 2000 pixels across, of what the pane shows.
    double pw = std::max(1, area.right - area.left), ph = std::max(1, area.bottom - top);
    int w = 2000, h = std::clamp(int(2000 * ph / pw), 100, 4000);
    PlotCamera c = Ps().Camera;
    double grow = std::min(w / double(std::max(1, c.Width)), h / double(std::max(1, c.Height)));
    c.Width = w, c.Height = h, c.Scale *= grow;
    std::unique_ptr<DrawingSurface> picture = Plat().CreateDrawingSurface(w, h);
    DrawPicture(*picture, c, false);
    Plat().PrintPicture(*picture, {area.left, top, area.right, area.bottom});
    return Plat().EndPrintDocument();
}

const Backplot &PaneBackplot() { return Ps().Plot; }
const PlotCamera &PaneCamera() { return Ps().Camera; }
PlotCounts LastPaneCounts() { return Ps().Counts; }
bool BackplotReading() { return Ps().Feed.Running(); }

void FinishBackplotReading() {
    while (Ps().Feed.Pump(50)) {
    }
    Plat().KillTimer(kBackplotFeedTimer);
    Invalidate();
}

void ResetBackplotPane() { State = std::make_unique<PaneState>(); }

} // namespace vantor
