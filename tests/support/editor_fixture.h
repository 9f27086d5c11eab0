// The whole editor on the headless platform in a fresh home directory. Most tests start it
// on a file, drive it with keys, characters, mouse and commands, script the dialogs and
// message boxes it will ask, and read back the screen grid, the caret, the store and the
// file on disk.
#pragma once

#include "platform/headless/headless_platform.h"
#include "store/line_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor {

class EditorSession {
  public:
    explicit EditorSession(int clientWidth = 800, int clientHeight = 600);
    // A session in a home directory that outlives it (the editor's start after another one
    // in the same place, as after a crash).
    explicit EditorSession(const std::string &existingHome);
    ~EditorSession();
    EditorSession(const EditorSession &) = delete;
    EditorSession &operator=(const EditorSession &) = delete;

    HeadlessPlatform ui;
    // A fresh directory, the current directory while the session lives, and the editor's
    // home directory ($VANTOR_HOME) and temporary root ($TMPDIR) too.
    std::string home;

    // Starts the editor with the words of a command line (those after the program name).
    // Returns the start-up's result: 0 when it handed over or ended, 1 when the editor runs.
    int Start(const std::vector<std::string> &args = {});
    // Writes `content` to home/name and starts the editor on it; returns the path.
    std::string Open(const std::string &content, const std::string &name = "part.nc");
    // Copies a program of the shared corpus into home and starts the editor on it.
    std::string OpenCorpus(const std::string &corpusName);

    std::string WriteFile(const std::string &name, const std::string &content) const;
    static std::string ReadFile(const std::string &path);
    static std::string CorpusPath(const std::string &corpusName);

    // ---- input ---------------------------------------------------------------------
    LRESULT Command(int id);
    void Key(int virtualKey, bool shift = false, bool ctrl = false) {
        ui.PressKey(virtualKey, shift, ctrl);
    }
    void Type(const std::string &text) { ui.TypeText(text); }
    // Mouse at a cell (column, screen row); the pointer is put in the middle of the cell.
    void MouseDown(int column, int screenRow);
    void MouseMove(int column, int screenRow, bool leftHeld = true);
    void MouseUp(int column, int screenRow);
    void Scroll(int code, int position = 0);

    // ---- reading -------------------------------------------------------------------
    // A row's text as the store holds it now; the pending row's text is its edited text.
    // Leaves the view's edit buffer and the pending state as they were.
    std::string StoreRow(RowIndex row);
    char StoreRowType(RowIndex row);
    std::vector<std::string> StoreRows(); // rows 0..LastRow
    std::string ScreenRow(int screenRow) const { return ui.RowTextTrimmed(screenRow); }
    Color TextColorAt(int column, int screenRow) const { return ui.CellAt(column, screenRow).text; }
    Color BackgroundAt(int column, int screenRow) const {
        return ui.CellAt(column, screenRow).background;
    }
    // Fails the current test for every message box, file dialog or dialog that was asked
    // without a script, or scripted and never asked.
    void ExpectNoSurprises();

  private:
    void Enter();
    std::string previousDir_;
    std::vector<std::pair<std::string, std::string>> savedEnv_; // name, value ("\1": unset)
    bool ownHome_ = true;
    bool started_ = false;
};

// A test with an EditorSession named `ed`, checked for unscripted questions at the end.
class EditorTest : public ::testing::Test {
  protected:
    void TearDown() override { ed.ExpectNoSurprises(); }
    EditorSession ed;
};

// The names in a directory, sorted.
std::vector<std::string> FileNames(const std::string &dir);

} // namespace vantor
