// The backplot engine: the moves of a program go to a file of fixed-size records in a work
// directory, with a tree of boxes over them (the rows' range and the bounding box of each tile
// of moves, then of each group of tiles), so a repaint draws a number of segments that grows
// with the pixels of the view, not with the length of the program. Memory stays flat.
#pragma once

#include "base/status.h"
#include "motion/motion.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

enum class PlotView { Top, Front, Side, Iso, Orbit }; // Orbit: the camera's own angles
// "top", "front", "side", "iso"; false for another name.
bool PlotViewNamed(std::string_view name, PlotView &view);

struct PlotBox {
    double Min[3] = {1e300, 1e300, 1e300}, Max[3] = {-1e300, -1e300, -1e300};
    bool Empty() const { return Min[0] > Max[0]; }
    void Add(const double *p);
    void Add(const PlotBox &b);
};

// What one node of the tree holds: its moves, their rows and their box.
struct PlotNode {
    int64_t FirstMove = 0, Moves = 0;
    int64_t MinRow = 0, MaxRow = 0;
    PlotBox Box;
    double Length = 0;     // of its moves, mm
    uint64_t Occupied = 0; // the cells of its box (4 x 4 x 4, x fastest) that a move crosses
};

constexpr int kPlotRecordSize = 96;     // one move in the move file
constexpr int kPlotNodeSize = 96;       // one node in a level's file
constexpr int64_t kPlotTileMoves = 256; // moves of a tile (level 0)
constexpr int kPlotFanOut = 16;         // nodes of a level under one of the next

class Backplot {
  public:
    Backplot() = default;
    ~Backplot();
    Backplot(const Backplot &) = delete;
    Backplot &operator=(const Backplot &) = delete;

    // Starts an empty plot whose files go to `workDir` (named from `tag`); the files are
    // removed when the plot is closed or opened again.
    Status Open(const std::string &workDir, const std::string &tag = "backplot");
    // Adds a move at the end. The plot can be drawn at any time: the moves added so far are
    // drawn once Flush has written them. Finish closes the last nodes for good (the
    // command line); a plot that keeps growing or is cut back is only flushed.
    void Add(const Move &move);
    Status Flush();
    Status Finish();
    // Keeps the first `moves` moves and drops the rest (not after Finish): the tree is cut
    // back to the nodes wholly before them, the rest read back into the open nodes.
    Status Truncate(int64_t moves);
    // Runs the interpreter over `source` into the plot (Open first).
    Status Build(RowSource &source, Dialect dialect, const MachineProfile &profile,
                 MotionFigures &figures, MotionYield yield = {});

    int64_t MoveCount() const { return moves_; }
    const PlotBox &Extents() const { return extents_; }
    bool ReadMove(int64_t index, Move &move) const;
    // Moves first .. first+count-1 into `out` (room for count); false past the end.
    bool ReadMoves(int64_t first, int64_t count, Move *out) const;
    // The first move of `row`, or -1.
    int64_t MoveOfRow(int64_t row) const;
    // The first move, in order, of a row at or after `row`; MoveCount() when there is none.
    int64_t FirstMoveFrom(int64_t row) const;
    // The nodes that stand under no closed node of the level above (the top of a finished
    // plot; a few per level while it grows), level by level from the top, and the moves not
    // yet in a closed tile (in memory).
    struct Root {
        int Level;
        int64_t Index;
    };
    void Roots(std::vector<Root> &roots) const;
    const std::vector<Move> &OpenMoves() const { return tile_; }
    int64_t OpenMovesFirst() const { return moves_ - int64_t(tile_.size()); }
    int Levels() const { return int(levelCount_.size()); }
    int64_t NodeCount(int level) const { return levelCount_[size_t(level)]; }
    bool ReadNode(int level, int64_t index, PlotNode &node) const;
    const Status &Failure() const { return failure_; }

