// Program Info (dialog 2200): the interpreter runs over the editor's rows inside the dialog,
// letting waiting messages through about once a frame, so the figures grow as it reads and the
// window answers Stop, Close and the lists meanwhile. Machine Profile (dialog 2300).
#include "motion/ui/program_info.h"

#include "ncreader/nc_reader.h"
#include "platform/dialog_library.h"
#include "resources/motion_dialog_ids.h"
#include "resources/resources.h"
#include "store/undo.h"
#include "view/view.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sys/stat.h>

namespace vantor {

bool StoreRowSource::NextRow(std::string_view &row) {
    if (next_ >= end_)
        return false;
    // A copy: the store's buffer is reused by whatever reads a row while messages go through.
    text_.assign(ReadRowText(next_++).Text);
    row = text_;
    return true;
}

namespace {

constexpr int kStartTimer = 1;
constexpr int kPassMs = 10;      // a slice of reading: well within a frame
constexpr int kSliceRows = 1024; // rows between looks at the clock
constexpr int kSliceSteps = 16;  // at most so many of them in a slice
constexpr int kRefreshMs = 200;  // the figures redrawn while reading
constexpr Color kText = 0x000000, kBack = 0xFFFFFF;

// What the figures are of: a change of the rows starts the reading again.
struct TextStamp {
    std::uint64_t Changes = 0;
    RowIndex Rows = 0;
    std::string File;
    bool operator==(const TextStamp &) const = default;
};

struct InfoState {
    std::string ProfilePath;
    MachineProfile Profile;
    std::string Note; // what went wrong with the profile, shown above the figures
    void (*GoToRow)(RowIndex) = nullptr;
    DialogView *View = nullptr; // the window while it is open
    std::unique_ptr<MotionRun> Reading;
    TextStamp Stamp;
    MotionFigures Figures; // as far as read
    RowIndex RowsTotal = 0;
    bool Done = false, Stopped = false;
    std::int64_t LastShow = -1;
    std::vector<std::string> Lines;
    size_t ShownProblems = 0, ShownTools = 0;
};

InfoState S;

std::int64_t CoarseMilliseconds() {
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string Fixed(double value, int width, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
    return text;
}

std::string Duration(double seconds) {
    long tenths = std::lround(seconds * 10);
    char text[64];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld.%ld", tenths / 36000, tenths / 600 % 60,
                  tenths / 10 % 60, tenths % 10);
    return text;
}

std::string UnitName(const MotionFigures &f, int axis) {
    return axis >= 3 ? "deg" : f.Inch ? "in" : "mm";
}

int Decimals(const MotionFigures &f) { return f.Inch ? 4 : 3; }

std::string RowNumber(int64_t row) { return std::to_string(row); }

} // namespace

std::string ToolLine(const MotionFigures &f, const ToolFigures &tool) {
    return "T" + std::to_string(tool.Tool) + "   first row " + RowNumber(tool.FirstRow) +
           "   feed length " + Fixed(InProgramUnits(f, 0, tool.FeedLength), 0, Decimals(f)) + " " +
           UnitName(f, 0) + "   time " + Duration(tool.Seconds) + " (estimate)";
}

std::string ProblemLine(const Problem &problem) {
    std::string where = problem.Row > 0 ? "Row " + RowNumber(problem.Row) : "Program";
    return where + ": " + std::string(ProblemKindName(problem.Kind)) + ": " + problem.Message;
}

std::vector<std::string> ProgramInfoLines(const MotionFigures &f, RowIndex rowsTotal, bool done,
                                          const std::string &note) {
    std::vector<std::string> lines;
    std::string state = done ? (f.Stopped ? "stopped" : "read whole") : "reading...";
    lines.push_back("Dialect: " + std::string(DialectName(f.Dialect)) +
                    "   Units: " + (f.Inch ? "inch" : "mm") + "   Rows: " + std::to_string(f.Rows) +
                    " of " + std::to_string(rowsTotal) + " (" + state + ")");
    if (!note.empty())
        lines.push_back(note);
    lines.push_back("");
    lines.push_back("Axis        All moves: min         max      Feed moves: min         max");
    int d = Decimals(f);
    bool any = false;
    for (int axis = 0; axis < kAxisCount; ++axis) {
        const AxisExtent &all = f.Extents[axis], &feed = f.FeedExtents[axis];
        if (!all.Moved && !feed.Moved)
            continue;
        any = true;
        std::string line = std::string("  ") + kAxisLetters[axis] + " (" + UnitName(f, axis) + ")";
        line.resize(10, ' ');
        line += Fixed(InProgramUnits(f, axis, all.Min), 18, d) +
                Fixed(InProgramUnits(f, axis, all.Max), 12, d);
        if (feed.Moved)
            line += Fixed(InProgramUnits(f, axis, feed.Min), 20, d) +
                    Fixed(InProgramUnits(f, axis, feed.Max), 12, d);
        else
            line += "                   (no feed moves)";
        lines.push_back(line);
    }
    if (!any)
        lines.push_back("  (no axis has moved)");
    lines.push_back("");
    lines.push_back("Path length: rapid " + Fixed(InProgramUnits(f, 0, f.RapidLength), 0, d) + " " +
                    UnitName(f, 0) + ", feed " + Fixed(InProgramUnits(f, 0, f.FeedLength), 0, d) +
                    " " + UnitName(f, 0));
    lines.push_back("Moves: rapid " + std::to_string(f.RapidMoves) + ", linear " +
                    std::to_string(f.LinearMoves) + ", arc " + std::to_string(f.ArcMoves));
    lines.push_back("Estimated cycle time (nominal): " + Duration(f.NominalSeconds));
    lines.push_back("Estimated cycle time (with acceleration): " + Duration(f.AccelSeconds));
    lines.push_back("Tools: " + std::to_string(f.Tools.size()) +
                    "   Problems: " + std::to_string(f.Problems.size()));
    return lines;
}

namespace {

void Show(DialogView &view) {
    S.Lines = ProgramInfoLines(S.Figures, S.RowsTotal, S.Done, S.Note);
    view.Invalidate(IDC_INFO_FIGURES);
    // The last tool's figures grow while it cuts: the tools are written again each time.
    view.ClearList(IDC_INFO_TOOLS);
    for (const ToolFigures &tool : S.Figures.Tools)
        view.AddListItem(IDC_INFO_TOOLS, ToolLine(S.Figures, tool));
    S.ShownTools = S.Figures.Tools.size();
    for (; S.ShownProblems < S.Figures.Problems.size(); ++S.ShownProblems)
        view.AddListItem(IDC_INFO_PROBLEMS, ProblemLine(S.Figures.Problems[S.ShownProblems]));
    if (view.ListSelection(IDC_INFO_PROBLEMS) < 0 && S.ShownProblems > 0 && S.Done)
        view.SetListSelection(IDC_INFO_PROBLEMS, 0);
}

void Paint(DialogView &view) {
    int h = Plat().FontCellHeight();
    for (size_t n = 0; n < S.Lines.size(); ++n)
        view.DrawText(IDC_INFO_FIGURES, 4, 2 + static_cast<int>(n) * h, S.Lines[n], kText, kBack);
}

TextStamp StampNow() { return {Store.ChangeCount, TextRowsEnd(), Store.CurrentFile}; }

// Reading from the first row again, of the text as it is now; the timer reads it in slices.
void Restart(DialogView &view) {
    S.Reading.reset();
    S.Done = S.Stopped = false;
    S.Figures = MotionFigures{};
    S.ShownProblems = S.ShownTools = 0;
    view.ClearList(IDC_INFO_PROBLEMS);
    view.ClearList(IDC_INFO_TOOLS);
    view.Enable(IDC_INFO_STOP, true);
    view.SetTimer(kStartTimer, 1);
}

void StartReading() {
    S.RowsTotal = TextRowsEnd();
    S.Stamp = StampNow();
    // The dialect from the file's name and first rows, as the command line finds it.
    std::vector<std::string> first;
    for (RowIndex row = 0; row < S.RowsTotal && row < kDialectDetectRows; ++row)
        first.emplace_back(ReadRowText(row).Text);
    std::vector<std::string_view> firstViews(first.begin(), first.end());
    Dialect dialect = DetectDialect(Store.CurrentFile, firstViews);
    S.Reading = std::make_unique<MotionRun>(std::make_unique<StoreRowSource>(S.RowsTotal), dialect,
                                            S.Profile);
}

void Finished(DialogView &view) {
    view.KillTimer(kStartTimer);
    view.Enable(IDC_INFO_STOP, false);
    S.Done = true;
    if (S.Reading && !S.Reading->Result())
        S.Note = "Reading stopped: " + S.Reading->Result().Reason;
    Show(view);
}

// One slice of the reading, about a frame long: the editor and this window take their keys
// between the slices.
void ReadSlice(DialogView &view) {
    if (Undo.Loading)
        return; // a file is being loaded: its rows are read once it is whole
    if (S.Reading && !(StampNow() == S.Stamp))
        S.Reading.reset(); // the rows changed under the reading: read them as they are now
    if (!S.Reading) {
        S.Figures = MotionFigures{};
        S.ShownProblems = 0;
        view.ClearList(IDC_INFO_PROBLEMS);
        StartReading();
    }
    std::int64_t start = CoarseMilliseconds();
    bool done = false;
    int steps = 0;
    do
        done = S.Reading->Step(kSliceRows);
    while (!done && ++steps < kSliceSteps && CoarseMilliseconds() - start < kPassMs);
    S.Figures = S.Reading->Figures();
    if (done) {
        Finished(view);
        return;
    }
    std::int64_t now = CoarseMilliseconds();
    if (S.LastShow < 0 || now - S.LastShow >= kRefreshMs) {
        Show(view);
        S.LastShow = now;
    }
}

void LoadProfile() {
    S.Profile = MachineProfile{};
    S.Note.clear();
    Status loaded = LoadOrCreateMachineProfile(S.ProfilePath, S.Profile);
    if (!loaded) {
        S.Profile = MachineProfile{};
        S.Note = "Machine profile " + S.ProfilePath + ": " + loaded.Reason + "; defaults used";
    }
}

// The caret goes to the chosen problem's row; the window stays open beside the editor.
void ChooseProblem(DialogView &view) {
    int index = view.ListSelection(IDC_INFO_PROBLEMS);
    if (index < 0 || static_cast<size_t>(index) >= S.Figures.Problems.size())
        return;
    int64_t row = S.Figures.Problems[static_cast<size_t>(index)].Row;
    if (row < 1 || !S.GoToRow)
        return; // the program as a whole: no row to go to
    S.GoToRow(static_cast<RowIndex>(row - 1));
}

LRESULT ProgramInfoProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        S.Lines = ProgramInfoLines(S.Figures, S.RowsTotal, false, S.Note);
        view.SetFocus(IDC_INFO_PROBLEMS);
        Restart(view); // reads once the window is on screen
        return 1;
    case WM_TIMER:
        if (wParam == static_cast<WPARAM>(kStartTimer))
            ReadSlice(view);
        return 1;
    case WM_PAINT:
        if (static_cast<int>(wParam) == IDC_INFO_FIGURES)
            Paint(view);
        return 1;
    case WM_COMMAND:
        switch (LowWord(wParam)) {
        case IDC_INFO_GOTO:
            ChooseProblem(view);
            return 1;
        case IDC_INFO_PROBLEMS:
            if (HighWord(wParam) == LBN_DBLCLK)
                ChooseProblem(view);
            return 1;
        case IDC_INFO_STOP:
            if (!S.Done) {
                S.Stopped = true;
                S.Figures.Stopped = true;
                Finished(view);
            }
            return 1;
        case IDC_INFO_MACHINE:
            if (RunMachineProfileDialog(S.ProfilePath, S.Profile)) {
                S.Note.clear();
                Restart(view); // the figures again, for the new machine
            }
            return 1;
        case IDC_INFO_CLOSE:
            view.End(IDCANCEL);
            S = InfoState{};
            return 1;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

// The fields of the Machine Profile dialog, in the template's order.
double *ProfileField(MachineProfile &p, int n) {
    switch (n) {
    case 0:
        return &p.RapidRate;
    case 1:
        return &p.ToolChangeSeconds;
    case 2:
        return &p.JunctionDeviation;
    case 3:
    case 4:
    case 5:
        return &p.MaxRate[n - 3];
    default:
        return &p.Acceleration[n - 6];
    }
}
constexpr int kProfileFields = 9;

struct ProfileEdit {
    std::string Path;
    MachineProfile *Profile;
    bool Written = false;
};

std::string ValueText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

void SaveProfile(DialogView &view, ProfileEdit &edit) {
    MachineProfile changed = *edit.Profile;
    for (int n = 0; n < kProfileFields; ++n) {
        std::string text = FieldText(view, IDC_PROFILE_FIRST_FIELD + n, 14);
        char *end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        // A rate, a time or an acceleration of zero would make every time endless.
        bool zeroAllowed = n == 1 || n == 2;
        if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0 ||
            (value == 0 && !zeroAllowed)) {
            Plat().Beep(BEEP_EXCLAMATION);
            Plat().MessageBox("Enter a positive number.", "Machine Profile",
                              MB_OK | MB_ICONEXCLAMATION);
            view.SetFocus(IDC_PROFILE_FIRST_FIELD + n);
            return;
        }
        *ProfileField(changed, n) = value;
    }
    Status written = WriteMachineProfile(edit.Path, changed);
    if (!written) {
        Plat().MessageBox("Cannot write " + edit.Path + ": " + written.Reason + ".",
                          "Machine Profile", MB_OK | MB_ICONSTOP);
        return;
    }
    *edit.Profile = changed;
    edit.Written = true;
    view.End(IDOK);
}

LRESULT MachineProfileProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    auto &edit = *static_cast<ProfileEdit *>(view.userData);
    if (message == WM_INITDIALOG) {
        for (int n = 0; n < kProfileFields; ++n)
            view.SetText(IDC_PROFILE_FIRST_FIELD + n, ValueText(*ProfileField(*edit.Profile, n)));
        view.SetFocus(IDC_PROFILE_FIRST_FIELD);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    switch (LowWord(wParam)) {
    case IDC_PROFILE_OK:
        SaveProfile(view, edit);
        return 1;
    case IDC_PROFILE_CANCEL:
        view.End(IDCANCEL);
        return 1;
    default:
        return 0;
    }
}

} // namespace

bool RunMachineProfileDialog(const std::string &path, MachineProfile &profile) {
    ProfileEdit edit{path, &profile};
    RunModalView(IDD_MACHINE_PROFILE, MachineProfileProc, &edit);
    return edit.Written;
}

void OpenProgramInfo(const std::string &profilePath, void (*goToRow)(RowIndex)) {
    if (S.View) { // open: the figures again, of the text as it is now
        S.GoToRow = goToRow;
        Restart(*S.View);
        return;
    }
    S = InfoState{};
    S.ProfilePath = profilePath;
    S.GoToRow = goToRow;
    S.RowsTotal = TextRowsEnd();
    LoadProfile();
    S.View = OpenModelessView(IDD_PROGRAM_INFO, ProgramInfoProc);
    if (!S.View)
        S = InfoState{};
}

bool ProgramInfoOpen() { return S.View != nullptr; }

void CloseProgramInfo() {
    if (S.View)
        S.View->End(IDCANCEL);
    S = InfoState{};
}

void ResetProgramInfoState() { S = InfoState{}; }

} // namespace vantor
