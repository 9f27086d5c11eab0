// The base library: the CRC-32 of known texts, little-endian coding, and the read and write
// loops against short transfers and signals.
#include "base/crc32.h"
#include "base/endian.h"
#include "base/io.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vantor {
namespace {

// ---- CRC-32 ------------------------------------------------------------------------------

TEST(Crc32Test, KnownTexts) {
    const struct {
        std::string text;
        std::uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(32, '\0'), 0x190A55ADu},
        {std::string(32, '\xFF'), 0xFF6CAB0Bu},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Crc32(c.text.data(), c.text.size()), c.crc) << '"' << c.text << '"';
}

TEST(Crc32Test, GoesOnOverTheNextPieceAtEveryCut) {
    const std::string text = "N100 G01 X1.25 Y-0.5 (ROUGH)";
    for (size_t cut = 0; cut <= text.size(); ++cut)
        EXPECT_EQ(Crc32(text.data() + cut, text.size() - cut, Crc32(text.data(), cut)),
                  Crc32(text.data(), text.size()))
            << "cut at " << cut;
}

// ---- little-endian -----------------------------------------------------------------------

std::vector<unsigned char> Bytes(std::initializer_list<int> list) {
    std::vector<unsigned char> b;
    for (int v : list)
        b.push_back(static_cast<unsigned char>(v));
    return b;
}

TEST(EndianTest, FixedWidthsLowByteFirstAtAnyAlignment) {
    for (size_t at = 0; at < 8; ++at) { // the fields of the files stand at odd offsets
        unsigned char buffer[24] = {};
        unsigned char *p = buffer + at;
        PutLe16(p, 0xA1B2);
        EXPECT_EQ(std::vector<unsigned char>(p, p + 2), Bytes({0xB2, 0xA1}));
        EXPECT_EQ(GetLe16(p), 0xA1B2);
        PutLe32(p, 0x12345678u);
        EXPECT_EQ(std::vector<unsigned char>(p, p + 4), Bytes({0x78, 0x56, 0x34, 0x12}));
        EXPECT_EQ(GetLe32(p), 0x12345678u);
        PutLe64(p, 0x0102030405060708u);
        EXPECT_EQ(std::vector<unsigned char>(p, p + 8),
                  Bytes({0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}));
        EXPECT_EQ(GetLe64(p), 0x0102030405060708u);
        for (size_t i = 0; i < sizeof buffer; ++i)
            if (i < at || i >= at + 8) {
                EXPECT_EQ(buffer[i], 0) << "a byte outside the field changed at " << i;
            }
    }
}

TEST(EndianTest, RoundTripsOfTheExtremes) {
    for (std::uint64_t v :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0x80}, std::uint64_t{0xFFFFFFFFu},
          std::uint64_t{0x8000000000000000u}, ~std::uint64_t{0}}) {
        unsigned char b[8];
        PutLe64(b, v);
        EXPECT_EQ(GetLe64(b), v);
        PutLe32(b, static_cast<std::uint32_t>(v));
        EXPECT_EQ(GetLe32(b), static_cast<std::uint32_t>(v));
        PutLe16(b, static_cast<std::uint16_t>(v));
        EXPECT_EQ(GetLe16(b), static_cast<std::uint16_t>(v));
    }
}

TEST(EndianTest, AnyWidthKeepsTheLowBytes) {
    const struct {
        std::uint64_t value;
        int width;
        std::vector<unsigned char> bytes;
        std::uint64_t back;
    } cases[] = {
        {0x0A0B0C, 1, Bytes({0x0C}), 0x0C},
        {0x0A0B0C, 3, Bytes({0x0C, 0x0B, 0x0A}), 0x0A0B0C},
        {0xFFEEDDCCBBAA9988u, 7, Bytes({0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE}),
         0xEEDDCCBBAA9988u},
        {0x1122, 10, Bytes({0x22, 0x11, 0, 0, 0, 0, 0, 0, 0, 0}), 0},
    };
    for (const auto &c : cases) {
        std::vector<unsigned char> b(static_cast<size_t>(c.width), 0x5A);
        PutLe(b.data(), c.value, c.width);
        EXPECT_EQ(b, c.bytes) << "width " << c.width;
        if (c.width <= 8) {
            EXPECT_EQ(GetLe(b.data(), c.width), c.back) << "width " << c.width;
        }
    }
}

// ---- the loops over a scripted call ----------------------------------------------------

