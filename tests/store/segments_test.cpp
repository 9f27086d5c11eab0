// Where the entries of the rows lie: segments described by the loaded file itself (a load and
// the load after a save write nothing), segment files for the segments that changed, and
// entries written out of order held in memory until many are gathered.
#include "tests/store/store_fixture.h"

#include "store/journal.h"
#include "store/store_internal.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vantor {
namespace {

namespace fs = std::filesystem;
using store_detail::HoldsEntries;

// The rows a file holds as a load must show them: split after every LF or NUL, the CR before
// an LF belonging to the line end; a last line without a line end gets a blank row after it.
std::vector<std::string> RowsOf(const std::string &text) {
    std::vector<std::string> rows(1);
    for (char c : text) {
        if (c == '\n' || c == '\0') {
            if (c == '\n' && !rows.back().empty() && rows.back().back() == '\r')
                rows.back().pop_back();
            rows.emplace_back();
        } else {
            rows.back() += c;
        }
    }
    if (!rows.back().empty())
        rows.emplace_back();
    for (std::string &row : rows)
        if (row.size() > static_cast<size_t>(kMaxReadLength))
            row.resize(kMaxReadLength); // what ReadRowText shows of an overlong row
    return rows;
}

std::string Lines(int count, const char *end = "\n", int every = 1) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "N" + std::to_string(i * 10) + " X" + std::to_string(i % 97) +
                (i % every == every - 1 ? end : "\n");
    return text;
}

// What a user sees of every row, and what a save of it would write.
struct Seen {
    std::vector<std::string> rows;
    std::string types;
    std::string saved;
    bool operator==(const Seen &) const = default;
};

Seen SeeStore() {
    Seen s;
    for (RowIndex r = 0; r <= Store.LastRow; ++r) {
        const RowText read = ReadRowText(r);
        s.types += read.Type;
        s.rows.emplace_back(read.Text);
    }
    std::string copy = SavedWorkingCopy();
    s.saved = StoreTest::ReadFileForTest(copy);
    fs::remove(copy);
    return s;
}

struct LoadCase {
    const char *name;
    std::string text;
};

class LoadCuts : public StoreTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadCuts, SegmentsAreStretchesOfTheFileOfFiveThousandRows) {
    const std::string &text = GetParam().text;
    LoadText(text);
    std::vector<std::string> rows = RowsOf(text);
    ASSERT_EQ(Store.LastRow + 1, static_cast<RowIndex>(rows.size()));
    // Where each row begins in the file.
    std::vector<std::uint64_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || text[i] == '\0')
            starts.push_back(i + 1);
    bool blankAdded = starts.size() < rows.size(); // no line end at the end of the file
    int described = Store.SegmentCount - (blankAdded ? 1 : 0);
    for (int k = 0; k < Store.SegmentCount; ++k) {
        const Segment &s = Store.Segments[k];
        EXPECT_EQ(s.FirstRow, k * kRowsPerLoadSegment) << "segment " << k;
        if (k >= described)
            continue; // the last one took the blank row after the last line
        EXPECT_TRUE(s.InFile) << "segment " << k;
        EXPECT_EQ(s.FileOffset, starts[static_cast<size_t>(s.FirstRow)]) << "segment " << k;
        EXPECT_EQ(s.FileEnd,
                  k + 1 < Store.SegmentCount ? Store.Segments[k + 1].FileOffset : text.size())
            << "segment " << k;
    }
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(Row(Store.LastRow / 2), rows[static_cast<size_t>(Store.LastRow / 2)]); // out of order
}

