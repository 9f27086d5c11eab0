// The fewest-changes search: hashing the lines into the hash file, a small cache of its blocks,
// and the middle-snake divide and conquer with a bound on the cost of one middle snake.
#include "compare/fewest_changes.h"

#include "base/endian.h"
#include "base/io.h"
#include "compare/compare_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>
#include <vector>

namespace vantor::fewest {

namespace {

using compare_io::NoteFailure;

constexpr std::size_t kReadBytes = 1 << 20;
constexpr int kHashBytes = 8;
constexpr LineCount kBlockHashes = 8192; // hashes in one cached block (64 KiB)
constexpr int kCacheSets = 64;           // two blocks a set: 8 MiB of hashes per file
constexpr LineCount kPollWork = 1 << 16; // hash comparisons between two polls
// The cost at which one middle snake gives up its search for the best one (at least this,
// more for larger files), and the memory of its diagonals.
constexpr LineCount kMinTooExpensive = 4096;

// ---- hashing ------------------------------------------------------------------------

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull, kPrime2 = 0xC2B2AE3D27D4EB4Full;

// A hash of a line fed in pieces, so that a line longer than the read buffer needs no copy.
class LineHasher {
  public:
    void Reset() {
        h_ = kPrime2;
        pending_ = 0;
        pendingBytes_ = 0;
        length_ = 0;
    }
    void Feed(const unsigned char *p, std::size_t n) {
        length_ += n;
        while (n > 0 && pendingBytes_ > 0) {
            Take(*p++);
            --n;
        }
        for (; n >= 8; p += 8, n -= 8)
            Absorb(GetLe64(p));
        if (n > 0 && pendingBytes_ == 0) {
            unsigned char tail[8] = {};
            std::memcpy(tail, p, n);
            pending_ = GetLe64(tail);
            pendingBytes_ = static_cast<int>(n);
            return;
        }
        while (n > 0) {
            Take(*p++);
            --n;
        }
    }
    std::uint64_t Final() const {
        std::uint64_t x = h_ ^ (pending_ * kPrime1) ^ (length_ * kPrime2);
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        x *= 0xC4CEB9FE1A85EC53ull;
        x ^= x >> 33;
        return x;
    }

  private:
    // The two halves of the 128-bit product folded: one multiplication of latency a word.
    void Absorb(std::uint64_t w) {
        unsigned __int128 product = static_cast<unsigned __int128>(h_ ^ w) * kPrime1;
        h_ = static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    }
    void Take(unsigned char c) {
        pending_ |= std::uint64_t{c} << (8 * pendingBytes_);
        if (++pendingBytes_ == 8) {
            Absorb(pending_);
            pending_ = 0;
            pendingBytes_ = 0;
        }
    }
    std::uint64_t h_ = kPrime2, pending_ = 0;
    int pendingBytes_ = 0;
    std::uint64_t length_ = 0;
};

// One file's hashes: written in order, then read through the cache.
struct HashSide {
    int Handle = -1;
    FilePosition Base = 0; // byte of the hash file where this file's hashes begin
    LineCount Count = 0;
    // The last line has no line end: it also equals the line with an LF or CR LF, so it has a
    // second hash, of its text with a CR after it.
    bool Unended = false;
    std::uint64_t UnendedAlt = 0;

    struct Slot {
        LineCount Block = -1;
        std::vector<std::uint64_t> Hashes;
    };
    Slot Slots[kCacheSets][2];
    unsigned char Older[kCacheSets] = {}; // the way used less recently in each set
    std::string Path;
    bool Failed = false;
};

// Writes one file's hashes from `from` to the end of the file; false on a read or write error.
class HashWriter {
  public:
    HashWriter(const ScriptInput &in, int hashHandle, StopPoll poll)
        : in_(in), hashHandle_(hashHandle), poll_(poll) {
        read_.resize(kReadBytes);
        out_.resize(kBlockHashes * kHashBytes);
    }