// A read or write that answers from a script: a number is how many bytes it moves (at most
// what it is asked for), a negative one fails with that errno.
struct Script {
    std::vector<int> Steps;
    size_t Next = 0;
    std::vector<std::uint64_t> Done; // the `done` of each call
    ssize_t Call(size_t asked, std::uint64_t done) {
        Done.push_back(done);
        int step = Next < Steps.size() ? Steps[Next++] : static_cast<int>(asked);
        if (step < 0) {
            errno = -step;
            return -1;
        }
        return static_cast<ssize_t>(std::min(asked, static_cast<size_t>(step)));
    }
};

TEST(IoLoopTest, WriteGoesOnAfterShortWritesAndInterruptions) {
    const std::string text = "N100 G01 X1.25 Y-0.5";
    Script script{{3, -EINTR, 5, -EINTR, -EINTR, 1}};
    std::string written;
    EXPECT_TRUE(
        WriteFullyWith(text.data(), text.size(), [&](const char *p, size_t n, std::uint64_t done) {
            ssize_t r = script.Call(n, done);
            if (r > 0)
                written.append(p, static_cast<size_t>(r));
            return r;
        }));
    EXPECT_EQ(written, text);
    EXPECT_EQ(script.Done, (std::vector<std::uint64_t>{0, 3, 3, 8, 8, 8, 9}));
}

TEST(IoLoopTest, WriteFailures) {
    const struct {
        std::vector<int> steps;
        int error;
    } cases[] = {
        {{4, 0}, ENOSPC}, // a write that takes nothing is a full disk
        {{-EINTR, -EIO}, EIO},
        {{2, -EPIPE}, EPIPE},
    };
    for (const auto &c : cases) {
        Script script{c.steps};
        errno = 0;
        EXPECT_FALSE(WriteFullyWith("0123456789", 10, [&](const char *, size_t n, std::uint64_t d) {
            return script.Call(n, d);
        }));
        EXPECT_EQ(errno, c.error);
    }
}

TEST(IoLoopTest, ReadResults) {
    const struct {
        std::vector<int> steps;
        ssize_t result; // for a buffer of 10
        int error;
    } cases[] = {
        {{}, 10, 0}, {{2, -EINTR, 3, -EINTR, 5}, 10, 0}, {{4, 0}, 4, 0}, // the source ended
        {{0}, 0, 0}, {{4, -EINTR, -EIO}, -1, EIO},
    };
    for (const auto &c : cases) {
        Script script{c.steps};
        char buffer[10];
        errno = 0;
        ssize_t got = ReadFullyWith(buffer, sizeof buffer, [&](char *p, size_t n, std::uint64_t d) {
            ssize_t r = script.Call(n, d);
            std::memset(p, 'x', r > 0 ? static_cast<size_t>(r) : 0);
            return r;
        });
        EXPECT_EQ(got, c.result);
        if (c.result < 0) {
            EXPECT_EQ(errno, c.error);
        }
    }
}

TEST(IoLoopTest, RetryInterruptedMakesTheCallAgainOnlyWhenInterrupted) {
    const struct {
        std::vector<int> steps;
        ssize_t result;
        size_t calls;
    } cases[] = {
        {{-EINTR, -EINTR, 7}, 7, 3},
        {{0}, 0, 1},
        {{-EAGAIN, 7}, -1, 1},
    };
    for (const auto &c : cases) {
        Script script{c.steps};
        EXPECT_EQ(RetryInterrupted([&] { return script.Call(100, 0); }), c.result);
        EXPECT_EQ(script.Next, c.calls);
    }
}

// ---- the loops on descriptors ----------------------------------------------------------

