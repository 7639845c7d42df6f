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
    }

    struct Rates {
        double matched_per_s = 0.0;
        double repeated_per_s = 0.0;
    };

    // The rates since the last call (none before the first), and a fresh count.
    Rates take_rates(double now_s);

  private:
    std::atomic<long> matched_{0};
    std::atomic<long> repeated_{0};
    std::mutex mutex_;
    double since_s_ = -1.0;
};

// "每秒匹配 12.3 帧，跳过未变画面 45.6 帧"
std::string frame_counts_text(const FrameCounts::Rates& rates);

}  // namespace detection
