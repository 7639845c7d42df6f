#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace detection {

enum class FrameKind {
    Matched,   // decided by the matcher
    Repeated,  // the same picture as the worker's frame before: its decision reused
};

// Frames matched and frames skipped as unchanged, for the frame-rate readout's
// tooltip. Any worker thread records; the frame-rate reading takes the rates.
class FrameCounts {
  public:
    void record(FrameKind kind) {
        (kind == FrameKind::Matched ? matched_ : repeated_).fetch_add(1, std::memory_order_relaxed);
        (kind == FrameKind::Matched ? matched_total_ : repeated_total_)
            .fetch_add(1, std::memory_order_relaxed);
    }

    struct Rates {
        double matched_per_s = 0.0;
        double repeated_per_s = 0.0;
    };

    // The rates since the last call (none before the first), and a fresh count.
    Rates take_rates(double now_s);

    // Every frame recorded since the program started.
    struct Totals {
        long matched = 0;
        long repeated = 0;
    };
    Totals totals() const {
        return {matched_total_.load(std::memory_order_relaxed),
                repeated_total_.load(std::memory_order_relaxed)};
    }

  private:
    std::atomic<long> matched_total_{0};
    std::atomic<long> repeated_total_{0};
    std::atomic<long> matched_{0};
    std::atomic<long> repeated_{0};
    std::mutex mutex_;
    double since_s_ = -1.0;
};

// "每秒匹配 12.3 帧，跳过未变画面 45.6 帧"
std::string frame_counts_text(const FrameCounts::Rates& rates);

// For the end-to-end benchmark: appends "frames matched=M repeated=R" (the
// totals so far) to the file named by METERLOCK_FRAME_LOG; nothing when it is
// not set. A measuring aid only: it changes nothing the user sees.
void log_frame_totals(const FrameCounts& counts);

}  // namespace detection
