// The NC utilities on real programs written by others.
#include "app/nc_commands.h"
#include "ncreader/nc_reader.h"
#include "tests/nc/nc_flows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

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

// How many GOTO targets name no block of the rows.
int TargetsNamingNoBlock(const std::vector<std::string> &rows, Dialect dialect) {
    std::vector<Token> tokens;
    std::set<long long> blocks;
    std::vector<long long> targets;
    for (const std::string &row : rows) {
        ReadNcRow(row, dialect, tokens);
        for (const Token &token : tokens) {
            std::string v(TokenValue(row, token));
            while (!v.empty() && (v[0] < '0' || v[0] > '9'))
                v.erase(0, 1);
            if (v.empty() || v.size() > 12 || v.find_first_not_of("0123456789") != v.npos)
                continue;
            if (token.kind == TokenKind::BlockNumber)
                blocks.insert(std::stoll(v));
            else if (token.flags & kTokenJumpTarget)
                targets.push_back(std::stoll(v));
        }
    }
    int missing = 0;
    for (long long t : targets)
        missing += blocks.count(t) ? 0 : 1;
    return missing;
}

// Renumber then strip, or strip alone: every jump that named a block still names one.
TEST(NcCorpus, RenumberAndStripKeepTheJumpTargets) {
    for (const std::string &name : CorpusPrograms()) {
        SCOPED_TRACE(name);
        std::vector<std::string> original, renumberedThenStripped, stripped;
        Dialect dialect = kDefaultDialect;
        {
            EditorSession ed;
            ed.OpenCorpus(name);
            original = ed.StoreRows();
            dialect = OpenFileDialect();
            if (OpenFileDialect() == Dialect::Heidenhain) {
                // Renumber refuses a conversational program, naming it.
                ed.ui.ExpectMessageBox(IDOK, "is a heidenhain program");
                ed.ui.ExpectDialog(IDD_RENUMBER, [](HeadlessDialog &d) { d.Click(IDOK); });
                ed.Command(IDM_RENUM);
            } else {
                Renumber(ed, {"10", "10", "4", "0", false});
            }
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
        const int before = TargetsNamingNoBlock(original, dialect);
        EXPECT_EQ(TargetsNamingNoBlock(renumberedThenStripped, dialect), before);
        EXPECT_EQ(TargetsNamingNoBlock(stripped, dialect), before);
        EXPECT_EQ(renumberedThenStripped.size(), stripped.size());
    }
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
