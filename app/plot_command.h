// The backplot drawn on the platform's drawing surface, and `vantor --plot`.
#pragma once

#include "backplot/backplot.h"
#include "platform/platform.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace vantor {

// Draws the plot's moves in the camera's view on `surface`: white, feeds dark and solid,
// rapids light and dashed, the caret's row and the path done before it in their colours;
// with `grid`, a line every power of ten that leaves some lines in view.
PlotCounts DrawPlotOn(DrawingSurface &surface, const Backplot &plot, const PlotCamera &camera,
                      const PlotRequest &request, bool grid = false);

// vantor --plot FILE --png OUT [--view V] [--size WxH] [--rows A-B] [--dialect NAME] [--grid]:
// 0 when the PNG was written, 2 with a message on `err` otherwise (and no PNG left).
int RunPlotCommand(const std::vector<std::string> &args, const std::string &workDir,
                   std::ostream &err);
// Its usage line, for the refusals and --help.
const char *PlotCommandUsage();

} // namespace vantor
