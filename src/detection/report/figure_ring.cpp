/*
 * Reduces a set of samples to a count, p50 and p99. summarize copies the values young enough into
 * its own vector, and nearest_rank reorders that vector to pick one real value, never an
 * interpolated one.
 */
#include "detection/report/figure_ring.h"

#include <algorithm>
#include <cmath>

namespace detection {
namespace {

constexpr double P50 = 0.50;
constexpr double P99 = 0.99;

// Nearest rank: the value at rank ceil(p * n), counted from 1.
double nearest_rank(std::vector<double>& values, double share) {
    const auto rank =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
    // With 10 values, p50 has rank 5 and index 4, p99 has rank ceil(9.9) = 10 and index 9. The
    // vector must not be empty, or the clamp bounds would cross.
    const std::size_t index = std::clamp<std::size_t>(rank, 1, values.size()) - 1;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index),
                     values.end());
    return values[index];
}

}  // namespace

FigureSummary summarize(const std::vector<FigureSample>& samples, std::uint32_t now_ms,
                        std::uint32_t window_ms) {
    std::vector<double> values;
    values.reserve(samples.size());
    for (const FigureSample& sample : samples) {
        if (within_window(sample, now_ms, window_ms)) values.push_back(sample.value);
    }
    FigureSummary summary;
    summary.count = values.size();
    // Returns before nearest_rank, which needs at least one value.
    if (values.empty()) return summary;
    summary.p50 = nearest_rank(values, P50);
    summary.p99 = nearest_rank(values, P99);
    return summary;
}

}  // namespace detection