    bool Write(int handle, const std::string &path, FilePosition from, std::int64_t last,
               HashSide &side, FilePosition base) {
        side.Base = base;
        side.Count = 0;
        side.Unended = false;
        base_ = base;
        outCount_ = 0;
        written_ = 0;
        hasher_.Reset();
        bool inLine = false;
        FilePosition end = static_cast<FilePosition>(last + 1);
        for (FilePosition p = from; p < end;) {
            if (poll_())
                return false;
            std::size_t want =
                static_cast<std::size_t>(std::min<FilePosition>(kReadBytes, end - p));
            long long got = PreadFully(handle, read_.data(), want, p);
            if (got <= 0) {
                NoteFailure(path, got < 0 ? errno : EIO);
                return false;
            }
            const unsigned char *b = read_.data(), *e = b + got;
            while (b < e) {
                const unsigned char *lf =
                    static_cast<const unsigned char *>(std::memchr(b, '\n', e - b));
                const unsigned char *stop = lf ? lf : e;
                FeedText(b, stop);
                inLine = true;
                if (!lf)
                    break;
                if (!Put(hasher_.Final(), side))
                    return false;
                hasher_.Reset();
                inLine = false;
                b = lf + 1;
            }
            p += static_cast<FilePosition>(got);
        }
        if (inLine) {
            LineHasher withCr = hasher_;
            const unsigned char cr = '\r';
            withCr.Feed(&cr, 1);
            side.Unended = true;
            side.UnendedAlt = withCr.Final() & in_.HashMask;
            if (!Put(hasher_.Final(), side))
                return false;
        }
        return Flush();
    }

    FilePosition Written() const { return written_; }

  private:
    void FeedText(const unsigned char *b, const unsigned char *e) {
        if (!in_.IgnoreSpaces) {
            hasher_.Feed(b, static_cast<std::size_t>(e - b));
            return;
        }
        while (b < e) {
            const unsigned char *run = b;
            while (b < e && *b != ' ' && *b != '\t')
                ++b;
            if (b > run)
                hasher_.Feed(run, static_cast<std::size_t>(b - run));
            while (b < e && (*b == ' ' || *b == '\t'))
                ++b;
        }
    }

    bool Put(std::uint64_t hash, HashSide &side) {
        PutLe64(&out_[outCount_ * kHashBytes], hash & in_.HashMask);
        ++side.Count;
        return ++outCount_ < kBlockHashes || Flush();
    }

    bool Flush() {
        std::size_t bytes = outCount_ * kHashBytes;
        if (bytes > 0 && !PwriteFully(hashHandle_, out_.data(), bytes, base_ + written_)) {
            NoteFailure(in_.HashFile, errno);
            return false;
        }
        written_ += bytes;
        outCount_ = 0;
        return true;
    }

    const ScriptInput &in_;
    int hashHandle_;
    StopPoll poll_;
    LineHasher hasher_;
    std::vector<unsigned char> read_, out_;
    std::size_t outCount_ = 0;
    FilePosition base_ = 0, written_ = 0;
};

// ---- the search ---------------------------------------------------------------------

struct Partition {
    LineCount X = 0, Y = 0;
    bool LoMinimal = false, HiMinimal = false;
};

class Search {
  public:
    Search(HashSide &a, HashSide &b, StopPoll poll, ScriptSink &sink)
        : a_(a), b_(b), poll_(poll), sink_(sink) {
        LineCount too = 1;
        for (std::uint64_t diags = static_cast<std::uint64_t>(a.Count + b.Count + 3); diags;
             diags >>= 2)
            too <<= 1;
        tooExpensive_ = std::max(kMinTooExpensive, too);
        capacity_ = 2 * tooExpensive_;
        offset_ = capacity_ + 2;
        fd_.assign(static_cast<std::size_t>(2 * offset_ + 1), 0);
        bd_.assign(static_cast<std::size_t>(2 * offset_ + 1), 0);
    }

