#include "ncreader/dialect.h"

#include <gtest/gtest.h>

namespace vantor {

TEST(Dialect, EveryNameReadsBackInAnyCaseAndOthersAreNone) {
    for (Dialect d : kAllDialects)
        EXPECT_EQ(DialectNamed(DialectName(d)), d);
    EXPECT_EQ(DialectNamed("LinuxCNC"), Dialect::LinuxCnc);
    EXPECT_EQ(DialectNamed("HEIDENHAIN"), Dialect::Heidenhain);
    EXPECT_FALSE(DialectNamed("fanu").has_value());
    EXPECT_FALSE(DialectNamed("").has_value());
}

} // namespace vantor
