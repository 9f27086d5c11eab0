// The thread of the interpreter and the exchange of rows and moves with the caller's thread.
#include "backplot/plot_feed.h"

#include <chrono>

namespace vantor {

// The rows as the thread reads them: a slice at a time, asked of the caller's thread, the
// next slice asked for as soon as one arrives.
class PlotFeed::Source : public RowSource {
  public:
    explicit Source(PlotFeed &feed) : feed_(feed) {}
    bool NextRow(std::string_view &row) override {
        if (next_ >= feed_.rows_)
            return false;
        if (next_ < first_ || next_ >= first_ + int64_t(ends_.size())) {
            if (!Fetch())
                return false;
        }
        size_t i = size_t(next_ - first_);
        uint32_t from = i == 0 ? 0 : ends_[i - 1];
        row = std::string_view(text_).substr(from, ends_[i] - from);
        ++next_;
        return true;
    }
    uint64_t Mark() override { return uint64_t(next_); }
    void Seek(uint64_t mark) override { next_ = int64_t(mark); }

  private:
    bool Fetch() {
        std::unique_lock<std::mutex> lock(feed_.mutex_);
        if (!(feed_.handed_ && feed_.handedFirst_ == next_)) {
            feed_.wanted_ = true; // the slice read ahead, if any, was for another place
            feed_.wantFrom_ = next_;
            feed_.changed_.notify_all();
            feed_.changed_.wait(lock, [&] {
                return feed_.stop_ || (feed_.handed_ && feed_.handedFirst_ == next_);
            });
            if (feed_.stop_)
                return false;
        }
        first_ = feed_.handedFirst_;
        text_.swap(feed_.handedText_);
        ends_.swap(feed_.handedEnds_);
        feed_.handed_ = false;
        // The next slice is read while this one is interpreted.
        int64_t after = first_ + int64_t(ends_.size());
        if (after < feed_.rows_) {
            feed_.wanted_ = true;
            feed_.wantFrom_ = after;
            feed_.changed_.notify_all();
        }
        return !ends_.empty();
    }

    PlotFeed &feed_;
    int64_t next_ = 0, first_ = 0;
    std::string text_;
    std::vector<uint32_t> ends_;
};

void PlotFeed::Start(Backplot &plot, PlotRowReader reader, int64_t rows, Dialect dialect,
                     const MachineProfile &profile, int64_t keepMoves) {
    Stop();
    plot_ = &plot;
    reader_ = std::move(reader);
    rows_ = rows;
    stop_ = done_ = wanted_ = handed_ = false;
    moves_.clear();
    figures_ = MotionFigures();
    result_ = Status::Ok();
    running_ = true;
    thread_ =
        std::thread([this, dialect, profile, keepMoves] { Work(dialect, profile, keepMoves); });
}

void PlotFeed::Work(Dialect dialect, MachineProfile profile, int64_t keepMoves) {
    Source source(*this);
    MotionFigures figures;
    int64_t made = 0;
    std::vector<Move> batch;
    auto give = [&] {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || moves_.size() < kMovesAhead; });
        moves_.insert(moves_.end(), batch.begin(), batch.end());
        batch.clear();
        changed_.notify_all();
    };
    auto stopped = [&](const MotionFigures &) {
        std::lock_guard<std::mutex> lock(mutex_);
        return stop_;
    };
    Status s = RunMotion(source, dialect, profile, figures, stopped, [&](const Move &m) {
        if (made++ < keepMoves)
            return;
        batch.push_back(m);
        if (batch.size() >= 1024)
            give();
    });
    give();
    std::lock_guard<std::mutex> lock(mutex_);
    doneFigures_ = std::move(figures);
    doneStatus_ = s;
    done_ = true;
    changed_.notify_all();
}

void PlotFeed::Stop() {
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        changed_.notify_all();
    }
    thread_.join();
    running_ = false;
    if (plot_)
        plot_->Flush();
}

bool PlotFeed::Pump(int milliseconds) {
    if (!running_)
        return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        bool fill = false, finished = false;
        int64_t from = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait_until(lock, deadline,
                                [&] { return done_ || !moves_.empty() || wanted_; });
            // A slice handed and not taken is given up for the place asked now.
            if (wanted_) {
                fill = true;
                from = wantFrom_;
                wanted_ = false;
            }
            taking_.swap(moves_);
            finished = done_ && moves_.empty();
            changed_.notify_all();
        }
        if (fill) {
            int64_t count = std::min(kSliceRows, rows_ - from);
            fillText_.clear();
            fillEnds_.clear();
            if (count > 0)
                reader_(from, count, fillText_, fillEnds_);
            std::lock_guard<std::mutex> lock(mutex_);
            handedFirst_ = from;
            handedText_.swap(fillText_);
            handedEnds_.swap(fillEnds_);
            handed_ = true;
            changed_.notify_all();
        }
        for (const Move &m : taking_)
            plot_->Add(m);
        taking_.clear();
        if (finished) {
            thread_.join();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                figures_ = doneFigures_;
                result_ = doneStatus_;
            }
            running_ = false;
            plot_->Flush();
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            plot_->Flush();
            return true;
        }
    }
}

} // namespace vantor