    bool Run() {
        CompareSeq(0, a_.Count, 0, b_.Count, false);
        return !stopped_ && !a_.Failed && !b_.Failed;
    }

  private:
    // ---- the cache
    const std::uint64_t *Block(HashSide &s, LineCount block) {
        int set = static_cast<int>(block % kCacheSets);
        HashSide::Slot *ways = s.Slots[set];
        for (int w = 0; w < 2; ++w)
            if (ways[w].Block == block) {
                s.Older[set] = static_cast<unsigned char>(1 - w);
                return ways[w].Hashes.data();
            }
        int w = s.Older[set];
        s.Older[set] = static_cast<unsigned char>(1 - w);
        HashSide::Slot &slot = ways[w];
        slot.Hashes.resize(kBlockHashes);
        slot.Block = block;
        LineCount first = block * kBlockHashes;
        LineCount count = std::min(kBlockHashes, s.Count - first);
        raw_.resize(kBlockHashes * kHashBytes);
        std::size_t bytes = static_cast<std::size_t>(count) * kHashBytes;
        long long got = PreadFully(s.Handle, raw_.data(), bytes,
                                   s.Base + static_cast<FilePosition>(first) * kHashBytes);
        if (got != static_cast<long long>(bytes)) {
            if (!s.Failed)
                NoteFailure(s.Path, got < 0 ? errno : EIO);
            s.Failed = true;
            stopped_ = true;
            std::fill(slot.Hashes.begin(), slot.Hashes.end(), 0);
            return slot.Hashes.data();
        }
        for (LineCount n = 0; n < count; ++n)
            slot.Hashes[n] = GetLe64(&raw_[n * kHashBytes]);
        return slot.Hashes.data();
    }

    // The hashes from x up to lim (or the end of x's block): a pointer to x's and how many.
    LineCount Span(HashSide &s, LineCount x, LineCount lim, const std::uint64_t **p) {
        LineCount block = x / kBlockHashes;
        *p = Block(s, block) + (x - block * kBlockHashes);
        return std::min(lim, (block + 1) * kBlockHashes) - x;
    }
    // The hashes from x down to lo (or the start of x's block): a pointer to x's and how many.
    LineCount BackSpan(HashSide &s, LineCount x, LineCount lo, const std::uint64_t **p) {
        LineCount block = x / kBlockHashes;
        *p = Block(s, block) + (x - block * kBlockHashes);
        return x - std::max(lo, block * kBlockHashes) + 1;
    }
    std::uint64_t Hash(HashSide &s, LineCount x) {
        const std::uint64_t *p;
        Span(s, x, x + 1, &p);
        return *p;
    }

    // Line x of file 1 and line y of file 2 have different hashes: they are still equal when
    // one is its file's last line without a line end and the other ends like it.
    bool EqualAcrossEnd(LineCount x, LineCount y) {
        bool lastA = a_.Unended && x == a_.Count - 1, lastB = b_.Unended && y == b_.Count - 1;
        if (lastA == lastB)
            return false;
        return lastA ? a_.UnendedAlt == Hash(b_, y) : b_.UnendedAlt == Hash(a_, x);
    }

    bool Work(LineCount n) {
        work_ += n;
        if (work_ >= kPollWork) {
            work_ = 0;
            if (!stopped_ && poll_())
                stopped_ = true;
        }
        return stopped_;
    }

    // The end of the run of equal lines from (x, y), going on no further than the limits.
    LineCount SlideForward(LineCount x, LineCount y, LineCount xlim, LineCount ylim) {
        while (x < xlim && y < ylim && !stopped_) {
            const std::uint64_t *pa, *pb;
            LineCount na = Span(a_, x, xlim, &pa);
            LineCount nb = Span(b_, y, ylim, &pb);
            LineCount n = std::min(na, nb), k = 0;
            while (k < n && pa[k] == pb[k])
                ++k;
            x += k;
            y += k;
            Work(k + 1);
            if (k < n) {
                if (!EqualAcrossEnd(x, y))
                    break;
                ++x;
                ++y;
            }
        }
        return x;
    }

