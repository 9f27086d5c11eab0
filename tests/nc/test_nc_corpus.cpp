// The NC utilities on real programs written by others.
#include "tests/nc/nc_flows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vantor {
namespace {

namespace fs = std::filesystem;

// Every NC program of the corpus; the deliberately corrupt binary file asks questions of
// its own when loaded.
std::vector<std::string> CorpusPrograms() {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(VANTOR_CORPUS_DIR)) {
        std::string name = entry.path().filename().string();
        if (name != "SOURCES.md" && name.find("CORRUPT") == std::string::npos)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(NcCorpus, StripAfterRenumberIsStripAlone) {
    for (const std::string &name : CorpusPrograms()) {
        SCOPED_TRACE(name);
        std::vector<std::string> renumberedThenStripped, stripped;
        {
            EditorSession ed;
            ed.OpenCorpus(name);
            Renumber(ed, {"10", "10", "4", "0", false});
            Strip(ed);
            renumberedThenStripped = ed.StoreRows();
            ed.ExpectNoSurprises();
        }
        {
            EditorSession ed;
            ed.OpenCorpus(name);
            Strip(ed);
            stripped = ed.StoreRows();
            ed.ExpectNoSurprises();
        }
        EXPECT_EQ(renumberedThenStripped, stripped);
    }
}

// The rewrite of Shift by 0, written independently with the C library's decimal reader and
// fixed-point conversion.
std::string ShiftedByZero(const std::string &row, const std::string &letters, int precision) {
    std::string out;
    bool comment = false;
    for (size_t i = 0; i < row.size();) {
        char c = row[i++];
        out += c;
        if (c == '(' || c == ')') {
            comment = c == '(';
            continue;
        }
        if (comment || letters.find(c) == std::string::npos)
            continue;
        size_t end = i;
        while (end < row.size() && end - i < 20 && std::strchr("0123456789+-.", row[end]))
            ++end;
        double v = std::strtod(row.substr(i, end - i).c_str(), nullptr);
        char number[64];
        std::snprintf(number, sizeof number, "%.*f", precision,
                      static_cast<double>(static_cast<float>(v + 0.0)));
        out += number;
        i = end;
    }
    return out;
}

bool HasWord(const std::string &row, const std::string &letters) {
    bool comment = false;
    for (char c : row) {
        if (c == '(' || c == ')')
            comment = c == '(';
        else if (!comment && letters.find(c) != std::string::npos)
            return true;
    }
    return false;
}

// With exact decimals and no precision chosen a shift by 0 changes no value, so no row of any
// program is written and the file is not modified.
TEST(NcCorpus, ShiftByZeroChangesNothing) {
    const std::string letters = "ABCFIJKXYZ";
    for (const std::string &name : CorpusPrograms()) {
        SCOPED_TRACE(name);
        EditorSession ed;
        ed.OpenCorpus(name);
        const std::vector<std::string> before = TextRows(ed);
        Shift(ed, "0", "", letters);
        EXPECT_EQ(TextRows(ed), before);
        EXPECT_EQ(Store.Modified, 0);
        for (size_t r = 0; r < before.size(); ++r)
            if (ed.StoreRowType(static_cast<RowIndex>(r)) != 'O')
                ADD_FAILURE() << "row " << r << " written: " << before[r];
        ed.ExpectNoSurprises();
    }
}

} // namespace
} // namespace vantor
