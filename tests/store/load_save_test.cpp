// Loading files into the store and writing them back: rows, line ends, the final row.
#include "store/store_internal.h"
#include "tests/store/store_fixture.h"

#include <algorithm>
#include <filesystem>

namespace vantor {
namespace {

struct LoadCase {
    const char *name;
    std::string content;
    std::vector<std::string> rows;
    std::string types;
    bool lfOnly;
};

class LoadCases : public StoreTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadCases, RowsAndTypes) {
    const LoadCase &c = GetParam();
    LoadText(c.content);
    EXPECT_EQ(Store.FileOpen, 1);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(Types(), c.types);
    EXPECT_EQ(Store.LastRow, static_cast<RowIndex>(c.rows.size()) - 1);
    EXPECT_EQ(Store.LfOnly, c.lfOnly);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadCases,
    ::testing::Values(LoadCase{"TwoLines", "A\nB\n", {"A", "B", ""}, "OOO", true},
                      LoadCase{"NoFinalLineEnd", "A\nB", {"A", "B", ""}, "OOB", true},
                      LoadCase{"CrLf", "A\r\nB\r\n", {"A", "B", ""}, "OOO", false},
                      LoadCase{"CrLfNoFinal", "A\r\nB", {"A", "B", ""}, "OOB", false},
                      LoadCase{"EmptyLines", "\n\nX\n", {"", "", "X", ""}, "OOOO", true},
                      LoadCase{
                          "FewNulsSeparate", std::string("A\0B\n", 4), {"A", "B", ""}, "OOO", true},
                      LoadCase{"LoneCrIsText", "A\rB\n", {"A\rB", ""}, "OO", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StoreTest, EmptyFileGetsOneLineEndAndOneRow) {
    std::string path = LoadText("");
    EXPECT_EQ(ReadFile(path), "\n");
    EXPECT_EQ(Rows(), std::vector<std::string>{""});
    EXPECT_EQ(Store.LastRow, 0);
}

TEST_F(StoreTest, MissingFileIsCreatedWithOneLineEnd) {
    std::string path = Path("new.nc");
    LoadPath(path);
    EXPECT_EQ(Store.FileOpen, 1);
    EXPECT_EQ(ReadFile(path), "\n");
    EXPECT_EQ(Rows(), std::vector<std::string>{""});
}

TEST_F(StoreTest, FileInMissingDirectoryIsNotOpened) {
    MutableStore.CurrentFile = Path("nowhere/part.nc");
    Status loaded = LoadFile();
    EXPECT_EQ(Store.FileOpen, 0);
    EXPECT_EQ(Store.CurrentFile, "");
    EXPECT_TRUE(FailedSaying(loaded, NotOpenedMessage, Path("nowhere/part.nc") + " not opened"));
    EXPECT_EQ(NotOpenedMessage(loaded).Caption, "Access Denied");
}

TEST_F(StoreTest, ExactlyFiveThousandLinesBeginSecondSegmentWithFinalRow) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "L" + std::to_string(i) + "\n";
    LoadText(text);
    EXPECT_EQ(Store.LastRow, 5000);
    ASSERT_EQ(Store.SegmentCount, 2);
    EXPECT_EQ(Store.Segments[1].FirstRow, 5000);
    EXPECT_EQ(Row(4999), "L4999");
    EXPECT_EQ(Row(5000), "");
    // Nothing is written for rows unchanged since loading: both segments are stretches of
    // the file, the second beginning where the first ends.
    EXPECT_TRUE(Store.Segments[0].InFile);
    EXPECT_TRUE(Store.Segments[1].InFile);
    EXPECT_EQ(Store.Segments[0].FileOffset, 0u);
    EXPECT_EQ(Store.Segments[0].FileEnd, text.size());
    EXPECT_EQ(Store.Segments[1].FileOffset, text.size());
    EXPECT_EQ(Store.Segments[1].FileEnd, text.size());
    EXPECT_EQ(Store.Segments[0].Name, "");
    EXPECT_EQ(Store.Segments[1].Name, "");
}

// What the user did, and the bytes a save must give.
struct SaveCase {
    const char *name;
    std::string content;
    std::function<void(StoreTest &)> edit;
    std::string saved;
};

class SaveCases : public StoreTest, public ::testing::WithParamInterface<SaveCase> {
  public:
    using StoreTest::SetRow;
};

TEST_P(SaveCases, WritesEveryRowOnceWithOneLineEnd) {
    const SaveCase &c = GetParam();
    std::string path = LoadText(c.content);
    c.edit(*this);
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_EQ(ReadFile(path), c.saved);
    EXPECT_EQ(Store.Modified, 0);
    // Loaded and saved again, nothing more is added.
    CloseStore();
    LoadPath(path);
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_EQ(ReadFile(path), c.saved);
}

void Nothing(StoreTest &) {}

INSTANTIATE_TEST_SUITE_P(
    Edits, SaveCases,
    ::testing::Values(
        SaveCase{"UnchangedLf", "A\nB\n", Nothing, "A\nB\n"},
        SaveCase{"UnchangedCrLf", "A\r\nB\r\n", Nothing, "A\r\nB\r\n"},
        SaveCase{"NoFinalLineEndGetsOne", "A\nB", Nothing, "A\nB\n"},
        SaveCase{"TypedOnFinalRowAfterUnendedLine", "A\nB",
                 [](StoreTest &) { TypePendingRow(Store.LastRow, "C"); }, "A\nB\nC\n"},
        SaveCase{"M30OnFinalRow", "A\nB\n", [](StoreTest &) { WriteRowText(Store.LastRow, "M30"); },
                 "A\nB\nM30\n"},
        SaveCase{"EnterOnFinalRowAddsOneEmptyLine", "A\n",
                 [](StoreTest &) { SplitRow(Store.LastRow, 0); }, "A\n\n"},
        SaveCase{"ChangedRowCrLf", "A\r\nB\r\nC\r\n", [](StoreTest &) { WriteRowText(1, "X1"); },
                 "A\r\nX1\r\nC\r\n"},
        SaveCase{"ChangedRowLf", "A\nB\nC\n", [](StoreTest &) { WriteRowText(1, "X1"); },
                 "A\nX1\nC\n"},
        SaveCase{"ChangedUnendedLastLine", "A\nB", [](StoreTest &) { WriteRowText(1, "Z"); },
                 "A\nZ\n"},
        SaveCase{"ChangedRowAfterUnendedLine", "A\nB",
                 [](StoreTest &) {
                     WriteRowText(2, "C");
                     SplitRow(2, 1);
                 },
                 "A\nB\nC\n"},
        SaveCase{"BlankRowsInsertedCrLf", "A\r\nB\r\n", [](StoreTest &) { InsertBlankRows(1, 2); },
                 "A\r\n\r\n\r\nB\r\n"},
        SaveCase{"RowsDeleted", "A\nB\nC\nD\n", [](StoreTest &) { DeleteRows(1, 2); }, "A\nD\n"},
        SaveCase{"DeleteFirstRows", "A\nB\nC\n", [](StoreTest &) { DeleteRows(0, 2); }, "C\n"},
        SaveCase{"MixedLineEndsKept", "A\r\nB\nC\r\n", [](StoreTest &) { WriteRowText(2, "Q"); },
                 "A\r\nB\nQ\r\n"},
        SaveCase{"NulSeparatorsKept", std::string("A\0B\nC\n", 6),
                 [](StoreTest &) { WriteRowText(2, "Q"); }, std::string("A\0B\nQ\n", 6)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StoreTest, DeletingEveryRowLeavesOneEmptyRowAndSavesEmptyFile) {
    std::string path = LoadText("A\nB\nC\n");
    DeleteRows(0, Store.LastRow + 1);
    EXPECT_EQ(Store.LastRow, 0);
    EXPECT_EQ(Row(0), "");
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_EQ(ReadFile(path), "");
}

TEST_F(StoreTest, OnlyTheChangedRowDiffers) {
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "N" + std::to_string(i * 10) + " G01 X" + std::to_string(i) + "\r\n";
    std::string path = LoadText(text);
    SetRow(3, "N30 G00 X99");
    ASSERT_EQ(SaveFile(), Status::Ok());
    std::string expected = text;
    size_t at = expected.find("N30 G01 X3\r\n");
    expected.replace(at, std::string("N30 G01 X3").size(), "N30 G00 X99");
    EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(StoreTest, SaveAsWritesNewFileAndLeavesOriginal) {
    std::string path = LoadText("A\nB\n");
    SetRow(0, "Z");
    std::string other = Path("copy.nc");
    ASSERT_EQ(SaveFileAs(other), Status::Ok());
    EXPECT_EQ(ReadFile(other), "Z\nB\n");
    EXPECT_EQ(ReadFile(path), "A\nB\n");
    EXPECT_EQ(Store.Modified, 0);
}

TEST_F(StoreTest, WorkingCopyLeavesFileAndModifiedAlone) {
    std::string path = LoadText("A\nB\n");
    SetRow(1, "Y");
    std::string copy = SavedWorkingCopy();
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(copy, Store.WorkingCopyPath);
    EXPECT_EQ(copy.rfind(JoinPath(Store.WorkDir, "Tst1DX"), 0), 0u);
    EXPECT_EQ(ReadFile(copy), "A\nY\n");
    EXPECT_EQ(ReadFile(path), "A\nB\n");
    EXPECT_EQ(Store.Modified, 1);
}

TEST_F(StoreTest, SaveKeepsPermissionBitsAndReplacesThroughSymlink) {
    std::string real = Write("real.nc", "A\nB\n");
    std::filesystem::permissions(real, std::filesystem::perms(0640));
    std::string link = Path("link.nc");
    std::filesystem::create_symlink(real, link);
    LoadPath(link);
    SetRow(0, "Q");
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "Q\nB\n");
    EXPECT_EQ(std::filesystem::status(real).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"link.nc", "real.nc"}));
}

TEST_F(StoreTest, AskSaveChangesAnswers) {
    LoadText("A\n");
    const std::pair<int, int> answers[] = {{IDYES, 1}, {IDNO, 0}, {IDCANCEL, -1}};
    for (auto [button, result] : answers) {
        ui.ExpectMessageBox(button, "Save current changes? " + Store.CurrentFile);
        EXPECT_EQ(AskSaveChanges(), result);
        EXPECT_EQ(ui.MessageBoxes().back().caption, "VidoVizi");
    }
}

TEST_F(StoreTest, ReloadEmptiesTheChangeFileAndLeavesNoOldSegments) {
    std::string path = LoadText("A\nB\n");
    SetRow(0, "Q");
    ASSERT_EQ(SaveFile(), Status::Ok());
    std::vector<std::string> before = WorkFileNames();
    const std::string changed = Store.Segments[0].Name; // row 0's segment got a file
    ASSERT_NE(std::find(before.begin(), before.end(), changed), before.end());
    CloseStore();
    LoadPath(path);
    EXPECT_EQ(Types(), "OOO");
    EXPECT_EQ(std::filesystem::file_size(Store.ChangeFilePath), 0u);
    // The reload keeps every work file but the segment file of the rows before it.
    before.erase(std::find(before.begin(), before.end(), changed));
    EXPECT_EQ(WorkFileNames(), before);
}

// What a load and a save tell the caller's progress hook: the phase first, then the rows
// reached in order (row 0 at once, later ones as time goes by), then the end; the store
// shows nothing itself.
struct ProgressLog {
    std::vector<ProgressPhase> phases;
    std::vector<std::int32_t> rows;
    Progress Hook() {
        Progress p;
        p.Context = this;
        p.Phase = [](void *log, ProgressPhase phase) {
            static_cast<ProgressLog *>(log)->phases.push_back(phase);
        };
        p.Row = [](void *log, std::int32_t row) {
            static_cast<ProgressLog *>(log)->rows.push_back(row);
        };
        return p;
    }
};

TEST_F(StoreTest, LoadAndSaveReportTheirPhasesAndRowsToTheHook) {
    std::string text;
    for (int i = 0; i < 12000; ++i)
        text += "N" + std::to_string(i) + " X1\n";
    std::string path = Write("long.nc", text);
    MutableStore.CurrentFile = path;
    ProgressLog load;
    LoadOptions options;
    options.progress = load.Hook();
    ASSERT_EQ(LoadFile(options), Status::Ok());
    EXPECT_EQ(load.phases,
              (std::vector<ProgressPhase>{ProgressPhase::Loading, ProgressPhase::Ended}));
    ASSERT_FALSE(load.rows.empty());
    EXPECT_EQ(load.rows.front(), 0);
    EXPECT_TRUE(std::is_sorted(load.rows.begin(), load.rows.end()));
    EXPECT_LE(load.rows.back(), Store.LastRow);

    SetRow(11000, "N11000 X2");
    ProgressLog save;
    ASSERT_EQ(SaveFile(save.Hook()), Status::Ok());
    EXPECT_EQ(save.phases, std::vector<ProgressPhase>{ProgressPhase::Saving});
    EXPECT_TRUE(std::is_sorted(save.rows.begin(), save.rows.end()));
    EXPECT_TRUE(ui.StatusField(STATUS_MESSAGE).empty()) << "the store wrote the status line";
}

} // namespace
} // namespace vantor
