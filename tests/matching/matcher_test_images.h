/*
 * Builds seeded 8-bit, three-channel pictures and scores a template at each position in a frame,
 * giving tests an exact answer to compare with. The search reads raw bytes, three per pixel, so
 * both inputs need that layout. The same seed and arguments repeat a picture.
 */
#pragma once

// Reference search and test pictures shared by the matcher tests.

#include <cmath>
#include <cstdint>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace matching::testing {

struct Reference {
    cv::Point location;
    double value = 1.0;
};

// Every window, every sum in double (exact for these sizes), the first minimum
// in row order.
inline Reference brute_force(const cv::Mat& frame, const cv::Mat& templ) {
    const int w = templ.cols, h = templ.rows;
    double t2 = 0.0;
    for (int y = 0; y < h; ++y) {
        for (int i = 0; i < 3 * w; ++i) {
            const double t = templ.ptr<std::uint8_t>(y)[i];
            t2 += t * t;
        }
    }
    // Values never exceed 1, so starting at 2 makes the first window win even when every window
    // scores 1.
    Reference best{{0, 0}, 2.0};
    for (int wy = 0; wy + h <= frame.rows; ++wy) {
        for (int wx = 0; wx + w <= frame.cols; ++wx) {
            double ssd = 0.0, i2 = 0.0;
            for (int y = 0; y < h; ++y) {
                const std::uint8_t* f = frame.ptr<std::uint8_t>(wy + y) + 3 * wx;
                const std::uint8_t* t = templ.ptr<std::uint8_t>(y);
                for (int i = 0; i < 3 * w; ++i) {
                    const double d = double(f[i]) - double(t[i]);
                    ssd += d * d;
                    i2 += double(f[i]) * double(f[i]);
                }
            }
            const double denom = std::sqrt(t2 * i2);
            // A zero denominator also lands on 1, so black on black is no match. White against all
            // ones clamps too: 64516 per byte against 255.
            const double value = ssd < denom ? ssd / denom : 1.0;
            if (value < best.value) {
                best = {{wx, wy}, value};
            }
        }
    }
    return best;
}

inline cv::Mat noise(cv::Size size, std::uint64_t seed, int lo = 0, int hi = 256) {
    cv::Mat m(size, CV_8UC3);
    cv::RNG rng(seed);
    // `hi` is exclusive: 0, 2 yields only zeros and ones.
    rng.fill(m, cv::RNG::UNIFORM, lo, hi);
    return m;
}

inline cv::Mat smooth_noise(cv::Size size, std::uint64_t seed) {
    cv::Mat m = noise(size, seed);
    cv::GaussianBlur(m, m, cv::Size(0, 0), 2.0);
    return m;
}

inline cv::Mat flat(cv::Size size, cv::Scalar colour) {
    return cv::Mat(size, CV_8UC3, colour);
}

inline void plant(cv::Mat& frame, const cv::Mat& templ, cv::Point at) {
    // The rectangle is a view, so copying writes into `frame` itself; it must lie fully inside.
    templ.copyTo(frame(cv::Rect(at, templ.size())));
}

}  // namespace matching::testing