    // The start of the run of equal lines that ends before (x, y), back to the limits.
    LineCount SlideBackward(LineCount x, LineCount y, LineCount xoff, LineCount yoff) {
        while (x > xoff && y > yoff && !stopped_) {
            const std::uint64_t *pa, *pb;
            LineCount na = BackSpan(a_, x - 1, xoff, &pa);
            LineCount nb = BackSpan(b_, y - 1, yoff, &pb);
            LineCount n = std::min(na, nb), k = 0;
            while (k < n && pa[-k] == pb[-k])
                ++k;
            x -= k;
            y -= k;
            Work(k + 1);
            if (k < n) {
                if (!EqualAcrossEnd(x - 1, y - 1))
                    break;
                --x;
                --y;
            }
        }
        return x;
    }

    LineCount &F(LineCount d, LineCount mid) { return fd_[d - mid + offset_]; }
    LineCount &B(LineCount d, LineCount mid) { return bd_[d - mid + offset_]; }

    // The middle snake of the box, or when its cost passes the bound (and the search need not
    // be minimal), the point furthest along either search reached.
    Partition Diag(LineCount xoff, LineCount xlim, LineCount yoff, LineCount ylim,
                   bool findMinimal) {
        const LineCount dmin = xoff - ylim, dmax = xlim - yoff;
        const LineCount fmid = xoff - yoff, bmid = xlim - ylim;
        LineCount fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
        const bool odd = (fmid - bmid) & 1;
        F(fmid, fmid) = xoff;
        B(bmid, bmid) = xlim;
        Partition split;
        for (LineCount c = 1;; ++c) {
            if (Work(c) || stopped_)
                return split;
            if (fmin > dmin)
                F(--fmin - 1, fmid) = -1;
            else
                ++fmin;
            if (fmax < dmax)
                F(++fmax + 1, fmid) = -1;
            else
                --fmax;
            for (LineCount d = fmax; d >= fmin; d -= 2) {
                LineCount tlo = F(d - 1, fmid), thi = F(d + 1, fmid);
                LineCount x = tlo >= thi ? tlo + 1 : thi;
                x = SlideForward(x, x - d, xlim, ylim);
                F(d, fmid) = x;
                if (odd && bmin <= d && d <= bmax && B(d, bmid) <= x) {
                    split = Partition{x, x - d, true, true};
                    return split;
                }
            }
            if (bmin > dmin)
                B(--bmin - 1, bmid) = std::numeric_limits<LineCount>::max();
            else
                ++bmin;
            if (bmax < dmax)
                B(++bmax + 1, bmid) = std::numeric_limits<LineCount>::max();
            else
                --bmax;
            for (LineCount d = bmax; d >= bmin; d -= 2) {
                LineCount tlo = B(d - 1, bmid), thi = B(d + 1, bmid);
                LineCount x = tlo < thi ? tlo : thi - 1;
                x = SlideBackward(x, x - d, xoff, yoff);
                B(d, bmid) = x;
                if (!odd && fmin <= d && d <= fmax && x <= F(d, fmid)) {
                    split = Partition{x, x - d, true, true};
                    return split;
                }
            }
            if (findMinimal && c < capacity_)
                continue;
            if (c < tooExpensive_ && c < capacity_)
                continue;
            // Too expensive: the better of the furthest-reaching forward and backward paths.
            LineCount fxybest = -1, fxbest = 0;
            for (LineCount d = fmax; d >= fmin; d -= 2) {
                LineCount x = std::min(F(d, fmid), xlim), y = x - d;
                if (ylim < y) {
                    x = ylim + d;
                    y = ylim;
                }
                if (fxybest < x + y) {
                    fxybest = x + y;
                    fxbest = x;
                }
            }
            LineCount bxybest = std::numeric_limits<LineCount>::max(), bxbest = 0;
            for (LineCount d = bmax; d >= bmin; d -= 2) {
                LineCount x = std::max(xoff, B(d, bmid)), y = x - d;
                if (y < yoff) {
                    x = yoff + d;
                    y = yoff;
                }
                if (x + y < bxybest) {
                    bxybest = x + y;
                    bxbest = x;
                }
            }
            if ((xlim + ylim) - bxybest < fxybest - (xoff + yoff))
                return Partition{fxbest, fxybest - fxbest, true, false};
            return Partition{bxbest, bxybest - bxbest, false, true};
        }
    }

