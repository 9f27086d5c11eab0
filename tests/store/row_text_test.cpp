// Rows by value: a pass over every row (a search, an NC utility) reads and writes them without
// an allocation per row. This program counts the allocations made while `counting` is set.
#include "tests/store/store_fixture.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// Out of line, so that the compiler never pairs a free with the new it sees here.
[[gnu::noinline]] void Release(void *p) noexcept { std::free(p); }

} // namespace

void *operator new(std::size_t n) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { Release(p); }
void operator delete(void *p, std::size_t) noexcept { Release(p); }

namespace vantor {
namespace {

constexpr RowIndex kRows = 20000;

std::string NumberedRows() {
    std::string text;
    for (RowIndex r = 0; r < kRows; ++r)
        text += "N" + std::to_string(r * 10) + " G01 X" + std::to_string(r % 97) + ".5\n";
    return text;
}

// Allocations made by one pass of `pass` over every row.
template <typename Pass> long AllocationsOfPass(Pass pass) {
    allocations = 0;
    counting = true;
    for (RowIndex r = 0; r < Store.LastRow; ++r)
        pass(r);
    counting = false;
    return allocations.load();
}

TEST_F(StoreTest, APassOverEveryRowMakesNoAllocationPerRow) {
    LoadText(NumberedRows());
    size_t characters = 0;
    auto read = [&](RowIndex r) { characters += ReadRowText(r).Text.size(); };
    // An NC utility's way: read the row, change it in a buffer of its own, write it back.
    auto rewrite = [](RowIndex r) {
        const RowText row = ReadRowText(r);
        char text[kLineBufferSize];
        std::memcpy(text, row.Text.data(), row.Text.size());
        text[0] = 'M';
        WriteRowText(r, std::string_view(text, row.Text.size()));
    };
    std::vector<std::string> kept; // the count sees an allocation made in a pass
    EXPECT_GE(AllocationsOfPass([&](RowIndex) { kept.emplace_back(40, 'x'); }), kRows - 1);
    AllocationsOfPass(read); // the read-ahead and the segments found, once
    EXPECT_EQ(AllocationsOfPass(read), 0);
    AllocationsOfPass(rewrite); // the first change of each segment gives it a file
    EXPECT_LT(AllocationsOfPass(rewrite), kRows / 100);
    EXPECT_EQ(AllocationsOfPass(read), 0) << "rows read back from the change file";
    EXPECT_GT(characters, 0u);
    EXPECT_EQ(Row(1), "M10 G01 X1.5");
}

} // namespace
} // namespace vantor
