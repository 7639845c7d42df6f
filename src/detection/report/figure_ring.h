#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace detection {

// One figure and when it was taken: milliseconds on the time line of its
// collector (see PerformanceFigures), which fit 32 bits for 49 days.
struct FigureSample {
    std::uint32_t time_ms = 0;
    float value = 0.0F;
};

// The last CAPACITY figures of one kind. Any number of threads add at once
// without a lock and without ever waiting: a sample is one 64-bit word (time
// and value together, so a reader never sees the time of one sample with the
// value of another), and a slot is claimed by one atomic increment. Nothing is
// allocated after construction. A reader copies the words (copy_to) and does
// the sorting on its own copy; a slot being written just then shows its old
// sample or its new one, both real.
template <std::size_t CAPACITY>
class FigureRing {
  public:
    static_assert(CAPACITY > 0);

    FigureRing() noexcept {
        for (std::atomic<std::uint64_t>& slot : slots_)
            slot.store(EMPTY, std::memory_order_relaxed);
    }
    FigureRing(const FigureRing&) = delete;
    FigureRing& operator=(const FigureRing&) = delete;

    // A value that is not a number says nothing about a wait or a stage: left out.
    void add(FigureSample sample) noexcept {
        if (std::isnan(sample.value)) return;
        const std::uint64_t index = next_.fetch_add(1, std::memory_order_relaxed) % CAPACITY;
        slots_[index].store(pack(sample), std::memory_order_release);
    }

    // Appends every sample kept (in no particular order) to `out`.
    void copy_to(std::vector<FigureSample>& out) const {
        for (const std::atomic<std::uint64_t>& slot : slots_) {
            const std::uint64_t word = slot.load(std::memory_order_acquire);
            if (word != EMPTY) out.push_back(unpack(word));
        }
    }

    static constexpr std::size_t capacity() noexcept { return CAPACITY; }

  private:
    // A NaN pattern in the value: add() never stores one.
    static constexpr std::uint64_t EMPTY = ~std::uint64_t{0};
    static constexpr int VALUE_BITS = 32;

    static std::uint64_t pack(FigureSample sample) noexcept {
        return (std::uint64_t{sample.time_ms} << VALUE_BITS) |
               std::uint64_t{std::bit_cast<std::uint32_t>(sample.value)};
    }
    static FigureSample unpack(std::uint64_t word) noexcept {
        return {static_cast<std::uint32_t>(word >> VALUE_BITS),
                std::bit_cast<float>(static_cast<std::uint32_t>(word))};
    }

    std::array<std::atomic<std::uint64_t>, CAPACITY> slots_;
    std::atomic<std::uint64_t> next_{0};
};

// p50 and p99 of a set of figures (nearest rank: the smallest value that at
// least that share of the figures does not exceed). `count` 0: no figures.
struct FigureSummary {
    std::size_t count = 0;
    double p50 = 0.0;
    double p99 = 0.0;
};

// Whether the sample is at most `window_ms` older than `now_ms`. The time line
// is taken modulo 2^32 ms: a sample taken just after `now_ms` (a thread that
// added while the reader began) counts as new.
inline bool within_window(const FigureSample& sample, std::uint32_t now_ms,
                          std::uint32_t window_ms) noexcept {
    const auto age_ms = static_cast<std::int32_t>(now_ms - sample.time_ms);
    return age_ms <= static_cast<std::int64_t>(window_ms);
}

// The summary of the samples within `window_ms` of `now_ms`.
FigureSummary summarize(const std::vector<FigureSample>& samples, std::uint32_t now_ms,
                        std::uint32_t window_ms);

}  // namespace detection
