// Records from 4000 on live in the result file: they read back with the values written, in
// the file's documented layout, and positions past 4 GiB keep all their bits.
#include "tests/compare/compare_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <random>

namespace vantor::testing {
namespace {

// Two files of numbered lines, file 2 edited every `every` lines (a changed line, an inserted
// line, a deleted line in turn), and the kinds the compare must give.
struct EditedPair {
    std::string file1, file2, kinds;
};

EditedPair MakeEditedPair(int lines, int every) {
    EditedPair p;
    for (int n = 0; n < lines; ++n) {
        std::string line = "N" + std::to_string(n) + " G01 X" + std::to_string(n % 97) + "\n";
        p.file1 += line;
        int edit = n % every == every / 2 ? (n / every) % 3 : -1;
        if (edit == 0) {
            p.file2 += "N" + std::to_string(n) + " G01 Y1\n";
            p.kinds += 'M';
        } else if (edit == 1) {
            p.file2 += "(INSERTED " + std::to_string(n) + ")\n" + line;
            p.kinds += "IS";
        } else if (edit == 2) {
            p.kinds += 'D';
        } else {
            p.file2 += line;
            p.kinds += 'S';
        }
    }
    return p;
}

CompareRecord DecodeAt(const std::string &bytes, size_t at) {
    CompareRecord r;
    r.Kind = bytes[at];
    for (int b = 7; b >= 0; --b) {
        r.StartA = (r.StartA << 8) | static_cast<unsigned char>(bytes[at + 1 + b]);
        r.StartB = (r.StartB << 8) | static_cast<unsigned char>(bytes[at + 9 + b]);
    }
    return r;
}

std::string Kinds() {
    std::string kinds;
    for (RecordIndex k = 0; k <= Compare.LastRecord; ++k)
        kinds += GetRecord(k).Kind;
    return kinds;
}

TEST_F(CompareTest, RecordsFrom4000OnReadBackFromTheResultFile) {
    EditedPair p = MakeEditedPair(15000, 700);
    ASSERT_EQ(Run(p.file1, p.file2), 0);
    ASSERT_EQ(Compare.LastRecord + 1, static_cast<RecordIndex>(p.kinds.size()));
    EXPECT_EQ(Kinds(), p.kinds);
    ExpectConsistentResults();

    // Read them again in an order that makes the cached blocks go back to the file.
    std::vector<CompareRecord> inOrder;
    for (RecordIndex k = 0; k <= Compare.LastRecord; ++k)
        inOrder.push_back(GetRecord(k));
    std::vector<RecordIndex> order(inOrder.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = static_cast<RecordIndex>(k);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (RecordIndex k : order) {
        CompareRecord r = GetRecord(k);
        ASSERT_EQ(r.Kind, inOrder[k].Kind) << "record " << k;
        ASSERT_EQ(r.StartA, inOrder[k].StartA) << "record " << k;
        ASSERT_EQ(r.StartB, inOrder[k].StartB) << "record " << k;
    }

    std::string bytes = ReadBytes(files.ResultFile);
    ASSERT_GE(bytes.size(), (inOrder.size() - kTableRecords) * kResultRecordBytes);
    for (size_t k = kTableRecords; k < inOrder.size(); ++k) {
        CompareRecord r = DecodeAt(bytes, (k - kTableRecords) * kResultRecordBytes);
        ASSERT_EQ(r.Kind, inOrder[k].Kind) << "record " << k;
        ASSERT_EQ(r.StartA, inOrder[k].StartA) << "record " << k;
        ASSERT_EQ(r.StartB, inOrder[k].StartB) << "record " << k;
    }
}

TEST_F(CompareTest, AShortCompareLeavesTheZeroRecordsInTheResultFile) {
    ASSERT_EQ(Run("A\nB\n", "A\nC\n"), 0);
    CloseCompareFiles();
    EXPECT_EQ(ReadBytes(files.ResultFile),
              std::string(kResultZeroRecords * kResultRecordBytes, '\0'));
}

TEST_F(CompareTest, PositionsPast4GiBKeepAllTheirBits) {
    ASSERT_EQ(Run("A\n", "A\n"), 0);
    const FilePosition far = 0x0123456789ABCDEFull, farther = 0xFEDCBA9876543210ull;
    for (RecordIndex k : {RecordIndex(10), RecordIndex(4100)}) {
        PutRecord(k, RecordField::StartA, CompareRecord{0, far, 0});
        PutRecord(k, RecordField::StartB, CompareRecord{0, 0, farther});
        PutRecord(k, RecordField::Kind, CompareRecord{kModified, 0, 0});
        CompareRecord r = GetRecord(k);
        EXPECT_EQ(r.StartA, far);
        EXPECT_EQ(r.StartB, farther);
        EXPECT_EQ(r.Kind, kModified);
    }
    EXPECT_EQ(Compare.Mods, 2) << "each kind set counts its record";
    PutRecord(4100, RecordField::Kind, CompareRecord{kSame, 0, 0});
    EXPECT_EQ(Compare.Mods, 1) << "a record set again counts under its new kind only";
    EXPECT_EQ(Compare.Matches, 2);
    CloseCompareFiles();
    std::string bytes = ReadBytes(files.ResultFile);
    ASSERT_GE(bytes.size(), 101u * kResultRecordBytes);
    std::string expected = "S\xEF\xCD\xAB\x89\x67\x45\x23\x01\x10\x32\x54\x76\x98\xBA\xDC\xFE";
    EXPECT_EQ(bytes.substr(100 * kResultRecordBytes, kResultRecordBytes), expected);
}

// A real file past 4 GiB (sparse, so it takes no room), when asked for: scanning it takes
// some seconds.
TEST_F(CompareTest, FilesPast4GiBCompareByTheirLines) {
    if (!std::getenv("VANTOR_LARGE_FILE_TESTS"))
        GTEST_SKIP() << "set VANTOR_LARGE_FILE_TESTS=1 to compare files past 4 GiB";
    const FilePosition hole = (FilePosition(1) << 32) + 1000;
    auto make = [&](const std::string &path, const std::string &tail) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "A\n", 2, 0), 2);
        std::string rest = "\n" + tail;
        ASSERT_EQ(::pwrite(fd, rest.data(), rest.size(), static_cast<off_t>(hole)),
                  static_cast<ssize_t>(rest.size()));
        ::close(fd);
    };
    make(files.File1, "B\nC\n");
    make(files.File2, "X\nC\n");
    ASSERT_EQ(RunCompare(files, kDefaultLookAhead, false), 0);
    ASSERT_EQ(Compare.LastRecord, 3);
    EXPECT_EQ(GetRecord(1).Kind, kSame) << "the long line of zeros";
    EXPECT_EQ(GetRecord(2).Kind, kModified);
    EXPECT_EQ(GetRecord(2).StartA, hole + 1);
    EXPECT_EQ(GetRecord(3).StartB, hole + 3);
    EXPECT_EQ(RecordText(2, 1, 255), "B");
    EXPECT_EQ(RecordText(2, 2, 255), "X");
}

} // namespace
} // namespace vantor::testing