TEST(IoLoopTest, PositionedReadsAndWritesOfAFile) {
    int fd = ::memfd_create("base_test", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(PwriteFully(fd, "G01 X1", 6, 10));
    ASSERT_TRUE(WriteFully(fd, "N5", 2)); // at the descriptor's own position, the start
    char buffer[32];
    EXPECT_EQ(PreadFully(fd, buffer, 6, 10), 6);
    EXPECT_EQ(std::string(buffer, 6), "G01 X1");
    EXPECT_EQ(PreadFully(fd, buffer, sizeof buffer, 12), 4); // the end comes first
    EXPECT_EQ(std::string(buffer, 4), "1 X1");
    EXPECT_EQ(PreadFully(fd, buffer, sizeof buffer, 100), 0);
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(ReadFully(fd, buffer, sizeof buffer), 16);
    EXPECT_EQ(std::string(buffer, 16), std::string("N5") + std::string(8, '\0') + "G01 X1");
    ::close(fd);
    char byte;
    EXPECT_EQ(ReadFully(fd, &byte, 1), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(WriteFully(fd, &byte, 1));
    EXPECT_EQ(errno, EBADF);
}

// ---- the loops against a real signal ---------------------------------------------------

std::atomic<int> signalsSeen{0};
void CountSignal(int) { ++signalsSeen; }

// A handler without SA_RESTART, so that a blocked read or write returns early, and a thread
// that runs one loop on the pipe while the test interrupts it.
class InterruptingSignal : public ::testing::Test {
  protected:
    void SetUp() override {
        signalsSeen = 0;
        struct sigaction sa = {};
        sa.sa_handler = CountSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        ASSERT_EQ(::sigaction(SIGUSR1, &sa, &old_), 0);
        ASSERT_EQ(::pipe2(pipe_, O_CLOEXEC), 0);
    }
    void TearDown() override {
        if (thread_.joinable())
            thread_.join();
        ::sigaction(SIGUSR1, &old_, nullptr);
        for (int fd : pipe_)
            ::close(fd);
    }

    template <class Loop> void Start(Loop loop) {
        thread_ = std::thread([this, loop] {
            tid_ = static_cast<pid_t>(::syscall(SYS_gettid));
            loop();
            finished_ = true;
        });
        while (tid_ == 0)
            sched_yield();
    }
    // Waits until the thread sits in the system call number `call`; false when it ended
    // instead.
    bool BlockedIn(long call) {
        const std::string path = "/proc/self/task/" + std::to_string(tid_) + "/syscall";
        while (!finished_) {
            std::ifstream in(path);
            long number = -1;
            if (in >> number && number == call)
                return true;
            ::usleep(1000);
        }
        return false;
    }
    // Interrupts the blocked thread; true when it is blocked in the call again after that.
    bool Interrupt(long call) {
        int seen = signalsSeen + 1;
        ::pthread_kill(thread_.native_handle(), SIGUSR1);
        while (signalsSeen < seen)
            sched_yield();
        return BlockedIn(call);
    }
    void Join() { thread_.join(); }

    int pipe_[2] = {-1, -1};

  private:
    struct sigaction old_ = {};
    std::thread thread_;
    std::atomic<pid_t> tid_{0};
    std::atomic<bool> finished_{false};
};

TEST_F(InterruptingSignal, ReadFullyGoesOnAfterTheSignalAndAShortRead) {
    char buffer[6] = {};
    ssize_t got = 0;
    Start([&] { got = ReadFully(pipe_[0], buffer, sizeof buffer); });
    ASSERT_TRUE(BlockedIn(SYS_read));
    // The read returns EINTR and is made again.
    EXPECT_TRUE(Interrupt(SYS_read)) << "the loop ended at the signal";
    ASSERT_EQ(::write(pipe_[1], "N10", 3), 3);
    // A short read of 3, then it waits for the rest.
    EXPECT_TRUE(BlockedIn(SYS_read)) << "the loop ended after a short read";
    ASSERT_EQ(::write(pipe_[1], " G01", 4), 4);
    Join();
    EXPECT_EQ(signalsSeen, 1);
    EXPECT_EQ(got, 6);
    EXPECT_EQ(std::string(buffer, 6), "N10 G0");
}

TEST_F(InterruptingSignal, WriteFullyGoesOnAfterAShortWriteAndAnInterruptedOne) {
    const long room = ::fcntl(pipe_[1], F_SETPIPE_SZ, 4096);
    ASSERT_GT(room, 0);
    std::string text;
    for (int i = 0; text.size() < 16 * static_cast<size_t>(room); ++i)
        text += "N" + std::to_string(i) + " G01 X1.25\n";
    bool ok = false;
    Start([&] { ok = WriteFully(pipe_[1], text.data(), text.size()); });
    // The pipe is full with a part of the text; the signal makes that write return short,
    // and then one that moved nothing returns EINTR.
    ASSERT_TRUE(BlockedIn(SYS_write));
    bool going = Interrupt(SYS_write) && Interrupt(SYS_write);
    EXPECT_TRUE(going) << "the loop ended at a signal";
    std::string read(text.size(), '\0');
    if (going) {
        EXPECT_EQ(ReadFully(pipe_[0], read.data(), read.size()), static_cast<ssize_t>(text.size()));
    }
    Join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(read, text);
    EXPECT_EQ(signalsSeen, 2);
}

} // namespace
} // namespace vantor
