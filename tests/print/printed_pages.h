// The pages of a printed document as the tests read them: each page's last line is its foot,
// "Page N of M" at the right of the page's bottom, checked here and left out of the page.
#pragma once

#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor {

inline std::vector<std::vector<PrintedLine>> PageBodies(const PrintedDocument &d,
                                                        int pageHeight = 6300) {
    std::vector<std::vector<PrintedLine>> bodies;
    const std::string of = " of " + std::to_string(d.pages.size());
    for (size_t p = 0; p < d.pages.size(); ++p) {
        std::vector<PrintedLine> page = d.pages[p];
        EXPECT_FALSE(page.empty()) << "page " << p + 1;
        if (page.empty())
            continue;
        const PrintedLine &foot = page.back();
        EXPECT_EQ(foot.text, "Page " + std::to_string(p + 1) + of);
        for (const PrintedLine &line : page)
            EXPECT_LE(line.y, foot.y) << "the foot is the page's lowest line";
        // The foot is the last line the page's height holds.
        EXPECT_GT(foot.y + 2 * 10 * foot.points, pageHeight);
        page.pop_back();
        bodies.push_back(std::move(page));
    }
    return bodies;
}

} // namespace vantor
