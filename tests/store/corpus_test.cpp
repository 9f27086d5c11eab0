// Every program of the corpus loads and saves back byte for byte, and after one changed row
// only that row's bytes differ, in the file's own line-end style.
#include "store/store_internal.h"
#include "tests/store/store_fixture.h"

#include <algorithm>
#include <filesystem>

namespace vantor {
namespace {

constexpr const char *kNulFile = "haas_o78238_CORRUPT_binary.nc";

// The rows of a file as the store splits them: [start, separator end).
struct FileRow {
    size_t start, textEnd, end;
};

std::vector<FileRow> SplitRows(const std::string &bytes) {
    std::vector<FileRow> rows;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || bytes[i] == '\0') {
            size_t textEnd = i;
            if (bytes[i] == '\n' && i > start && bytes[i - 1] == '\r')
                --textEnd;
            rows.push_back({start, textEnd, i + 1});
            start = i + 1;
        }
    if (start < bytes.size())
        rows.push_back({start, bytes.size(), bytes.size()});
    return rows;
}

class CorpusRoundTrip : public StoreTest, public ::testing::WithParamInterface<std::string> {
  protected:
    std::string CopyIn() {
        std::string path = Path(GetParam());
        std::filesystem::copy_file(CorpusPath(GetParam()), path);
        LoadPath(path);
        return path;
    }
};

TEST_P(CorpusRoundTrip, SavesBackByteForByte) {
    std::string original = ReadFile(CorpusPath(GetParam()));
    std::string path = CopyIn();
    ASSERT_EQ(Store.FileOpen, 1);
    std::vector<FileRow> rows = SplitRows(original);
    // Rows of the file, then the blank final row.
    EXPECT_EQ(Store.LastRow, static_cast<RowIndex>(rows.size()));
    ASSERT_EQ(SaveFile(), Status::Ok());
    std::string saved = ReadFile(path);
    bool endsWithSeparator =
        !original.empty() && (original.back() == '\n' || original.back() == '\0');
    if (endsWithSeparator)
        EXPECT_TRUE(saved == original) << GetParam() << " changed by a save";
    else
        EXPECT_TRUE(saved == original + (Store.LfOnly ? "\n" : "\r\n"))
            << GetParam() << ": only the missing line end may be added";
}

TEST_P(CorpusRoundTrip, OneChangedRowChangesOnlyItsBytes) {
    std::string original = ReadFile(CorpusPath(GetParam()));
    std::string path = CopyIn();
    std::vector<FileRow> rows = SplitRows(original);
    ASSERT_GT(rows.size(), 2u);
    RowIndex row = static_cast<RowIndex>(rows.size() / 2);
    const FileRow &r = rows[static_cast<size_t>(row)];
    std::string text = original.substr(r.start, r.textEnd - r.start);
    ASSERT_EQ(Row(row), text.substr(0, kMaxReadLength));
    std::string changed = text.substr(0, 200) + " (checked)";
    SetRow(row, changed);
    ASSERT_EQ(SaveFile(), Status::Ok());

    std::string expected = original;
    expected.replace(r.start, r.end - r.start, changed + (Store.LfOnly ? "\n" : "\r\n"));
    bool endsWithSeparator = original.back() == '\n' || original.back() == '\0';
    if (!endsWithSeparator)
        expected += Store.LfOnly ? "\n" : "\r\n";
    EXPECT_TRUE(ReadFile(path) == expected) << GetParam();
    CloseStore();
    LoadPath(path);
    EXPECT_EQ(Row(row), changed);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRoundTrip, ::testing::ValuesIn(CorpusFiles()),
                         [](const auto &info) {
                             std::string name = info.param;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(Corpus, BinaryFileHasTooFewNulsToAsk) {
    // Its two NULs end rows like LF; the round trip above covers it without a question.
    std::string bytes = StoreTest::ReadFileForTest(CorpusPath(kNulFile));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\0'), 2);
}

// The NUL question, each answer: the binary file of the corpus behind a tape leader of NULs.
struct NulCase {
    const char *name;
    int answer;
    bool loaded;
    bool stripped;
};

class NulQuestion : public StoreTest, public ::testing::WithParamInterface<NulCase> {};

TEST_P(NulQuestion, AnswerDecides) {
    const NulCase &c = GetParam();
    std::string original = std::string(8, '\0') + ReadFile(CorpusPath(kNulFile));
    std::string path = Write("binary.nc", original);
    ui.ExpectMessageBox(c.answer, path + " has NULLs. Do you wish to strip them? ");
    MutableStore.CurrentFile = path;
    MutableStore.FileOpen = 0;
    LoadFileTellingUser(); // the question is the shell's box
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes().back().caption, "VidoVizi");
    EXPECT_EQ(ui.MessageBoxes().back().flags & MB_BUTTONMASK, MB_YESNOCANCEL);
    EXPECT_EQ(Store.FileOpen, c.loaded ? 1 : 0);
    std::string withoutNuls;
    for (char ch : original)
        if (ch != '\0')
            withoutNuls += ch;
    EXPECT_TRUE(ReadFile(path) == (c.stripped ? withoutNuls : original));
    if (c.loaded) {
        EXPECT_EQ(Store.LastRow, static_cast<RowIndex>(SplitRows(ReadFile(path)).size()));
    }
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"binary.nc"});
}

INSTANTIATE_TEST_SUITE_P(Answers, NulQuestion,
                         ::testing::Values(NulCase{"Yes", IDYES, true, true},
                                           NulCase{"No", IDNO, true, false},
                                           NulCase{"Cancel", IDCANCEL, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StoreTest, FiveNulsAreNotAskedAbout) {
    std::string path = Write("five.nc", std::string("A\0\0\0\0\0B\n", 8));
    LoadPath(path);
    EXPECT_EQ(Store.LastRow, 6); // every NUL ends a row
}

TEST_F(StoreTest, StripNullsWritesTargetAndDeletesSource) {
    std::string source = Write("s.nc", std::string("A\0B\0\n", 5));
    std::string target = Path("t.nc");
    EXPECT_EQ(StripNulls(source, target), Status::Ok());
    EXPECT_EQ(ReadFile(target), "AB\n");
    EXPECT_FALSE(FileExists(source));
    EXPECT_EQ(StripNulls(Path("missing.nc"), target).What, Status::Kind::Open);
    EXPECT_EQ(ReadFile(target), "AB\n");
}

TEST_F(StoreTest, MoveFileContentsReplacesTarget) {
    std::string source = Write("s.nc", "new\n");
    std::string target = Write("t.nc", "old\n");
    EXPECT_EQ(MoveFileContents(source, target), Status::Ok());
    EXPECT_EQ(ReadFile(target), "new\n");
    EXPECT_FALSE(FileExists(source));
    EXPECT_FALSE(MoveFileContents(source, target).ok());
}

} // namespace
} // namespace vantor
