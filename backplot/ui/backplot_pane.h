// The backplot pane: the open program's toolpath beside the text, linked to the rows both
// ways (the caret's move highlighted, a click on the path takes the caret to its row) and
// brought up to date after each edit from the first changed row on. The interpreter runs on a
// thread of its own; the window only hands it rows and draws what has been read.
#pragma once

#include "backplot/backplot.h"
#include "platform/platform.h"

#include <string>

namespace vantor {

// What the settings keep of the pane.
struct BackplotPaneSettings {
    bool Shown = false;
    int Width = 420; // pixels
    PlotView View = PlotView::Top;
};

// Where the pane's plot files go, the machine profile the moves are made for, and the file
// its settings are kept in (read now, written when they change).
void SetBackplotPaneFiles(const std::string &workDir, const std::string &profilePath,
                          const std::string &settingsPath);
const BackplotPaneSettings &BackplotSettings();

// Shows or hides the pane; shown, it plots the open file.
void ShowBackplotPane(bool show);
bool BackplotPaneShown();
bool BackplotPaneHasFocus();

// After each message of the main window: a new caret row or marked block is drawn, and an
// edit starts the quiet timer (restarted by each edit) after which the plot catches up.
void BackplotAfterMessage();
// The pane's timers among the main window's; true when `id` was one of them.
bool BackplotTimer(WPARAM id);
constexpr int kBackplotFeedTimer = 41; // the interpreter's rows handed over, about once a frame
constexpr int kBackplotEditTimer = 42; // the edits have paused: the plot catches up
constexpr int kBackplotQuietMs = 60;

// The pane's messages (the platform's PaneProc).
LRESULT BackplotPaneProc(unsigned message, WPARAM wParam, LPARAM lParam);

// Prints the picture the pane shows, to the printer or PDF file of the print dialog. False
// when it could not be printed (a cancelled dialog is no failure).
bool PrintBackplot();

// What tests and benchmarks read.
const Backplot &PaneBackplot();
const PlotCamera &PaneCamera();
PlotCounts LastPaneCounts(); // of the last repaint
bool BackplotReading();      // the interpreter still reads
// Lets the interpreter run to the end of the program (tests, benchmarks).
void FinishBackplotReading();
void ResetBackplotPane();

} // namespace vantor
