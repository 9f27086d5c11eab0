// The journal's format, its claim of the instance tag, and when it is written and flushed.
#include "tests/store/store_fixture.h"
#include "tests/support/editor_fixture.h"

#include "store/journal.h"

#include "base/crc32.h"
#include "base/endian.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace vantor {
namespace {

namespace fs = std::filesystem;

JournalRecord FullRecord() {
    JournalRecord r;
    r.Sequence = 77;
    r.OwnerPid = 4242;
    r.OwnerStart = 123456789;
    r.BootId = "0b5e2d1c-8a1f-4c7e-9f0a-1b2c3d4e5f60";
    r.WrittenAt = 1700000000;
    r.FileLoaded = true;
    r.Modified = true;
    r.LfOnly = false;
    r.File = "/home/user/parts/kopf fräsen.nc";
    r.Identity = {true, 2049, 991, 123456, 1699999999, 500};
    r.ChangeLength = 4096;
    r.LastRow = 12000;
    r.Segments = {{0, "Tst1aaaaaa"}, {5000, "Tst1bbbbbb"}, {10000, "Tst1cccccc"}};
    r.PendingRow = 17;
    r.PendingText = "N170 G01 X1.5 (typed)";
    r.SaveTarget = "/home/user/parts/kopf fräsen.nc";
    r.SaveTemp = {true, 2049, 992, 123500, 1700000000, 7};
    r.InPlaceCopy = "/tmp/vantor-0/Tst1BKqqqqqq";
    r.RowsCopy = "Tst1RWrrrrrr";
    r.RowsSize = 123400;
    return r;
}

bool Same(const JournalRecord &a, const JournalRecord &b) {
    auto segments = [](const JournalRecord &r) {
        std::vector<std::pair<RowIndex, std::string>> s;
        for (const JournalSegment &g : r.Segments)
            s.emplace_back(g.FirstRow, g.Name);
        return s;
    };
    return a.Sequence == b.Sequence && a.OwnerPid == b.OwnerPid && a.OwnerStart == b.OwnerStart &&
           a.BootId == b.BootId && a.WrittenAt == b.WrittenAt && a.FileLoaded == b.FileLoaded &&
           a.Modified == b.Modified && a.LfOnly == b.LfOnly && a.File == b.File &&
           a.Identity == b.Identity && a.ChangeLength == b.ChangeLength && a.LastRow == b.LastRow &&
           segments(a) == segments(b) && a.PendingRow == b.PendingRow &&
           a.PendingText == b.PendingText && a.SaveTarget == b.SaveTarget &&
           a.SaveTemp == b.SaveTemp && a.InPlaceCopy == b.InPlaceCopy && a.RowsCopy == b.RowsCopy &&
           a.RowsSize == b.RowsSize;
}

TEST(JournalFormat, ReadsBackWhatWasWritten) {
    for (const JournalRecord &r : {FullRecord(), JournalRecord{}}) {
        std::vector<unsigned char> bytes = EncodeJournal(r);
        JournalRecord back;
        ASSERT_TRUE(DecodeJournal(bytes.data(), bytes.size(), &back));
        EXPECT_TRUE(Same(r, back));
    }
}

// A journal left by an editor that did not yet keep a copy of the rows ends after the in-place
// copy's name: it is still read, with no copy of the rows, so its edits are still offered.
TEST(JournalFormat, AnEarlierRecordWithoutTheRowsCopyIsStillRead) {
    JournalRecord r = FullRecord();
    r.RowsCopy.clear();
    r.RowsSize = 0;
    std::vector<unsigned char> bytes = EncodeJournal(r);
    bytes.resize(bytes.size() - 9); // the empty name's length byte and the 8-byte size
    PutLe32(bytes.data() + 4, static_cast<std::uint32_t>(bytes.size()));
    PutLe32(bytes.data() + 8, Crc32(bytes.data() + 12, bytes.size() - 12));
    JournalRecord back;
    ASSERT_TRUE(DecodeJournal(bytes.data(), bytes.size(), &back));
    EXPECT_TRUE(Same(r, back));
    bytes.resize(bytes.size() - 1); // and one byte fewer is damage, whatever the header says
    PutLe32(bytes.data() + 4, static_cast<std::uint32_t>(bytes.size()));
    PutLe32(bytes.data() + 8, Crc32(bytes.data() + 12, bytes.size() - 12));
    EXPECT_FALSE(DecodeJournal(bytes.data(), bytes.size(), &back));
}

// A journal cut short or with any byte changed (a write torn by a crash, a damaged disk) is
// no journal: nothing of it is used.
TEST(JournalFormat, EveryCutAndEveryChangedByteIsRefused) {
    std::vector<unsigned char> bytes = EncodeJournal(FullRecord());
    JournalRecord back;
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(DecodeJournal(bytes.data(), n, &back)) << "cut to " << n << " bytes";
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::vector<unsigned char> changed = bytes;
        changed[at] ^= 0x5A;
        EXPECT_FALSE(DecodeJournal(changed.data(), changed.size(), &back)) << "byte " << at;
    }
    bytes.push_back(0);
    EXPECT_FALSE(DecodeJournal(bytes.data(), bytes.size(), &back)) << "a byte too many";
}

