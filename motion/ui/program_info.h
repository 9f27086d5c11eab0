// The Program Info window: what the editor's program does (extents, lengths, moves, the two
// time estimates, tools, problems), read from the line store in slices while the window
// stays responsive; and the Machine Profile dialog the figures are made for.
#pragma once

#include "motion/motion.h"
#include "store/line_store.h"

#include <string>
#include <vector>

namespace vantor {

// The editor's rows [0, end) as the interpreter reads them, each by value (ReadRowText): the
// source keeps one row's text and nothing per row.
class StoreRowSource : public RowSource {
  public:
    explicit StoreRowSource(RowIndex end) : end_(end) {}
    bool NextRow(std::string_view &row) override;
    uint64_t Mark() override { return static_cast<uint64_t>(next_); }
    void Seek(uint64_t mark) override { next_ = static_cast<RowIndex>(mark); }

  private:
    RowIndex next_ = 0, end_;
    std::string text_;
};

// The lines the figures area shows; `rowsTotal` the program's rows, `done` once read whole.
std::vector<std::string> ProgramInfoLines(const MotionFigures &figures, RowIndex rowsTotal,
                                          bool done, const std::string &note);
std::string ToolLine(const MotionFigures &figures, const ToolFigures &tool);
std::string ProblemLine(const Problem &problem);

// Opens the window beside the editor over the open file, with the profile at `profilePath`
// (written with the defaults when it does not exist); when it is open already, it reads the
// text again as it is now. It reads in slices on its timer, the editor taking its keys
// between them. A problem chosen in it calls `goToRow` with the problem's row (from 0).
void OpenProgramInfo(const std::string &profilePath, void (*goToRow)(RowIndex));
bool ProgramInfoOpen();
void CloseProgramInfo();
// Forgets the window without touching it (its platform is gone): tests start afresh.
void ResetProgramInfoState();

// Edits the profile's main values; on OK writes them to `path`. True when written.
bool RunMachineProfileDialog(const std::string &path, MachineProfile &profile);

} // namespace vantor
