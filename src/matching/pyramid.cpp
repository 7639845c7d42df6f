/*
 * Halves an image repeatedly with a separable five-tap filter in integer arithmetic. pyr_down
 * filters horizontally into unscaled int rows, then combines five of those rows per output row and
 * divides only once, at the end. Both passes take their border positions from reflect101, and
 * build_pyramid feeds each level into pyr_down to get the next.
 */
#include "matching/pyramid.h"

#include <array>
#include <cstdint>

namespace matching {
namespace {

constexpr int CHANNELS = 3;
constexpr std::array<int, 5> TAPS{1, 4, 6, 4, 1};
// The two passes weigh by 16 each; the sum is rounded, then divided by 256.
constexpr int SHIFT = 8;
constexpr int ROUNDING = 1 << (SHIFT - 1);

// Mirror without repeating the edge pixel: -1 -> 1, size -> size - 2.
int reflect101(int i, int size) {
    // With one pixel the mirror formula just flips the sign of i, so the loop below would never
    // end.
    if (size == 1) return 0;
    // Small sizes can need more than one reflection: for size 2, -2 becomes 2 and then 0.
    while (i < 0 || i >= size) {
        i = i < 0 ? -i : 2 * size - 2 - i;
    }
    return i;
}

}  // namespace

cv::Mat pyr_down(const cv::Mat& image) {
    CV_Assert(image.type() == CV_8UC3 && !image.empty());
    const int w = image.cols;
    const int h = image.rows;
    const int dw = (w + 1) / 2;
    const int dh = (h + 1) / 2;
    cv::Mat out(dh, dw, CV_8UC3);
    // Horizontal pass at every kept column of every source row, then the
    // vertical pass over five of those rows.
    std::vector<int> rows(static_cast<std::size_t>(h) * dw * CHANNELS);
    // The source columns depend only on dx, so they are worked out once and reused for all rows.
    std::array<int, TAPS.size()> xs{};
    for (int dx = 0; dx < dw; ++dx) {
        for (std::size_t t = 0; t < TAPS.size(); ++t) {
            xs[t] = reflect101(2 * dx + static_cast<int>(t) - 2, w);
        }
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* src = image.ptr<std::uint8_t>(y);
            int* dst = rows.data() + (static_cast<std::size_t>(y) * dw + dx) * CHANNELS;
            for (int c = 0; c < CHANNELS; ++c) {
                int sum = 0;
                for (std::size_t t = 0; t < TAPS.size(); ++t) {
                    sum += TAPS[t] * src[xs[t] * CHANNELS + c];
                }
                dst[c] = sum;
            }
        }
    }
    std::array<const int*, TAPS.size()> taps_rows{};
    for (int dy = 0; dy < dh; ++dy) {
        for (std::size_t t = 0; t < TAPS.size(); ++t) {
            const int y = reflect101(2 * dy + static_cast<int>(t) - 2, h);
            // These point into the horizontal results; near the top and bottom the same row can
            // appear under two taps.
            taps_rows[t] = rows.data() + static_cast<std::size_t>(y) * dw * CHANNELS;
        }
        std::uint8_t* dst = out.ptr<std::uint8_t>(dy);
        for (int i = 0; i < dw * CHANNELS; ++i) {
            int sum = 0;
            for (std::size_t t = 0; t < TAPS.size(); ++t) sum += TAPS[t] * taps_rows[t][i];
            // The largest sum is 255 * 256 = 65280, well within int. Adding half the divisor
            // rounds to nearest: 383 gives 1 and 384 gives 2.
            dst[i] = cv::saturate_cast<std::uint8_t>((sum + ROUNDING) >> SHIFT);
        }
    }
    return out;
}

std::vector<cv::Mat> build_pyramid(const cv::Mat& image, int num_levels) {
    std::vector<cv::Mat> levels;
    if (num_levels <= 0) return levels;
    levels.reserve(static_cast<std::size_t>(num_levels));
    // Copying a cv::Mat shares its pixels, so level 0 aliases the caller's image and later writes
    // to either show in both.
    levels.push_back(image);
    for (int i = 1; i < num_levels; ++i) levels.push_back(pyr_down(levels.back()));
    return levels;
}

}  // namespace matching