std::string NewTag() {
    static int n = 0;
    return "New" + std::to_string(n++ % 10);
}

TEST_F(StoreTest, TheJournalClaimsATagThatNoFileOfTheWorkDirectoryUses) {
    Write(JoinPath(Store.WorkDir, "Tst1chng.txt"), "left by an editor that ended\n");
    Write(JoinPath(Store.WorkDir, "New0jrnl.vtj"), "");
    ASSERT_TRUE(StartJournal(NewTag));
    EXPECT_NE(Store.InstanceTag, "Tst1");
    EXPECT_NE(Store.InstanceTag, "New0");
    EXPECT_EQ(Store.ChangeFilePath, JoinPath(Store.WorkDir, Store.InstanceTag + "chng.txt"));
    JournalRecord r;
    ASSERT_TRUE(ReadJournalFile(JoinPath(Store.WorkDir, JournalName(Store.InstanceTag)), &r));
    EXPECT_FALSE(r.FileLoaded);
    EXPECT_EQ(r.OwnerPid, static_cast<std::uint32_t>(::getpid()));
    EXPECT_TRUE(JournalOwnerRuns(r));
    r.OwnerStart += 1; // another process that once had our number
    EXPECT_FALSE(JournalOwnerRuns(r));
    EndJournal();
}

// Counts the flushes to disk of the journal's new files.
class CountingIo : public FaultyIo {
  public:
    int Fsync(int fd) override {
        auto name = names_.find(fd);
        if (name != names_.end() && name->second.find("JR") != std::string::npos)
            ++journalFlushes;
        return FaultyIo::Fsync(fd);
    }
    int MakeTempFile(const std::string &dir, const std::string &prefix,
                     std::string *path) override {
        int fd = FaultyIo::MakeTempFile(dir, prefix, path);
        if (fd >= 0)
            names_[fd] = TitleOf(*path);
        return fd;
    }
    int Close(int fd) override {
        names_.erase(fd);
        return FaultyIo::Close(fd);
    }
    int journalFlushes = 0;

  private:
    std::map<int, std::string> names_;
};

class JournalTimer : public EditorTest {
  protected:
    JournalRecord OnDisk() {
        JournalRecord r;
        EXPECT_TRUE(ReadJournalFile(Journal.Path, &r));
        return r;
    }
};

TEST_F(JournalTimer, TheRowBeingTypedReachesTheJournalAtTheNextIdleMoment) {
    ed.Open("N10 X1\nN20 Y2\n");
    EXPECT_FALSE(OnDisk().FileLoaded);
    ed.Type("AB");
    ASSERT_EQ(ed.ui.Timers().count(kJournalTimer), 1u) << "no idle write was asked for";
    EXPECT_EQ(ed.ui.Timers().at(kJournalTimer), kJournalDelayMs);
    ed.ui.FireTimer(kJournalTimer);
    JournalRecord r = OnDisk();
    EXPECT_TRUE(r.FileLoaded);
    EXPECT_TRUE(r.Modified);
    EXPECT_EQ(r.PendingRow, 0);
    EXPECT_EQ(r.PendingText, "ABN10 X1");
    EXPECT_EQ(r.File, Store.CurrentFile);
    EXPECT_TRUE(r.Identity == Store.LoadedIdentity);
    EXPECT_EQ(r.Segments.size(), 1u);
    ed.Type("C");
    ed.ui.FireTimer(kJournalTimer);
    EXPECT_EQ(OnDisk().PendingText, "ABCN10 X1");
    EXPECT_GT(OnDisk().Sequence, r.Sequence);
}

