// The boxes of the line store's notices name what failed: a work file, or the work directory
// when the file could not be made at all.
#include "app/store_messages.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vantor {
namespace {

TEST(StoreMessages, AWorkFileNotMadeNamesTheWorkDirectory) {
    struct {
        const char *path, *says;
    } cases[] = {
        {"/tmp/vantor-5/ab12XXXXXX",
         "A new work file could not be made in the work directory /tmp/vantor-5: "},
        {"/tmp/vantor-5/ab12Q7x9Tz",
         "The work file /tmp/vantor-5/ab12Q7x9Tz could not be written: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        StoreNotice notice{StoreNotice::About::WorkFile,
                           Status::FromErrno(Status::Kind::Write, c.path, ENOSPC)};
        std::string text = NoticeMessage(notice).Text;
        EXPECT_EQ(text.rfind(c.says, 0), 0u) << text;
        EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
    }
}

} // namespace
} // namespace vantor
