#include "tests/support/editor_fixture.h"

#include "app/app.h"
#include "app/main_window.h"
#include "store/store_internal.h"
#include "tests/support/test_directory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace vantor {

namespace fs = std::filesystem;

EditorSession::EditorSession(int clientWidth, int clientHeight) : ui(clientWidth, clientHeight) {
    home = MakeTestDirectory("vantor-test");
    Enter();
}

EditorSession::EditorSession(const std::string &existingHome)
    : home(existingHome), ownHome_(false) {
    Enter();
}

void EditorSession::Enter() {
    previousDir_ = fs::current_path().string();
    fs::current_path(home);
    for (const char *name : {"VANTOR_HOME", "TMPDIR"}) {
        const char *value = std::getenv(name);
        savedEnv_.emplace_back(name, value ? value : "\1");
        ::setenv(name, home.c_str(), 1);
    }
    ResetAllState();
    SetPlatform(&ui);
}

EditorSession::~EditorSession() {
    if (started_ && ui.WindowExists()) {
        // Leave without questions: the test has checked what it wanted.
        MutableStore.Modified = 0;
        MutableStore.MergeBackup.Set = false;
        ui.Send(WM_CLOSE);
    }
    CloseStore();
    SetPlatform(nullptr);
    for (const auto &[name, value] : savedEnv_) {
        if (value == "\1")
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    std::error_code ec;
    fs::current_path(previousDir_, ec);
    if (ownHome_)
        fs::remove_all(home, ec);
}

int EditorSession::Start(const std::vector<std::string> &args) {
    started_ = true;
    return StartEditor(args);
}

std::string EditorSession::Open(const std::string &content, const std::string &name) {
    std::string path = WriteFile(name, content);
    Start({path});
    return path;
}

std::string EditorSession::CorpusPath(const std::string &corpusName) {
    return std::string(VANTOR_CORPUS_DIR) + "/" + corpusName;
}

std::string EditorSession::OpenCorpus(const std::string &corpusName) {
    std::string path = home + "/" + corpusName;
    fs::copy_file(CorpusPath(corpusName), path, fs::copy_options::overwrite_existing);
    Start({path});
    return path;
}

std::string EditorSession::WriteFile(const std::string &name, const std::string &content) const {
    std::string path = name.find('/') == 0 ? name : home + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return path;
}

std::string EditorSession::ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

LRESULT EditorSession::Command(int id) { return ui.Send(WM_COMMAND, static_cast<WPARAM>(id), 0); }

namespace {
LPARAM CellPoint(int column, int screenRow, const HeadlessPlatform &ui) {
    int x = column * ui.FontCellWidth() + ui.FontCellWidth() / 2;
    int y = screenRow * ui.FontCellHeight() + ui.FontCellHeight() / 2;
    return MakeLParam(x, y);
}
} // namespace

void EditorSession::MouseDown(int column, int screenRow) {
    ui.SetKeyDown(VK_LBUTTON, true);
    ui.Send(WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(column, screenRow, ui));
}

void EditorSession::MouseMove(int column, int screenRow, bool leftHeld) {
    ui.Send(WM_MOUSEMOVE, leftHeld ? MK_LBUTTON : 0, CellPoint(column, screenRow, ui));
}

void EditorSession::MouseUp(int column, int screenRow) {
    ui.SetKeyDown(VK_LBUTTON, false);
    ui.Send(WM_LBUTTONUP, 0, CellPoint(column, screenRow, ui));
}

void EditorSession::Scroll(int code, int position) {
    ui.Send(WM_VSCROLL, MakeWParam(code, position), 0);
}

std::string EditorSession::StoreRow(RowIndex row) {
    if (row == Store.PendingRow)
        return std::string(PendingText());
    return std::string(ReadRowText(row).Text);
}

char EditorSession::StoreRowType(RowIndex row) { return ReadRowText(row).Type; }

std::vector<std::string> EditorSession::StoreRows() {
    std::vector<std::string> rows;
    for (RowIndex r = 0; r <= Store.LastRow; ++r)
        rows.push_back(StoreRow(r));
    return rows;
}

void EditorSession::ExpectNoSurprises() {
    for (const std::string &f : ui.Failures())
        ADD_FAILURE() << f;
    ui.ClearFailures();
}

std::vector<std::string> FileNames(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace vantor
