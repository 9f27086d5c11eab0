// Real NC programs of the corpus: each against itself, against a copy with one block changed,
// and against its copy with the other line end.
#include "tests/compare/compare_fixture.h"

namespace vantor::testing {
namespace {

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(VANTOR_CORPUS_DIR))
        if (entry.path().filename() != "SOURCES.md")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class CorpusCompare : public CompareTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CorpusCompare, AgainstItself) {
    std::string text = ReadBytes(GetParam());
    ASSERT_EQ(Run(text, text), 0);
    EXPECT_TRUE(FilesIdentical());
    EXPECT_EQ(Compare.LastRecord + 1, static_cast<RecordIndex>(LineStarts(text).size()));
    ExpectConsistentResults();
}

// A block whose neighbours differ from it and are not empty, so that the change is one 'M'.
size_t BlockToChange(const std::string &text, const std::vector<FilePosition> &starts) {
    auto line = [&](size_t n) {
        size_t end = n + 1 < starts.size() ? starts[n + 1] : text.size();
        return text.substr(starts[n], end - starts[n]);
    };
    for (size_t n = starts.size() / 2; n + 1 < starts.size(); ++n)
        if (n > 0 && line(n) != line(n - 1) && line(n) != line(n + 1) && line(n + 1).size() > 2)
            return n;
    return 0;
}

TEST_P(CorpusCompare, OneBlockChanged) {
    std::string text = ReadBytes(GetParam());
    std::vector<FilePosition> starts = LineStarts(text);
    size_t n = BlockToChange(text, starts);
    if (n == 0)
        GTEST_SKIP() << "no block with distinct neighbours";
    std::string changed = text;
    size_t end = text.find('\n', starts[n]);
    changed.replace(starts[n], end - starts[n], "N99999 (CHANGED BLOCK)");
    ASSERT_EQ(Run(text, changed), 0);
    EXPECT_EQ(Compare.Mods, 1);
    EXPECT_EQ(Compare.Inserts + Compare.Deletes, 0);
    EXPECT_EQ(FindDifference(-1, 1), static_cast<RecordIndex>(n));
    ExpectConsistentResults();
}

TEST_P(CorpusCompare, AgainstTheOtherLineEnd) {
    std::string text = ReadBytes(GetParam());
    // Every line differs: a short look-ahead keeps long files quick.
    int lookAhead = LineStarts(text).size() > 3000 ? kMinLookAhead : kDefaultLookAhead;
    bool crlf = text.find("\r\n") != std::string::npos;
    std::string other;
    for (size_t p = 0; p < text.size(); ++p) {
        if (crlf && text[p] == '\r' && p + 1 < text.size() && text[p + 1] == '\n')
            continue;
        if (!crlf && text[p] == '\n')
            other += '\r';
        other += text[p];
    }
    ASSERT_EQ(Run(text, other, lookAhead), 0);
    ExpectConsistentResults();
    EXPECT_EQ(Compare.Inserts + Compare.Deletes, 0) << "lines paired one with one";
    EXPECT_GE(Compare.Mods, Compare.LastRecord) << "all differ but a last one without line end";
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusCompare, ::testing::ValuesIn(CorpusFiles()),
                         [](const auto &info) {
                             std::string name =
                                 std::filesystem::path(info.param).filename().string();
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace vantor::testing
