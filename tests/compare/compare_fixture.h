// The compare engine on two small files in a fresh directory, and the results written as
// rows "kind file1-line file2-line" ('-' where the record carries no line of that file).
#pragma once

#include "compare/compare_engine.h"
#include "tests/support/test_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vantor::testing {

inline std::string MakeTempDir() { return MakeTestDirectory("vantor-compare"); }

inline void WriteBytes(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Where each line of text starts: a line ends at LF; bytes after the last LF are a line too.
inline std::vector<FilePosition> LineStarts(const std::string &text) {
    std::vector<FilePosition> starts;
    for (size_t p = 0; p < text.size();) {
        starts.push_back(p);
        size_t lf = text.find('\n', p);
        p = lf == std::string::npos ? text.size() : lf + 1;
    }
    return starts;
}

class CompareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetCompareState();
        dir = MakeTempDir();
        ASSERT_FALSE(dir.empty());
        files = MakeCompareFiles(dir + "/file1.nc", dir + "/file2.nc", dir, "Test");
    }
    void TearDown() override {
        ResetCompareState();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    int Run(const std::string &one, const std::string &two, int lookAhead = kDefaultLookAhead,
            bool ignoreSpaces = false, CompareYield yield = {}) {
        text1 = one;
        text2 = two;
        WriteBytes(files.File1, one);
        WriteBytes(files.File2, two);
        return RunCompare(files, lookAhead, ignoreSpaces, std::move(yield));
    }

    static std::string LineNumber(const std::vector<FilePosition> &starts, FilePosition p) {
        for (size_t n = 0; n < starts.size(); ++n)
            if (starts[n] == p)
                return std::to_string(n + 1);
        return "?" + std::to_string(p);
    }

    // "S 1 1 | I - 2 | S 2 3"
    std::string Rows() const {
        std::vector<FilePosition> starts1 = LineStarts(text1), starts2 = LineStarts(text2);
        std::string rows;
        for (RecordIndex k = 0; k <= Compare.LastRecord; ++k) {
            CompareRecord r = GetRecord(k);
            rows += (k ? " | " : "") + std::string(1, r.Kind ? r.Kind : '0') + " ";
            rows += r.Kind == kInserted ? "-" : LineNumber(starts1, r.StartA);
            rows += " ";
            rows += r.Kind == kDeleted ? "-" : LineNumber(starts2, r.StartB);
        }
        return rows;
    }

    // Every line of each file in the results exactly once, in order; the counters and the
    // last records agree with the records.
    void ExpectConsistentResults() const { ExpectLinesInOrder(true); }
    // After a stop: the lines so far, each once and in order.
    void ExpectConsistentResultsSoFar() const { ExpectLinesInOrder(false); }

    void ExpectLinesInOrder(bool complete) const {
        std::vector<FilePosition> starts1 = LineStarts(text1), starts2 = LineStarts(text2);
        size_t next1 = 0, next2 = 0;
        std::int64_t counts[4] = {};
        RecordIndex lastA = -1, lastB = -1;
        for (RecordIndex k = 0; k <= Compare.LastRecord; ++k) {
            CompareRecord r = GetRecord(k);
            ASSERT_NE(std::string("SMDI").find(r.Kind), std::string::npos) << "record " << k;
            counts[std::string("SMDI").find(r.Kind)]++;
            if (r.Kind != kInserted) {
                ASSERT_LT(next1, starts1.size()) << "record " << k;
                EXPECT_EQ(r.StartA, starts1[next1++]) << "record " << k;
                lastA = k;
            }
            if (r.Kind != kDeleted) {
                ASSERT_LT(next2, starts2.size()) << "record " << k;
                EXPECT_EQ(r.StartB, starts2[next2++]) << "record " << k;
                lastB = k;
            }
        }
        if (complete) {
            EXPECT_EQ(next1, starts1.size()) << "lines of file 1 missing from the results";
            EXPECT_EQ(next2, starts2.size()) << "lines of file 2 missing from the results";
        }
        EXPECT_EQ(Compare.Matches, counts[0]);
        EXPECT_EQ(Compare.Mods, counts[1]);
        EXPECT_EQ(Compare.Deletes, counts[2]);
        EXPECT_EQ(Compare.Inserts, counts[3]);
        EXPECT_EQ(Compare.LastRecordA, lastA);
        EXPECT_EQ(Compare.LastRecordB, lastB);
    }

    std::string dir;
    CompareFiles files;
    std::string text1, text2;
};

} // namespace vantor::testing
