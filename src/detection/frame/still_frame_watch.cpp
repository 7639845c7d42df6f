#include "detection/frame/still_frame_watch.h"

#include <cstdint>
#include <cstring>

#include "detection/engine_context.h"

namespace detection {

bool is_uniform(const cv::Mat& image) {
    if (image.empty()) return true;
    const std::size_t pixel_bytes = image.elemSize();
    const uchar* first = image.ptr<uchar>(0);
    for (int y = 0; y < image.rows; ++y) {
        const uchar* row = image.ptr<uchar>(y);
        for (int x = 0; x < image.cols; ++x) {
            if (std::memcmp(row + x * pixel_bytes, first, pixel_bytes) != 0) return false;
        }
    }
    return true;
}

namespace {

// A 64-bit digest of the pixels (FNV-1a over 8-byte words): equal pictures give
// equal digests; a changed one gives another with overwhelming likelihood.
std::uint64_t pixel_digest(const cv::Mat& image) {
    constexpr std::uint64_t OFFSET = 14695981039346656037ULL;
    constexpr std::uint64_t PRIME = 1099511628211ULL;
    std::uint64_t digest = OFFSET ^ static_cast<std::uint64_t>(image.rows) ^
                           (static_cast<std::uint64_t>(image.cols) << 32);
    const std::size_t row_bytes = image.cols * image.elemSize();
    for (int y = 0; y < image.rows; ++y) {
        const uchar* row = image.ptr<uchar>(y);
        std::size_t i = 0;
        for (; i + 8 <= row_bytes; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, row + i, 8);
            digest = (digest ^ word) * PRIME;
        }
        for (; i < row_bytes; ++i) digest = (digest ^ row[i]) * PRIME;
    }
    return digest;
}

}  // namespace

StillFrameWatch::Change StillFrameWatch::observe(const cv::Mat& frame, double now_s,
                                                 bool game_in_front) {
    const std::uint64_t digest = pixel_digest(frame);
    const bool uniform = is_uniform(frame);
    const bool unchanged = has_previous_ && digest == previous_digest_;
    const bool previous_in_front = previous_in_front_;
    previous_digest_ = digest;
    has_previous_ = true;
    previous_in_front_ = game_in_front;
    if (!uniform && !unchanged) {
        counting_ = false;
        picture_since_s_ = now_s;
        if (!raised_) return Change::None;
        raised_ = false;
        return Change::Cleared;
    }
    if (!game_in_front) {
        counting_ = false;
        return Change::None;
    }
    if (!counting_) {
        counting_ = true;
        // An unchanged picture has been there since it appeared, if the game
        // was in front then already; a uniform one counts from now.
        still_since_s_ = unchanged && !uniform && previous_in_front ? picture_since_s_ : now_s;
    }
    if (raised_ || now_s - still_since_s_ < STILL_FRAME_WARNING_S) return Change::None;
    raised_ = true;
    return Change::Raised;
}

void watch_still_frames(EngineContext& engine, StillFrameWatch& watch, const cv::Mat& frame,
                        double now_s) {
    EngineServices& s = engine.services;
    const bool game_in_front = !s.state.program_in_front.load(std::memory_order_relaxed);
    switch (watch.observe(frame, now_s, game_in_front)) {
        case StillFrameWatch::Change::Raised:
            s.console.print_line(STILL_FRAME_WARNING);
            s.view.set_frame_warning(STILL_FRAME_WARNING);
            return;
        case StillFrameWatch::Change::Cleared:
            s.console.print_line(STILL_FRAME_CLEARED);
            s.view.set_frame_warning({});
            return;
        case StillFrameWatch::Change::None:
            return;
    }
}

void end_still_frame_watch(EngineContext& engine, const StillFrameWatch& watch) {
    if (watch.raised()) engine.services.view.set_frame_warning({});
}

}  // namespace detection
