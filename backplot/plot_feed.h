// The interpreter on a thread of its own, filling a plot while the window goes on: the rows
// come from the caller's thread in slices (the line store is read on that thread alone), the
// moves go back to it and into the plot there, so drawing never meets a half-written move.
#pragma once

#include "backplot/backplot.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantor {

// Rows first .. first+count-1 (counted from 0) as one text and the end of each row in it.
using PlotRowReader = std::function<void(int64_t first, int64_t count, std::string &text,
                                         std::vector<uint32_t> &ends)>;

class PlotFeed {
  public:
    PlotFeed() = default;
    ~PlotFeed() { Stop(); }
    PlotFeed(const PlotFeed &) = delete;
    PlotFeed &operator=(const PlotFeed &) = delete;

    // Runs the interpreter over rows [0, rows) into `plot`; the first `keepMoves` moves it
    // makes are the plot's already (the rows before an edit) and are not added again.
    void Start(Backplot &plot, PlotRowReader reader, int64_t rows, Dialect dialect,
               const MachineProfile &profile, int64_t keepMoves);
    // Ends the run where it is (the plot keeps what it has).
    void Stop();
    // Hands the thread its rows and puts its moves into the plot for about `milliseconds`
    // (at least one exchange); false once the run is over (the plot then holds every move).
    bool Pump(int milliseconds);
    bool Running() const { return running_; }
    const MotionFigures &Figures() const { return figures_; }
    const Status &Result() const { return result_; }

    static constexpr int64_t kSliceRows = 16384;
    static constexpr size_t kMovesAhead = 8192; // the thread waits past this many untaken

  private:
    class Source;
    void Work(Dialect dialect, MachineProfile profile, int64_t keepMoves);

    Backplot *plot_ = nullptr;
    PlotRowReader reader_;
    int64_t rows_ = 0;
    bool running_ = false;
    std::thread thread_;
    MotionFigures figures_;
    Status result_;

    // Shared with the thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false, done_ = false;
    bool wanted_ = false; // the thread asks for rows from wantFrom_
    int64_t wantFrom_ = 0;
    bool handed_ = false; // rows from handedFirst_ wait for the thread
    int64_t handedFirst_ = 0;
    std::string handedText_;
    std::vector<uint32_t> handedEnds_;
    std::vector<Move> moves_; // made and not yet taken
    MotionFigures doneFigures_;
    Status doneStatus_;

    std::vector<Move> taking_; // the caller's side, kept to spare allocations
    std::string fillText_;
    std::vector<uint32_t> fillEnds_;
};

} // namespace vantor
