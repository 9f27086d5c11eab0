#include "motion/motion.h"

#include <cmath>
#include <cstdio>

namespace vantor {

namespace {

std::string Num(double v) {
    if (std::fabs(v) < 5e-7)
        v = 0;
    char text[48];
    std::snprintf(text, sizeof text, "%.6f", v);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string Json(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string Duration(double s) {
    long t = std::lround(s);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
    return text;
}

} // namespace

double InProgramUnits(const MotionFigures &f, int axis, double mm) {
    return f.Inch && axis < 3 ? mm / 25.4 : mm;
}

std::string InfoJson(const std::string &file, const MotionFigures &f) {
    auto L = [&](double mm) { return Num(InProgramUnits(f, 0, mm)); };
    std::string o = "{";
    o += "\"file\":" + Json(file);
    o += ",\"dialect\":" + Json(DialectName(f.Dialect));
    o += std::string(",\"units\":\"") + (f.Inch ? "inch" : "mm") + "\"";
    o += ",\"rows\":" + std::to_string(f.Rows);
    for (int which = 0; which < 2; ++which) {
        const AxisExtent *ext = which == 0 ? f.Extents : f.FeedExtents;
        o += which == 0 ? ",\"extents\":{" : ",\"feed_extents\":{";
        bool first = true;
        for (int a = 0; a < kAxisCount; ++a) {
            if (!ext[a].Moved)
                continue;
            o += std::string(first ? "" : ",") + "\"" + kAxisLetters[a] + "\":[" +
                 Num(InProgramUnits(f, a, ext[a].Min)) + "," +
                 Num(InProgramUnits(f, a, ext[a].Max)) + "]";
            first = false;
        }
        o += "}";
    }
    o += ",\"length\":{\"rapid\":" + L(f.RapidLength) + ",\"feed\":" + L(f.FeedLength) + "}";
    o += ",\"moves\":{\"rapid\":" + std::to_string(f.RapidMoves) +
         ",\"linear\":" + std::to_string(f.LinearMoves) + ",\"arc\":" + std::to_string(f.ArcMoves) +
         "}";
    o += ",\"time\":{\"nominal_s\":" + Num(f.NominalSeconds) +
         ",\"accel_s\":" + Num(f.AccelSeconds) + "}";
    o += ",\"tools\":[";
    for (size_t i = 0; i < f.Tools.size(); ++i) {
        const ToolFigures &t = f.Tools[i];
        o += std::string(i ? "," : "") + "{\"tool\":" + std::to_string(t.Tool) +
             ",\"first_row\":" + std::to_string(t.FirstRow) +
             ",\"feed_length\":" + L(t.FeedLength) + ",\"seconds\":" + Num(t.Seconds) + "}";
    }
    o += "],\"problems\":[";
    for (size_t i = 0; i < f.Problems.size(); ++i) {
        const Problem &p = f.Problems[i];
        o += std::string(i ? "," : "") + "{\"row\":" + std::to_string(p.Row) +
             ",\"kind\":" + Json(ProblemKindName(p.Kind)) + ",\"message\":" + Json(p.Message) + "}";
    }
    o += "]}\n";
    return o;
}

std::string InfoText(const std::string &file, const MotionFigures &f) {
    std::string unit = f.Inch ? "in" : "mm";
    auto L = [&](double mm) { return Num(InProgramUnits(f, 0, mm)); };
    std::string o;
    o += "File:      " + file + "\n";
    o += "Dialect:   " + std::string(DialectName(f.Dialect)) + "\n";
    o += "Units:     " + std::string(f.Inch ? "inch" : "mm") + "\n";
    o += "Rows:      " + std::to_string(f.Rows) + "\n";
    o += "Extents (work coordinates; all moves / feed moves):\n";
    for (int a = 0; a < kAxisCount; ++a) {
        if (!f.Extents[a].Moved)
            continue;
        o += std::string("  ") + kAxisLetters[a] + "  " +
             Num(InProgramUnits(f, a, f.Extents[a].Min)) + " .. " +
             Num(InProgramUnits(f, a, f.Extents[a].Max));
        if (f.FeedExtents[a].Moved)
            o += "   feed " + Num(InProgramUnits(f, a, f.FeedExtents[a].Min)) + " .. " +
                 Num(InProgramUnits(f, a, f.FeedExtents[a].Max));
        o += "\n";
    }
    o += "Length:    rapid " + L(f.RapidLength) + " " + unit + ", feed " + L(f.FeedLength) + " " +
         unit + "\n";
    o += "Moves:     rapid " + std::to_string(f.RapidMoves) + ", linear " +
         std::to_string(f.LinearMoves) + ", arc " + std::to_string(f.ArcMoves) + "\n";
    o += "Time (estimates): nominal " + Duration(f.NominalSeconds) + " (" + Num(f.NominalSeconds) +
         " s), with acceleration " + Duration(f.AccelSeconds) + " (" + Num(f.AccelSeconds) +
         " s)\n";
    o += "Tools:\n";
    for (const ToolFigures &t : f.Tools)
        o += "  T" + std::to_string(t.Tool) + "  first row " + std::to_string(t.FirstRow) +
             ", feed " + L(t.FeedLength) + " " + unit + ", " + Duration(t.Seconds) + "\n";
    o += "Problems: " + std::to_string(f.Problems.size()) + "\n";
    for (const Problem &p : f.Problems)
        o += "  row " + std::to_string(p.Row) + ": " + std::string(ProblemKindName(p.Kind)) + ": " +
             p.Message + "\n";
    return o;
}

} // namespace vantor