    // The script of one box, in order: its common start, the script between, its common end.
    void CompareSeq(LineCount xoff, LineCount xlim, LineCount yoff, LineCount ylim,
                    bool findMinimal) {
        std::vector<LineCount> ends; // common ends of the boxes, outermost first
        for (;;) {
            LineCount x = SlideForward(xoff, yoff, xlim, ylim);
            if (stopped_)
                return;
            if (x > xoff)
                sink_.Same(x - xoff);
            yoff += x - xoff;
            xoff = x;
            LineCount xs = SlideBackward(xlim, ylim, xoff, yoff);
            if (stopped_)
                return;
            ends.push_back(xlim - xs);
            ylim -= xlim - xs;
            xlim = xs;
            if (xoff == xlim) {
                if (ylim > yoff)
                    sink_.Inserted(ylim - yoff);
                break;
            }
            if (yoff == ylim) {
                sink_.Deleted(xlim - xoff);
                break;
            }
            Partition split = Diag(xoff, xlim, yoff, ylim, findMinimal);
            if (stopped_)
                return;
            CompareSeq(xoff, split.X, yoff, split.Y, split.LoMinimal);
            if (stopped_)
                return;
            xoff = split.X;
            yoff = split.Y;
            findMinimal = split.HiMinimal;
        }
        for (auto end = ends.rbegin(); end != ends.rend(); ++end)
            if (*end > 0)
                sink_.Same(*end);
    }

    HashSide &a_, &b_;
    StopPoll poll_;
    ScriptSink &sink_;
    LineCount tooExpensive_ = kMinTooExpensive, capacity_ = 0, offset_ = 0;
    std::vector<LineCount> fd_, bd_;
    std::vector<unsigned char> raw_;
    LineCount work_ = 0;
    bool stopped_ = false;
};

// The hash file, opened anew for one compare and emptied when it is done.
class HashFile {
  public:
    explicit HashFile(const std::string &path) : path_(path) {
        handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (handle < 0)
            NoteFailure(path, errno);
    }
    ~HashFile() {
        if (handle < 0)
            return;
        if (::ftruncate(handle, 0) != 0) {
            // The work file is the caller's to remove; an empty one is only tidier.
        }
        ::close(handle);
    }
    HashFile(const HashFile &) = delete;
    HashFile &operator=(const HashFile &) = delete;
    int handle = -1;

  private:
    std::string path_;
};

HashSide sideA, sideB; // kept between compares so that their blocks are not made again

} // namespace

bool FindScript(const ScriptInput &input, StopPoll poll, ScriptSink &sink) {
    HashFile file(input.HashFile);
    if (file.handle < 0)
        return false;
    HashWriter writer(input, file.handle, poll);
    for (HashSide *s : {&sideA, &sideB}) {
        for (auto &set : s->Slots)
            for (auto &slot : set)
                slot.Block = -1;
        s->Handle = file.handle;
        s->Path = input.HashFile;
        s->Failed = false;
    }
    if (!writer.Write(input.HandleA, input.PathA, input.FromA, input.LastA, sideA, 0))
        return false;
    if (!writer.Write(input.HandleB, input.PathB, input.FromB, input.LastB, sideB,
                      writer.Written()))
        return false;
    Search search(sideA, sideB, poll, sink);
    return search.Run();
}

} // namespace vantor::fewest