  private:
    void Fail(const Status &s);
    void CloseNode(int level);
    void AddToOpenTile(const Move &move);
    bool finished_ = false;
    void Remove();
    std::string dir_, tag_, movePath_;
    std::vector<std::string> levelPaths_;
    int moveFd_ = -1;
    std::vector<int> levelFds_;
    std::vector<int64_t> levelCount_;
    std::vector<PlotNode> open_; // the node being filled at each level
    std::vector<Move> tile_;     // the moves of the tile being filled
    std::vector<unsigned char> buffer_;
    int64_t buffered_ = 0; // moves in buffer_ not yet written
    int64_t moves_ = 0;
    PlotBox extents_;
    Status failure_;
};

// Where the view looks: world point (CenterX, CenterY) of the view's plane at the middle of a
// Width x Height image, Scale pixels per mm. Screen y grows downward.
struct PlotCamera {
    PlotView View = PlotView::Top;
    int Width = 800, Height = 600;
    double Scale = 1, CenterX = 0, CenterY = 0;
    // Orbit: turned by Yaw about Z (0: X to the right), then tilted by Pitch (0: seen from
    // -Y, pi/2: from above), radians.
    double Yaw = 0, Pitch = 0;
};

// The angles of a fixed view (for an orbit that starts from it).
void ViewAngles(PlotView view, double &yaw, double &pitch);

// The view's two axes of a point (before scale): top X,Y; front X,Z; side Y,Z; iso.
void ProjectToPlane(PlotView view, const double *p, double &u, double &v);
void ToScreen(const PlotCamera &camera, const double *p, double &x, double &y);
// The view's two axes of a point under the camera (its angles for an orbit).
void ProjectWith(const PlotCamera &camera, const double *p, double &u, double &v);
// Centres and scales `camera` (keeping its view and angles) to the extents.
void FitCameraTo(PlotCamera &camera, const PlotBox &extents, double margin = 0.05);
// The camera that centres the extents and fills the image less `margin` on each side.
PlotCamera FitCamera(const PlotBox &extents, PlotView view, int width, int height,
                     double margin = 0.05);
// The zoom about screen point (x, y): that point stays where it is.
void ZoomAt(PlotCamera &camera, double x, double y, double factor);

enum class PlotPen : uint8_t {
    Feed,      // solid and dark
    Rapid,     // light and dashed
    DoneFeed,  // a feed move up to the caret's row
    DoneRapid, // a rapid up to the caret's row
    Current,   // the caret's row
    Marked,    // a move of the marked block's rows
};

// What a backplot is drawn on: the platform's drawing surface or a test's recorder.
class PlotSurface {
  public:
    virtual ~PlotSurface() = default;
    virtual void Line(double x0, double y0, double x1, double y1, PlotPen pen) = 0;
    // The tool of the lines that follow (0: none); -1 for a node of many moves drawn whole.
    virtual void SetTool(int tool) { (void)tool; }
};

struct PlotRequest {
    int64_t FirstRow = 1, LastRow = INT64_MAX;  // rows whose moves are drawn
    int64_t CaretRow = 0;                       // 0: no caret
    int64_t MarkFirstRow = 0, MarkLastRow = -1; // the marked block's rows; none when empty
    double ChordPixels = 0.5;                   // arcs' chord tolerance
};

struct PlotCounts {
    int64_t Segments = 0, Nodes = 0, Collapsed = 0;
};

// Draws the moves in view. A node of the tree smaller than a pixel is drawn as one segment; a
// node whose moves hold more ink than its pixels is drawn as the occupied cells of its box.
PlotCounts DrawBackplot(const Backplot &plot, const PlotCamera &camera, const PlotRequest &request,
                        PlotSurface &surface);

// The row of the move nearest screen point (x, y) within `pixels`, or 0.
int64_t PickRow(const Backplot &plot, const PlotCamera &camera, double x, double y,
                double pixels = 4, const PlotRequest &request = PlotRequest());

// The row of the move after (step 1) or before (step -1) the first move of `row`; `row` when
// there is none.
int64_t StepMoveRow(const Backplot &plot, int64_t row, int step);

} // namespace vantor