// A segment unchanged since the load is read whole from the file: its bytes hold its rows'
// texts with their line ends; a changed segment, or a row inside a segment, is read row by row.
TEST_F(StoreTest, RowsUnchangedSinceTheLoadAreReadASegmentAtATime) {
    const std::string text = Lines(12345, "\r\n", 3);
    LoadText(text);
    const std::vector<std::string> rows = RowsOf(text);
    auto check = [&](RowIndex changedSegmentStart) {
        std::vector<char> bytes;
        for (RowIndex row = 0; row <= Store.LastRow; ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            const RowIndex end = ReadLoadedRows(row, bytes);
            const bool starts =
                row % kRowsPerLoadSegment == 0 && row != changedSegmentStart && row < Store.LastRow;
            if (!starts) {
                ASSERT_EQ(end, row);
                continue;
            }
            ASSERT_EQ(end, std::min<RowIndex>(row + kRowsPerLoadSegment, Store.LastRow + 1));
            const std::vector<std::string> read = RowsOf(std::string(bytes.begin(), bytes.end()));
            ASSERT_GE(read.size(), static_cast<size_t>(end - row));
            for (RowIndex r = row; r < end; ++r)
                ASSERT_EQ(read[static_cast<size_t>(r - row)], Row(r));
        }
    };
    check(-1);
    EXPECT_EQ(Rows(), rows);
    ASSERT_TRUE(WriteRowText(5003, "N1 GOTO 2"));
    check(5000);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadCuts,
    ::testing::Values(LoadCase{"OneLine", "N10\n"}, LoadCase{"JustBelowASegment", Lines(4998)},
                      LoadCase{"FillsASegment", Lines(4999)},
                      LoadCase{"FinalRowBeginsTheSecond", Lines(5000)},
                      LoadCase{"ThreeSegments", Lines(12345)},
                      LoadCase{"CrLfNow_andThen", Lines(10007, "\r\n", 3)},
                      LoadCase{"NulSeparators", Lines(9999, std::string(1, '\0').c_str(), 7)},
                      LoadCase{"NoLineEndAtTheEnd", Lines(10000) + "N99 X1"},
                      LoadCase{"LongLines", std::string(300, 'A') + "\n" + Lines(6000) +
                                                std::string(70000, 'B') + "\nN1\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// Counts the bytes read from files.
class ReadCounter : public FileIo {
  public:
    ssize_t Read(int fd, void *b, size_t n) override {
        ssize_t got = FileIo::Read(fd, b, n);
        bytes += got > 0 ? got : 0;
        return got;
    }
    ssize_t PRead(int fd, void *b, size_t n, std::uint64_t at) override {
        ssize_t got = FileIo::PRead(fd, b, n, at);
        bytes += got > 0 ? got : 0;
        return got;
    }
    long long bytes = 0;
};

struct EditCase {
    const char *name;
    std::string text;
    std::function<void()> edit;
};

class SaveThenLoad : public StoreTest, public ::testing::WithParamInterface<EditCase> {};

// The load after a save takes the index the writer gathered: it reads nothing of the file
// but its start (the NUL question), and the rows are those a scan of the file gives.
TEST_P(SaveThenLoad, TakesTheWrittenIndexAsAScanWouldFindIt) {
    std::string path = LoadText(GetParam().text);
    GetParam().edit();
    MutableStore.Modified = 1;
    ASSERT_EQ(SaveFile(), Status::Ok());
    std::string copy = Path("copy.nc");
    fs::copy_file(path, copy);
    CloseStore();
    ReadCounter counter;
    SetFileIo(&counter);
    LoadPath(path);
    SetFileIo(nullptr);
    EXPECT_LE(counter.bytes, 4096) << "the saved file was scanned again";
    for (const Segment &s : Store.Segments)
        EXPECT_TRUE(s.InFile);
    Seen taken = SeeStore();
    CloseStore();
    LoadPath(copy);
    Seen scanned = SeeStore();
    EXPECT_EQ(taken.rows, scanned.rows);
    EXPECT_EQ(taken.types, scanned.types);
    EXPECT_TRUE(taken.saved == scanned.saved);
    if (!scanned.saved.empty()) { // (an empty file is given a line end when it is loaded)
        EXPECT_TRUE(ReadFile(path) == scanned.saved); // a save of unchanged rows changes nothing
    }
}

void Set(RowIndex row, const char *text) { WriteRowText(row, text); }

INSTANTIATE_TEST_SUITE_P(
    Edits, SaveThenLoad,
    ::testing::Values(
        EditCase{"OneRowInTheMiddle", Lines(12000), [] { Set(6000, "N5 (changed)"); }},
        EditCase{"EarlyRowOfNewLength", Lines(12000),
                 [] { Set(1, "N1 X1 Y2 Z3 (longer than before)"); }},
        EditCase{"InsertsAndDeletesAcrossSegments", Lines(23000),
                 [] {
                     InsertBlankRows(4990, 7000);
                     DeleteRows(100, 9000);
                     Set(3, "A");
                     DeleteRows(15000, 1);
                 }},
        EditCase{"TypedFinalRow", Lines(5000), [] { Set(Store.LastRow, "N99999 M30"); }},
        EditCase{"NoLineEndAtTheEnd", Lines(7000) + "N1 M30", [] { Set(10, "B"); }},
        EditCase{"CrLfAndNulRows", Lines(9000, "\r\n", 2) + std::string("A\0B\r\nC\n", 7),
                 [] {
                     Set(4, "X\r");
                     InsertBlankRows(8999, 2);
                 }},
        EditCase{"EverythingDeleted", Lines(11000), [] { DeleteRows(0, Store.LastRow + 1); }},
        EditCase{"OverlongRows", Lines(100) + std::string(400, 'L') + "\n" + Lines(6000),
                 [] {
                     SplitRow(100, 10);
                     Set(5, "C");
                 }}),
    [](const auto &info) { return std::string(info.param.name); });

// Files open in this process now.
int OpenFiles() {
    int n = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// Every row of a program of 300 segments rewritten, then saved, in a child that may open only
// 256 files: the segment files are opened as needed and the least recently used closed, so
// the files open stay few however many segments changed (one stayed open for each).
TEST_F(StoreTest, AWholeFilePassAndItsSaveKeepFewFilesOpen) {
    const int rows = 300 * kRowsPerLoadSegment;
    std::string text, expected;
    text.reserve(static_cast<size_t>(rows) * 9);
    for (int i = 0; i < rows; ++i) {
        text += "N" + std::to_string(i) + "\n";
        expected += "M" + std::to_string(i) + "\n";
    }
    std::string path = LoadText(text);
    const int before = OpenFiles();
    std::fflush(stdout);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit {
            256, 256
        };
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            ::_exit(3);
        int most = 0;
        for (RowIndex row = 0; row < rows; ++row) {
            std::string now(ReadRowText(row).Text);
            now[0] = 'M';
            if (!WriteRowText(row, now))
                ::_exit(4);
            if (row % kRowsPerLoadSegment == 0)
                most = std::max(most, OpenFiles());
        }
        if (!SaveFile().ok())
            ::_exit(5);
        ::_exit(most - before < 64 ? 0 : 6);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "4: a row could not be written, 5: the save failed, 6: the files open grew";
    EXPECT_TRUE(ReadFile(path) == expected);
}

// Rows written all over a program of more segments than files may stay open (64 files: 16
// segment files), in no order: the files closed to make room never take the entries of the
// segment being written with them, and every row reads back as written.
TEST_F(StoreTest, RowsWrittenInNoOrderOverMoreSegmentsThanOpenFiles) {
    const int rows = 60 * kRowsPerLoadSegment;
    std::string text;
    for (int i = 0; i < rows; ++i)
        text += "N" + std::to_string(i) + "\n";
    std::string path = Write("many.nc", text);
    std::fflush(stdout);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit {
            64, 64
        };
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            ::_exit(3);
        LoadPath(path);
        std::vector<std::string> model;
        for (int i = 0; i < rows; ++i)
            model.push_back("N" + std::to_string(i));
        std::uint64_t seed = 7;
        for (int i = 0; i < 200000; ++i) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            RowIndex row = static_cast<RowIndex>((seed >> 33) % rows);
            model[static_cast<size_t>(row)] = "W" + std::to_string(i);
            if (!WriteRowText(row, model[static_cast<size_t>(row)]))
                ::_exit(4);
        }
        for (int i = 0; i < rows; ++i)
            if (ReadRowText(i).Text != model[static_cast<size_t>(i)])
                ::_exit(5);
        if (!SaveFile().ok())
            ::_exit(6);
        std::string saved;
        for (const std::string &row : model)
            saved += row + "\n";
        ::_exit(ReadFile(path) == saved ? 0 : 7);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "4: a row could not be written, 5: a row reads back "
                                         "otherwise, 6: the save failed, 7: it saved otherwise";
}

TEST_F(StoreTest, ALoadAfterTheFileChangedBehindTheSaveScansIt) {
    std::string path = LoadText(Lines(8000));
    Set(7000, "N7 (changed)");
    MutableStore.Modified = 1;
    ASSERT_EQ(SaveFile(), Status::Ok());
    // Another program writes the file in place: same size, other rows, a later time.
    std::string other = Lines(8000);
    std::replace(other.begin(), other.end(), 'X', '\n');
    other.resize(fs::file_size(path), 'Q');
    Write("part.nc", other);
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    CloseStore();
    LoadPath(path);
    EXPECT_EQ(Rows(), RowsOf(other));
}

// Rows written at random over many segments, more of them than are held at once, mixed with
// reads, inserts, deletes and saves: every row is always what was last written.
TEST_F(StoreTest, ScatteredWritesAreAlwaysSeen) {
    constexpr int kLines = 300000;
    std::string path = LoadText(Lines(kLines));
    std::vector<std::string> model = RowsOf(Lines(kLines));
    std::uint64_t seed = 12345;
    auto next = [&](std::uint64_t n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return (seed >> 33) % n;
    };
    auto check = [&](const char *after) {
        ASSERT_EQ(Store.LastRow + 1, static_cast<RowIndex>(model.size())) << after;
        for (RowIndex r = 0; r <= Store.LastRow; r += 1 + static_cast<RowIndex>(next(50)))
            ASSERT_EQ(Row(r), model[static_cast<size_t>(r)]) << "row " << r << " after " << after;
    };
    for (int i = 0; i < 200000; ++i) {
        RowIndex row = static_cast<RowIndex>(next(static_cast<std::uint64_t>(Store.LastRow)));
        if (i % 7 == 0) {
            ASSERT_EQ(Row(row), model[static_cast<size_t>(row)]) << "write " << i;
        }
        std::string text = "W" + std::to_string(i);
        Set(row, text.c_str());
        model[static_cast<size_t>(row)] = text;
    }
    check("scattered writes");
    for (int i = 0; i < 2000; ++i) {
        RowIndex row = static_cast<RowIndex>(next(static_cast<std::uint64_t>(Store.LastRow)));
        Set(row, "S");
        model[static_cast<size_t>(row)] = "S";
    }
    InsertBlankRows(150000, 3);
    model.insert(model.begin() + 150000, 3, std::string());
    DeleteRows(20000, 5);
    model.erase(model.begin() + 20000, model.begin() + 20005);
    check("insert and delete");
    for (int i = 0; i < 5000; ++i) {
        RowIndex row = static_cast<RowIndex>(next(static_cast<std::uint64_t>(Store.LastRow)));
        Set(row, "T");
        model[static_cast<size_t>(row)] = "T";
    }
    MutableStore.Modified = 1;
    ASSERT_EQ(SaveFile(), Status::Ok());
    std::string expected;
    for (size_t i = 0; i + 1 < model.size(); ++i)
        expected += model[i] + "\n";
    EXPECT_TRUE(ReadFile(path) == expected);
}

TEST_F(StoreTest, HeldEntriesStayWhenTheirWriteFails) {
    LoadText(Lines(40000));
    std::vector<RowIndex> rows;
    for (RowIndex r = 39000; r > 0; r -= 5100)
        rows.push_back(r); // met out of order, each in a segment of its own
    for (RowIndex r : rows)
        Set(r - 1, "first"); // gives each segment a file of its own
    ASSERT_TRUE(store_detail::FlushStoreBuffers());
    for (RowIndex r : rows)
        Set(r, ("held " + std::to_string(r)).c_str());
    ReadRowText(39999); // the window moves on: the last of them is held too
    ASSERT_TRUE(HoldsEntries());
    faulty.failWriteNumber = 1;
    SetFileIo(&faulty);
    EXPECT_FALSE(store_detail::FlushHeldEntries());
    SetFileIo(nullptr);
    EXPECT_TRUE(HoldsEntries());
    for (RowIndex r : rows)
        EXPECT_EQ(Row(r), "held " + std::to_string(r));
    EXPECT_TRUE(store_detail::FlushHeldEntries());
    EXPECT_FALSE(HoldsEntries());
    for (RowIndex r : rows)
        EXPECT_EQ(Row(r), "held " + std::to_string(r));
}

// The loaded file does not answer for a moment (a share that drops out): an edit in a segment
// described by it is refused, and no row of the segment is taken for blank then or later.
TEST_F(StoreTest, AnEditWhileTheFileCannotBeReadLosesNoRow) {
    std::string original = Lines(12000);
    std::string path = LoadText(original);
    int loaded = Store.LoadedFd;
    faulty.failReadsOf = [loaded](int fd) { return fd == loaded; };
    SetFileIo(&faulty);
    SetRow(7000, "N70000 TYPED");
    ExpectNotices({"could not be written: Input/output error"});
    SetFileIo(nullptr);
    EXPECT_EQ(Row(7001), RowsOf(original)[7001]);
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_TRUE(ReadFile(path) == original);
}

// A segment file that cannot be read refuses the save: its rows are never written as blank
// rows over the file.
TEST_F(StoreTest, ASaveWhoseSegmentFileCannotBeReadKeepsTheFile) {
    std::string original = Lines(12000);
    std::string path = LoadText(original);
    SetRow(7000, "N70000 TYPED");
    ASSERT_TRUE(store_detail::FlushStoreBuffers());
    ASSERT_FALSE(Store.Segments[1].InFile);
    faulty.failReadsOf = [](int fd) { return fd == Store.Segments[1].Handle; };
    SetFileIo(&faulty);
    EXPECT_TRUE(FailedSaying(SaveFile(), NotSavedMessage, "was not saved: Input/output error"));
    SetFileIo(nullptr);
    EXPECT_TRUE(ReadFile(path) == original);
    EXPECT_EQ(Row(7000), "N70000 TYPED");
}

// The same for the edited rows saved elsewhere: none of them is left out unsaid.
TEST_F(StoreTest, EditedRowsWhoseSegmentFileCannotBeReadAreNotSavedElsewhere) {
    std::string path = LoadText(Lines(12000));
    SetRow(7000, "N70000 TYPED");
    ASSERT_TRUE(store_detail::FlushStoreBuffers());
    faulty.failReadsOf = [](int fd) { return fd == Store.Segments[1].Handle; };
    SetFileIo(&faulty);
    EXPECT_TRUE(FailedSaying(SaveEditedRowsAs(Path("edited.nc")), NotSavedMessage,
                             "was not saved: Input/output error"));
    SetFileIo(nullptr);
    EXPECT_FALSE(std::filesystem::exists(Path("edited.nc")));
}

// Reads the file slowly, as a disk that is not in the page cache does.
class SlowIo : public FileIo {
  public:
    ssize_t PRead(int fd, void *b, size_t n, std::uint64_t at) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return FileIo::PRead(fd, b, n, at);
    }
};

// A long load lets paint messages through now and then; what is shown meanwhile is the rows
// found so far, each with its own text.
TEST_F(StoreTest, ALongLoadShowsTheRowsFoundSoFar) {
    const std::string text = Lines(400000);
    const std::vector<std::string> rows = RowsOf(text);
    std::string path = Write("long.nc", text);
    std::vector<RowIndex> shown;
    ui.WhilePrinting([&] {
        shown.push_back(Store.LastRow);
        for (RowIndex r : {RowIndex{0}, Store.LastRow / 2, Store.LastRow})
            EXPECT_EQ(Row(r), rows[static_cast<size_t>(r)])
                << "row " << r << " of " << Store.LastRow;
    });
    SlowIo slow;
    SetFileIo(&slow);
    LoadPath(path);
    SetFileIo(nullptr);
    ui.WhilePrinting(nullptr);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GT(shown.front(), 0);
    EXPECT_LT(shown.back(), static_cast<RowIndex>(rows.size()) - 1);
    EXPECT_EQ(Rows(), rows);
}

// The journal names a segment that is a stretch of the loaded file by its place in the file
// (it has no file); what is written is read back the same.
TEST_F(StoreTest, TheJournalKeepsStretchesOfTheFileAndSegmentFiles) {
    LoadText(Lines(12000));
    SetRow(7000, "changed");
    ASSERT_TRUE(store_detail::FlushStoreBuffers());
    JournalRecord r;
    r.LastRow = Store.LastRow;
    for (const Segment &s : Store.Segments)
        r.Segments.push_back(
            {s.FirstRow, s.InFile ? std::string() : s.Name, s.FileOffset, s.FileEnd});
    ASSERT_EQ(r.Segments.size(), 3u);
    ASSERT_TRUE(r.Segments[0].Name.empty() && r.Segments[2].Name.empty());
    ASSERT_FALSE(r.Segments[1].Name.empty());
    std::vector<unsigned char> bytes = EncodeJournal(r);
    JournalRecord back;
    ASSERT_TRUE(DecodeJournal(bytes.data(), bytes.size(), &back));
    ASSERT_EQ(back.Segments.size(), r.Segments.size());
    for (size_t k = 0; k < r.Segments.size(); ++k) {
        EXPECT_EQ(back.Segments[k].FirstRow, r.Segments[k].FirstRow);
        EXPECT_EQ(back.Segments[k].Name, r.Segments[k].Name);
        EXPECT_EQ(back.Segments[k].FileOffset,
                  r.Segments[k].Name.empty() ? r.Segments[k].FileOffset : 0u);
        EXPECT_EQ(back.Segments[k].FileEnd,
                  r.Segments[k].Name.empty() ? r.Segments[k].FileEnd : 0u);
    }
    EXPECT_EQ(back.Segments[1].FileOffset, 0u);
    EXPECT_EQ(back.Segments[2].FileEnd, Lines(12000).size());
    // Cut short anywhere, it is no journal.
    for (size_t n : {bytes.size() - 1, bytes.size() - 9})
        EXPECT_FALSE(DecodeJournal(bytes.data(), n, &back));
}

} // namespace
} // namespace vantor
