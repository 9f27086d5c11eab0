// The backplot on the platform's drawing surface and the picture of a program without a window.
#include "app/plot_command.h"

#include "ncreader/nc_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {
namespace {

constexpr Color kFeedColor = 0x202020;
constexpr Color kRapidColor = 0xB0A080; // light blue-grey (BBGGRR)
constexpr Color kDoneColor = 0x30A030;
constexpr Color kCurrentColor = 0x0000E0;
constexpr Color kGridColor = 0xE8E8E8;

class SurfaceAdapter : public PlotSurface {
  public:
    explicit SurfaceAdapter(DrawingSurface &s) : s_(s) {}
    void Line(double x0, double y0, double x1, double y1, PlotPen pen) override {
        if (pen != pen_) {
            pen_ = pen;
            switch (pen) {
            case PlotPen::Feed:
                s_.SetPen(kFeedColor, 1, false);
                break;
            case PlotPen::Rapid:
                s_.SetPen(kRapidColor, 1, true);
                break;
            case PlotPen::DoneFeed:
                s_.SetPen(kDoneColor, 1, false);
                break;
            case PlotPen::DoneRapid:
                s_.SetPen(kDoneColor, 1, true);
                break;
            case PlotPen::Current:
            case PlotPen::Marked:
                s_.SetPen(kCurrentColor, 3, false);
                break;
            }
        }
        s_.Line(x0, y0, x1, y1);
    }

  private:
    DrawingSurface &s_;
    PlotPen pen_ = PlotPen(255);
};

void DrawGrid(DrawingSurface &s, const PlotCamera &c) {
    // A step of a power of ten that is at least 20 pixels.
    double step = std::pow(10, std::ceil(std::log10(20 / c.Scale)));
    s.SetPen(kGridColor, 1, false);
    double u0 = c.CenterX - c.Width / 2.0 / c.Scale, u1 = c.CenterX + c.Width / 2.0 / c.Scale;
    double v0 = c.CenterY - c.Height / 2.0 / c.Scale, v1 = c.CenterY + c.Height / 2.0 / c.Scale;
    for (double u = std::ceil(u0 / step) * step; u <= u1; u += step) {
        double x = c.Width / 2.0 + (u - c.CenterX) * c.Scale;
        s.Line(x, 0, x, c.Height);
    }
    for (double v = std::ceil(v0 / step) * step; v <= v1; v += step) {
        double y = c.Height / 2.0 - (v - c.CenterY) * c.Scale;
        s.Line(0, y, c.Width, y);
    }
}

std::string Text(const Status &st) {
    return (st.Path.empty() ? std::string() : st.Path + ": ") + st.Reason;
}

} // namespace

PlotCounts DrawPlotOn(DrawingSurface &surface, const Backplot &plot, const PlotCamera &camera,
                      const PlotRequest &request, bool grid) {
    surface.Fill(kWhite);
    if (grid)
        DrawGrid(surface, camera);
    SurfaceAdapter adapter(surface);
    return DrawBackplot(plot, camera, request, adapter);
}

const char *PlotCommandUsage() {
    return "vantor --plot FILE --png OUT [--view top|front|side|iso] [--size WxH] "
           "[--rows FIRST-LAST] [--dialect NAME] [--grid]";
}

int RunPlotCommand(const std::vector<std::string> &args, const std::string &workDir,
                   std::ostream &err) {
    std::string file, png, error;
    PlotView view = PlotView::Top;
    int width = 800, height = 600;
    PlotRequest request;
    std::optional<Dialect> named;
    bool grid = false;
    for (size_t i = 0; i < args.size() && error.empty(); ++i) {
        const std::string &a = args[i];
        bool hasValue = i + 1 < args.size();
        if (a == "--grid") {
            grid = true;
        } else if (a == "--png" || a == "--view" || a == "--size" || a == "--rows" ||
                   a == "--dialect") {
            if (!hasValue) {
                error = a + " needs a value";
                break;
            }
            const std::string &v = args[++i];
            if (a == "--png") {
                png = v;
            } else if (a == "--view") {
                if (!PlotViewNamed(v, view))
                    error = "unknown view " + v;
            } else if (a == "--size") {
                char x = 0, rest = 0;
                if (std::sscanf(v.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 ||
                    (x != 'x' && x != 'X') || width < 16 || height < 16 || width > 16384 ||
                    height > 16384)
                    error = "the size is WIDTHxHEIGHT, 16 to 16384 pixels each: " + v;
            } else if (a == "--rows") {
                long long first = 0, last = 0;
                char dash = 0, rest = 0;
                if (std::sscanf(v.c_str(), "%lld%c%lld%c", &first, &dash, &last, &rest) != 3 ||
                    dash != '-' || first < 1 || last < first)
                    error = "the rows are FIRST-LAST, counted from 1: " + v;
                request.FirstRow = first, request.LastRow = last;
            } else if (!(named = DialectNamed(v))) {
                error = "unknown dialect " + v;
            }
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
        } else if (file.empty()) {
            file = a;
        } else {
            error = "one file only";
        }
    }
    if (error.empty() && file.empty())
        error = "a file is needed";
    if (error.empty() && png.empty())
        error = "--png OUT is needed";
    if (!error.empty()) {
        err << "vantor --plot: " << error << "\nUsage: " << PlotCommandUsage() << "\n";
        return 2;
    }
    FileRowSource source;
    Dialect dialect = kDefaultDialect;
    Status s = OpenProgramFile(source, file, named, dialect);
    Backplot plot;
    if (s.ok())
        s = plot.Open(workDir, "plot-" + std::to_string(::getpid()));
    MotionFigures figures;
    if (s.ok())
        s = plot.Build(source, dialect, MachineProfile(), figures);
    if (!s) {
        err << "vantor --plot: " << Text(s) << "\n";
        return 2;
    }
    // The extents of the moves drawn: all of them, or those of the rows asked for.
    PlotBox extents = plot.Extents();
    if (request.FirstRow > 1 || request.LastRow < INT64_MAX) {
        extents = PlotBox();
        Move m;
        for (int64_t i = 0; plot.ReadMove(i, m); ++i)
            if (m.Row >= request.FirstRow && m.Row <= request.LastRow) {
                extents.Add(m.From);
                extents.Add(m.To);
            }
    }
    if (extents.Empty()) {
        err << "vantor --plot: " << file << ": no moves to draw\n";
        return 2;
    }
    std::unique_ptr<DrawingSurface> surface = Plat().CreateDrawingSurface(width, height);
    DrawPlotOn(*surface, plot, FitCamera(extents, view, width, height), request, grid);
    // Written beside its place and renamed there: a failed run leaves no picture.
    std::string temporary = png + ".part";
    if (!surface->SavePng(temporary)) {
        std::remove(temporary.c_str());
        err << "vantor --plot: " << png << ": cannot write the picture\n";
        return 2;
    }
    if (std::rename(temporary.c_str(), png.c_str()) != 0) {
        int e = errno;
        std::remove(temporary.c_str());
        err << "vantor --plot: " << png << ": " << std::strerror(e) << "\n";
        return 2;
    }
    return 0;
}

} // namespace vantor