// Typing on: one write per idle moment, never per keystroke, and a flush to disk at most once
// a second; the flush still comes, a second after the one before.
TEST_F(JournalTimer, WhileEditsArriveTheJournalIsFlushedAtMostOnceASecond) {
    ed.Open("N10 X1\nN20 Y2\n");
    CountingIo counting;
    SetFileIo(&counting);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        ed.Type("x");
        ed.ui.FireTimer(kJournalTimer);
    }
    auto took = std::chrono::steady_clock::now() - start;
    if (took < std::chrono::milliseconds(900)) {
        EXPECT_LE(counting.journalFlushes, 1);
    }
    EXPECT_EQ(ed.ui.Timers().count(kJournalTimer), 1u) << "the flush to disk is still to come";
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    int before = counting.journalFlushes;
    ed.ui.FireTimer(kJournalTimer);
    EXPECT_EQ(counting.journalFlushes, before + 1);
    EXPECT_EQ(ed.ui.Timers().count(kJournalTimer), 0u) << "all is on disk: the timer stops";
    SetFileIo(nullptr);
}

// A segment file replaced by an edit stays until a journal that no longer names it is on disk.
TEST_F(JournalTimer, ReplacedSegmentFilesGoOnlyOnceTheJournalOnDiskNoLongerNamesThem) {
    ed.Open("N10 X1\nN20 Y2\n");
    ed.Type("A");
    ed.Key(VK_DOWN);
    ed.ui.FireTimer(kJournalTimer);
    std::string named = OnDisk().Segments.at(0).Name;
    ed.Key(VK_RETURN); // the row is split: the segment is written anew
    EXPECT_TRUE(FileExists(JoinPath(Store.WorkDir, named)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ed.ui.FireTimer(kJournalTimer);
    EXPECT_NE(OnDisk().Segments.at(0).Name, named);
    EXPECT_FALSE(FileExists(JoinPath(Store.WorkDir, named)));
}

TEST_F(JournalTimer, AJournalThatCannotBeWrittenSaysSoOnceAndKeepsTheOneBefore) {
    ed.Open("N10 X1\nN20 Y2\n");
    ed.Type("A");
    ed.ui.FireTimer(kJournalTimer);
    std::string before = EditorSession::ReadFile(Journal.Path);
    FaultyIo full;
    full.byteBudget = 0;
    SetFileIo(&full);
    ed.ui.ExpectMessageBox(IDOK, "may be lost if the editor ends unexpectedly");
    for (int i = 0; i < 3; ++i) {
        ed.Type("B");
        ed.ui.FireTimer(kJournalTimer);
    }
    SetFileIo(nullptr);
    EXPECT_TRUE(EditorSession::ReadFile(Journal.Path) == before);
    for (const auto &e : fs::directory_iterator(Store.WorkDir))
        EXPECT_EQ(e.path().filename().string().find("JR"), std::string::npos)
            << "a new journal was left behind";
    ed.ui.FireTimer(kJournalTimer);
    EXPECT_EQ(OnDisk().PendingText, "ABBBN10 X1");
}

TEST_F(JournalTimer, ACleanExitLeavesNoJournal) {
    std::string path = ed.Open("N10 X1\n");
    std::string journal = Journal.Path;
    ed.Type("A");
    ed.ui.FireTimer(kJournalTimer);
    ed.ui.ExpectMessageBox(IDNO, "Save current changes?");
    ed.ui.Send(WM_CLOSE);
    EXPECT_FALSE(FileExists(journal));
}

} // namespace
} // namespace vantor
