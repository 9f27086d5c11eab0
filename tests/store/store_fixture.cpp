#include "tests/store/store_fixture.h"

#include "app/app_internal.h"
#include "store/paths.h"
#include "store/store_internal.h"
#include "tests/support/test_directory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vantor {

namespace fs = std::filesystem;

namespace {

std::string typedText;
std::string_view TypedText() { return typedText; }

} // namespace

void TypePendingRow(RowIndex row, const std::string &text) {
    typedText = text;
    SetPendingTextSource(&TypedText);
    MarkRowPending(row);
}

void StoreTest::SetUp() {
    viewPendingText = SetPendingTextSource(nullptr);
    SetPendingTextSource(viewPendingText);
    dir = MakeTestDirectory("vantor-store");
    ResetAllState();
    SetStoreNoticeHook(nullptr); // the store alone: its notices are kept for the test to take
    SetPlatform(&ui);
    MutableApp.HomeDir = dir;
    MutableStore.WorkDir = JoinPath(dir, "work");
    fs::create_directory(Store.WorkDir);
    MutableStore.InstanceTag = "Tst1";
    MutableStore.ChangeFilePath = JoinPath(MutableStore.WorkDir, "Tst1chng.txt");
}

void StoreTest::TearDown() {
    SetFileIo(nullptr);
    for (const std::string &f : ui.Failures())
        ADD_FAILURE() << f;
    for (const StoreNotice &n : TakeStoreNotices())
        ADD_FAILURE() << "a notice no test looked at: " << NoticeMessage(n).Text;
    CloseStore();
    ResetStoreState();
    SetPlatform(nullptr);
    SetPendingTextSource(viewPendingText);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void StoreTest::ExpectNotices(const std::vector<std::string> &texts) {
    std::vector<StoreNotice> notices = TakeStoreNotices();
    ASSERT_EQ(notices.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_NE(NoticeMessage(notices[i]).Text.find(texts[i]), std::string::npos)
            << NoticeMessage(notices[i]).Text << " where \"" << texts[i] << "\" was expected";
}

std::string StoreTest::Path(const std::string &name) const { return JoinPath(dir, name); }

std::string StoreTest::Write(const std::string &name, const std::string &content) const {
    std::string path = name.find('/') == 0 ? name : Path(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return path;
}

std::string StoreTest::ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string StoreTest::LoadText(const std::string &content, const std::string &name) {
    std::string path = Write(name, content);
    LoadPath(path);
    return path;
}

void StoreTest::LoadPath(const std::string &path) {
    MutableStore.CurrentFile = path;
    FindCurrentFileDir();
    // Whatever the load would ask or tell is unexpected here, as a box was.
    LoadOptions options;
    options.AskAboutNulls = [](const std::string &p) {
        ADD_FAILURE() << "NUL question asked for " << p;
        return NulAnswer::Cancel;
    };
    options.Note = [](const Status &note) {
        ADD_FAILURE() << "load note: " << LoadNoteMessage(note).Text;
    };
    Status loaded = LoadFile(options);
    EXPECT_TRUE(loaded.ok()) << NotOpenedMessage(loaded).Text;
    MutableStore.Modified = 0;
}

std::string StoreTest::Row(RowIndex row) { return std::string(ReadRowText(row).Text); }

std::vector<std::string> StoreTest::Rows() {
    std::vector<std::string> rows;
    for (RowIndex r = 0; r <= Store.LastRow; ++r)
        rows.push_back(Row(r));
    return rows;
}

std::string StoreTest::Types() {
    std::string types;
    for (RowIndex r = 0; r <= Store.LastRow; ++r)
        types += ReadRowText(r).Type;
    return types;
}

void StoreTest::SetRow(RowIndex row, const std::string &text) {
    WriteRowText(row, text);
    MutableStore.Modified = 1;
}

std::vector<std::string> StoreTest::DirectoryNames() const {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir))
        if (e.path().filename() != "work")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> StoreTest::WorkFileNames() {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(Store.WorkDir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string CorpusPath(const std::string &name) {
    return std::string(VANTOR_CORPUS_DIR) + "/" + name;
}

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(VANTOR_CORPUS_DIR))
        if (e.is_regular_file() && e.path().filename() != "SOURCES.md")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace vantor
