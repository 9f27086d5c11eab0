// Shared pieces of the text view tests: the editor opened on a text in a maximized-size
// window, and readers for what the grid shows.
#pragma once

#include "app/app.h"
#include "app/main_window.h"
#include "colors/color_table.h"
#include "resources/resources.h"
#include "tests/support/editor_fixture.h"
#include "view/view.h"

#include <string>
#include <vector>

namespace vantor {

// 800 x 600 pixels in 8 x 16 cells: 100 columns, screen rows 0..34.
class ViewTest : public EditorTest {
  protected:
    static constexpr int kColumns = 100;
    static constexpr int kLastScreenRow = 34;

    void Open(const std::string &text) {
        ed.Open(text);
        Shown(ed);
    }
    // The window opens maximized and gets the focus: the size message gives the view its
    // grid, the focus its caret.
    static void Shown(EditorSession &session, int width = 800, int height = 600) {
        session.ui.Resize(width, height);
        session.ui.Send(WM_SETFOCUS);
    }
    // A file of `n` rows "N<10*i> X<i>" (rows 0..n-1, then the empty final row).
    static std::string Rows(int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "N" + std::to_string(10 * (i + 1)) + " X" + std::to_string(i) + "\n";
        return text;
    }
    static std::string RowText(int i) {
        return "N" + std::to_string(10 * (i + 1)) + " X" + std::to_string(i);
    }
    bool Inverse(int column, int screenRow) const {
        return ed.BackgroundAt(column, screenRow) == kBlack;
    }
    // Columns [from, to) of a screen row shown inverse, and the cells beside them not.
    void ExpectInverseSpan(int screenRow, int from, int to) const {
        for (int c = std::max(0, from - 2); c < to + 2; ++c)
            EXPECT_EQ(Inverse(c, screenRow), c >= from && c < to)
                << "column " << c << " of screen row " << screenRow;
    }
    bool RowInverse(int screenRow) const { return Inverse(0, screenRow) && Inverse(60, screenRow); }
    void Caret(int column, int screenRow) const {
        EXPECT_EQ(ed.ui.CaretColumn(), column);
        EXPECT_EQ(ed.ui.CaretRow(), screenRow);
    }
    void Repaint() { ed.ui.Send(WM_PAINT); }
    void MoveRight(int n) {
        for (int i = 0; i < n; ++i)
            ed.Key(VK_RIGHT);
    }
    void MoveDown(int n) {
        for (int i = 0; i < n; ++i)
            ed.Key(VK_DOWN);
    }
    // The pointer has been over the window once, so a drag can start.
    void PointerEnters() { ed.MouseMove(0, 0, false); }
};

// The caret's columns from Home to End by Right on the caret's row: each stop on the way out,
// End at the last, and each stop again on the way back by Left.
inline void ExpectCaretStops(EditorSession &ed, const std::vector<int> &stops, int row) {
    for (size_t k = 0; k < stops.size(); ++k) {
        EXPECT_EQ(ed.ui.CaretColumn(), stops[k]) << "row " << row << " stop " << k;
        ed.Key(VK_RIGHT);
    }
    ed.Key(VK_END);
    EXPECT_EQ(ed.ui.CaretColumn(), stops.back()) << "row " << row;
    for (size_t k = stops.size(); k-- > 0;) {
        EXPECT_EQ(ed.ui.CaretColumn(), stops[k]) << "row " << row << " back " << k;
        ed.Key(VK_LEFT);
    }
}

} // namespace vantor
